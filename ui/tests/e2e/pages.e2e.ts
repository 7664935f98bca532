// Every page's main path in Chromium against the stand-in: each page opened through its own link,
// with its heading, texts, controls, fields and their values as the seeded world gives them, and the
// links from one page to another landing where they say. The real-window suite checks the same
// pages (tests/e2e/support/pages.mjs) in WebKitGTK.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { signedInApp, type App } from "./support/harness";
import { browserSuite } from "./support/suite";
// @ts-expect-error: plain JavaScript module without types
import { PAGES, pageProblems } from "../../../tests/e2e/support/pages.mjs";

interface Wanted {
  main?: boolean;
  landmark?: string;
  heading: string;
  texts?: string[];
  controls?: string[];
  fields?: Record<string, string>;
  rows?: Record<string, string>;
}
const WANTED = PAGES as Record<string, Wanted>;
const problemsOf = pageProblems as (want: Wanted) => string[];

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;

// Waits until the page is as wanted; fails with what differs.
async function expectPage(page: Page, name: string, want: Wanted = WANTED[name]) {
  await expect
    .poll(() => page.evaluate(problemsOf, want), { message: name, timeout: 15_000 })
    .toEqual([]);
}

const menu = (item: string) => async (page: Page) => {
  await page.locator("button.account").click();
  await page.locator(".dropdown").getByRole("button", { name: item, exact: true }).click();
};
const bar = (item: string) => (page: Page) => page.locator(".community-bar").getByRole("button", { name: item }).click();
const button = (name: string) => (page: Page) => page.getByRole("button", { name, exact: true }).first().click();

async function signedInAdmin(): Promise<Page> {
  // Mira administers the platform here, so her account menu offers its page.
  await standin.world({
    accounts: [
      { id: "acc-1", username: "Mira", email: "mira@example.test", rank: "PLAYER", token: "a".repeat(64), admin: true },
      { id: "acc-2", username: "Tobiáš", email: "tobias@example.test", rank: "ADMIN", token: "b".repeat(64), admin: true },
    ],
  });
  app = await signedInApp(suite.browser);
  await app.page.locator(".wd-card").first().waitFor();
  return app.page;
}

describe("every page through its link", () => {
  it("opens each page from the control that names it, each with its heading, texts, controls and fields", async () => {
    const page = await signedInAdmin();
    const walk: [string, (page: Page) => Promise<void>][] = [
      ["home", button("WENDREL VESK")],
      ["updates", (p) => p.locator(".main-nav").getByRole("button", { name: "Updates" }).click()],
      ["tickets", bar("Tickets")],
      ["reports", bar("Reports")],
      ["recruitment", bar("Recruitment")],
      ["chat", bar("Server chat")],
      ["settings", (p) => p.locator(".header-actions").getByRole("button", { name: "Settings" }).click()],
      ["profile", menu("My profile")],
      ["partner", menu("Partner Portal")],
      ["partner-server", button("Lumen Isles · draft")],
      ["partner-server-settings", button("Server settings")],
      ["platform-admin", async (p) => {
        await button("Back")(p);
        await menu("Platform Admin")(p);
      }],
      ["register-server", async (p) => {
        await button("Back")(p);
        await button("Add server")(p);
      }],
    ];
    expect(walk.map(([name]) => name)).toEqual(Object.keys(WANTED));
    for (const [name, open] of walk) {
      await open(page);
      await expectPage(page, name);
    }
  });
});

