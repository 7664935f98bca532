// The server catalog in Chromium against the stand-in: selection fallback, search and groups, votes and
// their cool-down, reports, social links, a failed load and the framed hero.
import { writeFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { eventually, signedInApp, type App } from "./support/harness";
import { browserSuite, screens } from "./support/suite";
import { solidPng } from "./support/png";

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;

const base = {
  description: "",
  category: "survival",
  canVote: true,
  nextVoteAt: null,
  logo: null,
  artwork: null,
  background: null,
  links: {},
  playable: true,
  maintenance: false,
  minecraftVersion: "26.3",
  loader: null,
  loaderVersion: null,
  releaseVersion: "1",
};
const servers = [
  { ...base, slug: "poltaru", name: "Poltaru", shortDescription: "Beyond the known world", host: "play.poltaru.example", port: 25565, kind: "modded", votes: 1280, keywords: ["cindral"], status: { state: "online", onlinePlayers: 42, maxPlayers: 200 } },
  { ...base, slug: "emberfall", name: "Emberfall", shortDescription: "Seasonal vanilla survival.", host: "mc.emberfall.example", port: 25570, kind: "vanilla", votes: 311, keywords: ["Seasons"], status: { state: "offline", onlinePlayers: null, maxPlayers: 80 }, links: { website: "http://emberfall.example", discord: "https://discord.example/ember" } },
  { ...base, slug: "alpha", name: "alpha Isles", shortDescription: "Islands.", host: "alpha.example", port: 25565, kind: "modded", votes: 311, keywords: [], status: { state: "maintenance", onlinePlayers: null, maxPlayers: 10 }, background: "https://assets.wendrel.test/background/alpha.jpg" },
];

beforeEach(async () => {
  await standin.world({ servers });
});

const cards = (page: Page) => page.locator(".wd-card h3").allTextContents();
const card = (page: Page, name: string) => page.locator(".wd-card", { has: page.locator("h3", { hasText: name }) });

async function open(before?: (page: Page) => Promise<void>) {
  app = await signedInApp(suite.browser, {
    before: async ({ page, context }) => {
      // Pictures of the asset host come from the test, not the network.
      await context.route("https://assets.wendrel.test/**", (route) => route.fulfill({ status: 404, body: "" }));
      await before?.(page);
    },
  });
  await app.page.locator(".wd-card").first().waitFor();
  return app.page;
}

describe("catalog", () => {
  it("a stored slug missing from the catalog falls back to the own server without being overwritten", async () => {
    const page = await open(async (page) => {
      await page.addInitScript(() => localStorage.setItem("wendrel:selected", "gone"));
    });
    await expect.poll(() => page.locator(".hero-content h1").textContent()).toBe("Poltaru");
    expect(await page.locator(".wd-card.current h3").textContent()).toBe("Poltaru");
    expect(await page.evaluate(() => localStorage.getItem("wendrel:selected"))).toBe("gone");
    // Votes first, then lower-cased names: alpha Isles before Emberfall at 311.
    expect(await cards(page)).toEqual(["Poltaru", "alpha Isles", "Emberfall"]);
    await page.evaluate(() => document.fonts.ready);
    await new Promise((resolve) => setTimeout(resolve, 400));
    await writeFile(`${screens}catalog-home.png`, await page.screenshot({ fullPage: false }));
  });

  it("searches by several words and by host:port; favourites and the empty note", async () => {
    const page = await open();
    const search = page.getByRole("textbox", { name: "Search servers..." });
    await search.fill("  EMBER    seasons ");
    await expect.poll(() => cards(page)).toEqual(["Emberfall"]);
    await search.fill("mc.emberfall.example:25570");
    await expect.poll(() => cards(page)).toEqual(["Emberfall"]);
    await search.fill("");
    await page.getByRole("button", { name: "Favorites", exact: true }).first().click();
    await expect.poll(() => page.locator(".wd-empty").textContent()).toBe("No matching servers.");
    await page.getByRole("button", { name: "All servers" }).click();
    await card(page, "Emberfall").locator(".wd-favorite").click();
    expect(await page.evaluate(() => localStorage.getItem("wendrel:favorites"))).toBe('["emberfall"]');
    await page.locator(".wd-groups").getByRole("button", { name: "Favorites" }).click();
    await expect.poll(() => cards(page)).toEqual(["Emberfall"]);
  });

  it("pressing vote twice sends one request and starts the countdown", async () => {
    const page = await open();
    const vote = card(page, "Emberfall").locator(".wd-vote");
    await vote.evaluate((button: HTMLButtonElement) => {
      button.click();
      button.click();
    });
    await expect.poll(() => vote.getAttribute("class")).toContain("voted");
    expect(await vote.isDisabled()).toBe(true);
    expect(await vote.getAttribute("aria-label")).toMatch(/^Next vote \d\d:\d\d:\d\d$/);
    expect(await vote.locator("small").textContent()).toMatch(/^0[12]:\d\d:\d\d$/);
    expect(await standin.requests("POST", "/api/v1/wendrel/servers/emberfall/vote")).toHaveLength(1);
  });

  it("a 409 with the next vote time is no error; one without it shows the error text", async () => {
    const page = await open();
    const nextVoteAt = new Date(Date.now() + 90_000).toISOString();
    // The world agrees with the refusal, so the catalog load after it keeps the countdown.
    await standin.world({ wendrel: { voteTimes: { "acc-1": { alpha: nextVoteAt } } } });
    await standin.override({
      method: "POST",
      path: "/api/v1/wendrel/servers/alpha/vote",
      times: 1,
      status: 409,
      body: { error: "Already voted", nextVoteAt, serverTime: new Date().toISOString() },
    });
    await card(page, "alpha Isles").locator(".wd-vote").click();
    await expect.poll(() => card(page, "alpha Isles").locator(".wd-vote").getAttribute("class")).toContain("voted");
    expect(await page.locator(".wd-catalog [role=alert]").count()).toBe(0);
    await standin.override({ method: "POST", path: "/api/v1/wendrel/servers/poltaru/vote", times: 1, status: 409, body: { error: "Slow down" } });
    await card(page, "Poltaru").locator(".wd-vote").click();
    await expect.poll(() => page.locator(".wd-catalog [role=alert]").textContent()).toBe("Error: Slow down");
  });

  it("sends a report with the reason as typed", async () => {
    const page = await open();
    await card(page, "Emberfall").getByRole("button", { name: "Report server" }).click();
    const reason = page.locator(".wd-report textarea");
    expect(await reason.evaluate((element) => element === document.activeElement)).toBe(true);
    const send = page.locator(".wd-report").getByRole("button", { name: "Send" });
    await reason.fill("   ");
    expect(await send.isDisabled()).toBe(true);
    await reason.fill("  Spam in chat ");
    await send.click();
    await expect.poll(() => page.locator(".wd-catalog [role=status]").textContent()).toBe("Report sent.");
    expect(await page.locator(".wd-report").count()).toBe(0);
    const [request] = await standin.requests("POST", "/api/v1/wendrel/servers/emberfall/report");
    expect(request.body).toEqual({ reason: "  Spam in chat " });
  });

  it("an HTTP social link shows Invalid URL and opens nothing; an HTTPS one opens through the shell", async () => {
    const page = await open();
    await card(page, "Emberfall").locator(".wd-card-select").click();
    await page.locator(".wd-social").getByRole("button", { name: "Website" }).click();
    await expect.poll(() => page.locator(".hero-content [role=alert]").textContent()).toBe("Error: Invalid URL");
    expect(app!.native.callsOf("plugin:opener|open_url")).toHaveLength(0);
    await page.locator(".wd-social").getByRole("button", { name: "Discord" }).click();
    await eventually(() => app!.native.callsOf("plugin:opener|open_url"), (calls) => calls.length === 1);
    expect(app!.native.callsOf("plugin:opener|open_url")[0].args).toEqual({ url: "https://discord.example/ember" });
  });

  it("a failed load shows the note with Try again, which recovers", async () => {
    await standin.override({ method: "GET", path: "/api/v1/wendrel/servers", times: 1, status: 500, body: { error: "down" } });
    app = await signedInApp(suite.browser);
    const page = app.page;
    await expect.poll(() => page.locator(".wd-catalog [role=alert]").textContent()).toBe("Could not load servers. Try again");
    await page.getByRole("button", { name: "Try again" }).click();
    await page.locator(".wd-card").first().waitFor();
    expect(await page.locator(".wd-catalog [role=alert]").count()).toBe(0);
  });

  it("a partner server with its own background gets the framed hero, 37.5 % of the width tall", async () => {
    const picture = solidPng(1920, 720, [60, 90, 140]);
    const page = await open(async (page) => {
      await page.route("https://assets.wendrel.test/background/alpha.jpg", (route) => route.fulfill({ status: 200, contentType: "image/png", body: picture }));
      await page.addInitScript(() => localStorage.setItem("wendrel:selected", "alpha"));
    });
    await expect.poll(() => page.locator(".hero").getAttribute("class")).toBe("hero wd-hero wd-hero-framed");
    const height = await page.locator(".hero").evaluate((element) => element.getBoundingClientRect().height);
    expect(height).toBeGreaterThanOrEqual(480);
    expect(await page.locator(".hero").evaluate((element) => getComputedStyle(element).backgroundSize)).toBe("100% auto");
    await new Promise((resolve) => setTimeout(resolve, 400));
    await writeFile(`${screens}catalog-framed.png`, await page.screenshot());
    // The badge reads in normal case in the hero and in capitals on the card's art.
    expect(await page.locator(".hero-caption .wd-status").evaluate((element) => getComputedStyle(element).textTransform)).toBe("none");
    expect(await page.locator(".wd-art .wd-status").first().evaluate((element) => getComputedStyle(element).textTransform)).toBe("uppercase");
  });

  it("at 840 px wide the hero is at least 330 px, the groups follow the type filter and the catalog pads 18 px", async () => {
    app = await signedInApp(suite.browser, { viewport: { width: 840, height: 900 } });
    const page = app.page;
    await page.locator(".wd-card").first().waitFor();
    expect(await page.locator(".hero").evaluate((element) => getComputedStyle(element).minHeight)).toBe("330px");
    expect(await page.locator(".wd-catalog").evaluate((element) => getComputedStyle(element).paddingLeft)).toBe("18px");
    const gap = await page.evaluate(() => {
      const types = document.querySelector(".wd-filters:not(.wd-groups)")!.getBoundingClientRect();
      const groups = document.querySelector(".wd-groups")!.getBoundingClientRect();
      return groups.top === types.top ? groups.left - types.right : 10;
    });
    expect(gap).toBe(10);
  });

  it("at 740 px tall the hero's paragraphs are hidden", async () => {
    app = await signedInApp(suite.browser, { viewport: { width: 1280, height: 740 } });
    const page = app.page;
    await page.locator(".wd-card").first().waitFor();
    const shown = await page.locator(".hero-content p").evaluateAll((paragraphs) => paragraphs.filter((p) => getComputedStyle(p).display !== "none").length);
    expect(shown).toBe(0);
    expect(await page.locator(".hero-content h1").isVisible()).toBe(true);
  });

  it("the selected card has the accent border and ring, a marked star stays gold when hovered, an empty social row takes no space", async () => {
    const page = await open();
    const current = page.locator(".wd-card.current");
    expect(await current.evaluate((element) => [getComputedStyle(element).borderTopColor, getComputedStyle(element).boxShadow])).toEqual([
      "rgb(165, 138, 240)",
      "rgba(165, 138, 240, 0.27) 0px 0px 0px 1px",
    ]);
    const star = current.locator(".wd-favorite");
    await star.click();
    await star.hover();
    // Buttons change colour with a short transition.
    await expect.poll(() => star.evaluate((element) => getComputedStyle(element).color)).toBe("rgb(234, 195, 131)");
    expect(await page.locator(".hero .wd-social").evaluate((element) => getComputedStyle(element).display)).toBe("none");
  });
});