describe("links between pages", () => {
  const links: [string, string, (page: Page) => Promise<void>, string][] = [
    ["the home page's All updates", "home", button("All updates"), "updates"],
    ["the home page's View player profile", "home", button("View player profile"), "profile"],
    ["the profile page's Settings", "profile", (p) => p.locator("main").getByRole("button", { name: "Settings" }).click(), "settings"],
    ["the wordmark", "settings", (p) => p.locator(".wordmark").click(), "home"],
    ["the partner portal's Back", "partner", button("Back"), "home"],
    ["the partner portal's Register server", "partner", button("Register server"), "register-server"],
    ["the account menu's Settings", "home", menu("Settings"), "settings"],
  ];
  const reach: Record<string, (page: Page) => Promise<void>> = {
    home: async () => undefined,
    profile: menu("My profile"),
    settings: (p) => p.locator(".header-actions").getByRole("button", { name: "Settings" }).click(),
    partner: menu("Partner Portal"),
  };
  for (const [what, from, follow, to] of links) {
    it(`${what} leads to the ${to} page`, async () => {
      app = await signedInApp(suite.browser);
      await app.page.locator(".wd-card").first().waitFor();
      await reach[from](app.page);
      await expectPage(app.page, from);
      await follow(app.page);
      await expectPage(app.page, to);
    });
  }
});

describe("the home page's lower section", () => {
  it("shows the latest article, the first three metrics of the linked account and its links", async () => {
    app = await signedInApp(suite.browser);
    const page = app.page;
    const update = page.locator("section", { has: page.getByRole("heading", { name: "Latest update" }) });
    // The newest published article of the seeded three.
    await update.getByRole("heading", { level: 2, name: "Cindral 1.0.4 is out" }).waitFor();
    expect(await update.innerText()).toContain("Changelog · 18/12/2026");
    expect(await update.getByRole("heading", { level: 2 }).allInnerTexts()).toEqual(["Latest update", "Cindral 1.0.4 is out"]);
    expect(await update.getByRole("button", { name: "All updates" }).count()).toBe(1);
    const stats = page.locator("section", { has: page.getByRole("heading", { name: "Your server stats" }) });
    await expect.poll(() => stats.innerText()).toMatch(/12 hrs 41 mins\s+Play time\s+18,420\s+Blocks mined\s+93,210 m\s+Distance walked/);
    expect(await stats.getByText("Mobs defeated").count()).toBe(0);
    expect(await stats.getByRole("button", { name: "View player profile" }).count()).toBe(1);
  });

  it("shows a dash for a metric the Core API does not give as a number", async () => {
    await standin.world({ players: { "acc-1": { minecraft: { metrics: { playTimeSeconds: 45_660, blocksMined: "many", distanceWalked: 93_210 } } } } });
    app = await signedInApp(suite.browser);
    const stats = app.page.locator("section", { has: app.page.getByRole("heading", { name: "Your server stats" }) });
    await expect.poll(() => stats.innerText()).toMatch(/12 hrs 41 mins\s+Play time\s+—\s+Blocks mined\s+93,210 m\s+Distance walked/);
  });
});

describe("the profile page's details", () => {
  it("a player without a linked Minecraft account reads Not linked and no recorded activity", async () => {
    await standin.world({ players: { "acc-1": { minecraft: null } } });
    app = await signedInApp(suite.browser);
    await menu("My profile")(app.page);
    await expectPage(app.page, "profile without a linked account", {
      heading: "My profile",
      landmark: "My profile",
      texts: ["Minecraft account not linked", "No recorded activity yet."],
      rows: { "Minecraft name": "Not linked", Email: "mira@example.test", UUID: "Not linked", Rank: "PLAYER", Language: "🇬🇧 English (UK)" },
    });
  });

  it("lists the linked account's sessions as Joined and Left with their times", async () => {
    app = await signedInApp(suite.browser);
    await menu("My profile")(app.page);
    const activity = app.page.locator("section, div", { has: app.page.getByRole("heading", { name: "Play activity on Cindral" }) }).last();
    // Times in the machine's time zone; the seeded ones are 19:42 and 17:05 UTC.
    await expect.poll(() => activity.locator("li").allInnerTexts()).toHaveLength(2);
    const [left, joined] = await activity.locator("li").allInnerTexts();
    expect(left).toMatch(/^Left\s+\d\d\/\d\d\/2026, \d\d:42$/);
    expect(joined).toMatch(/^Joined\s+\d\d\/\d\d\/2026, \d\d:05$/);
  });
});
