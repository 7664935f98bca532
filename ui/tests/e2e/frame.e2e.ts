import { writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { translate, languages } from "../../src/i18n";
import { signedInApp, type App } from "./support/harness";
import { browserSuite } from "./support/suite";

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;

beforeEach(async () => {
  // The frame is measured without a selected server (no community bar, no hero picture).
  await standin.world({ servers: [] });
});

function box(page: Page, selector: string) {
  return page.locator(selector).first().evaluate((element) => {
    const rect = element.getBoundingClientRect();
    return { top: rect.top, height: rect.height, width: rect.width, bottom: rect.bottom };
  });
}

function style(page: Page, selector: string, property: string) {
  return page.locator(selector).first().evaluate((element, name) => getComputedStyle(element).getPropertyValue(name), property);
}

describe("frame", () => {
  it("at 1280×900 the header is 65 px, the footer 36 px, the page takes the rest and the document never scrolls", async () => {
    app = await signedInApp(suite.browser);
    const page = app.page;
    const header = await box(page, ".header");
    const footer = await box(page, ".footer");
    const home = await box(page, ".home");
    expect(header).toMatchObject({ top: 0, height: 65 });
    expect(footer).toMatchObject({ height: 36, bottom: 900 });
    expect(home.top).toBe(65);
    expect(home.height).toBe(900 - 65 - 36);
    const scroll = await page.evaluate(() => {
      window.scrollTo(0, 500);
      return { y: window.scrollY, overflow: getComputedStyle(document.body).overflow };
    });
    expect(scroll).toEqual({ y: 0, overflow: "hidden" });
  });

  it("the community bar is 44 px and its label is never displayed", async () => {
    app = await signedInApp(suite.browser);
    const page = app.page;
    // The bar appears only with the own server selected; its rules are checked on a bar of the same markup.
    await page.evaluate(() => {
      const bar = document.createElement("div");
      bar.className = "community-bar";
      bar.innerHTML = '<span class="community-label">Community</span><nav></nav>';
      document.querySelector(".header")!.after(bar);
    });
    expect((await box(page, ".community-bar")).height).toBe(44);
    expect(await style(page, ".community-label", "display")).toBe("none");
    expect((await box(page, ".home")).height).toBe(900 - 65 - 44 - 36);
  });

  it("carries the design tokens on the document root", async () => {
    app = await signedInApp(suite.browser);
    const tokens = await app.page.evaluate(() => {
      const root = getComputedStyle(document.documentElement);
      return ["--surface", "--surface-raised", "--border", "--text", "--muted", "--accent"].map((name) => root.getPropertyValue(name).trim());
    });
    expect(tokens).toEqual(["#15161d", "#1b1c25", "#ffffff10", "#efedf5", "#92919f", "#a58af0"]);
    expect(await style(app.page, "body", "font-size")).toBe("14px");
    expect(await style(app.page, ".header", "backdrop-filter")).toBe("blur(18px) saturate(1.25)");
  });

  it("at 1050 px wide the navigation drops its icons and the account button shows only the avatar", async () => {
    app = await signedInApp(suite.browser, { viewport: { width: 1050, height: 900 } });
    expect(await style(app.page, ".nav svg", "display")).toBe("none");
    expect(await style(app.page, ".account-text", "display")).toBe("none");
    expect(await app.page.locator(".nav").first().textContent()).toBe("Overview");
  });

  it("at 840 px wide the studio line disappears and the wordmark is 16 px", async () => {
    app = await signedInApp(suite.browser, { viewport: { width: 840, height: 900 } });
    expect(await style(app.page, ".footer .studio", "display")).toBe("none");
    expect(await style(app.page, ".wordmark", "font-size")).toBe("16px");
  });

  it("at 780 px tall the profile avatar is 60 px and panels use 12 px 16 px padding", async () => {
    app = await signedInApp(suite.browser, { viewport: { width: 1280, height: 780 } });
    await app.page.locator("button.account").click();
    await app.page.getByRole("button", { name: "My profile" }).click();
    expect((await box(app.page, ".profile-avatar")).height).toBe(60);
    expect(await style(app.page, ".panel", "padding")).toBe("12px 16px");
  });

  it("keeps five metric columns and two profile columns at every width", async () => {
    for (const width of [1280, 800]) {
      await app?.close();
      app = await signedInApp(suite.browser, { viewport: { width, height: 900 } });
      await app.page.locator("button.account").click();
      await app.page.getByRole("button", { name: "My profile" }).click();
      const columns = await app.page.evaluate(() => ({
        metrics: getComputedStyle(document.querySelector(".metric-grid")!).gridTemplateColumns.split(" ").length,
        profile: getComputedStyle(document.querySelector(".profile-grid")!).gridTemplateColumns.split(" ").length,
      }));
      expect(columns, `width ${width}`).toEqual({ metrics: 5, profile: 2 });
    }
  });

  it("lifts the width limit on the settings page only", async () => {
    app = await signedInApp(suite.browser, { viewport: { width: 1800, height: 900 } });
    await app.page.locator("button.account").click();
    await app.page.getByRole("button", { name: "My profile" }).click();
    expect((await box(app.page, ".page")).width).toBe(1500);
    await app.page.getByRole("button", { name: "Settings" }).first().click();
    await app.page.locator(".application.page-settings").waitFor();
    expect((await box(app.page, ".page")).width).toBe(1800);
  });

  it("draws the focus ring for keyboard focus only", async () => {
    app = await signedInApp(suite.browser);
    const page = app.page;
    const ring = () => page.evaluate(() => {
      const active = document.activeElement as HTMLElement;
      const css = getComputedStyle(active);
      return `${css.outlineStyle} ${css.outlineWidth} ${css.outlineOffset}`;
    });
    await page.locator(".nav").nth(1).click();
    expect(await ring()).toMatch(/^none/);
    await page.keyboard.press("Tab");
    expect(await ring()).toBe("solid 2px 4px");
  });
});

describe("navigation and account menu", () => {
  it("moves between pages, marks the current one and closes the menu on navigation", async () => {
    app = await signedInApp(suite.browser);
    const page = app.page;
    expect(await page.locator(".nav.active").textContent()).toBe("Overview");
    await page.getByRole("button", { name: "Updates" }).click();
    await page.locator(".application.page-updates h1", { hasText: "Updates" }).waitFor();
    expect(await page.locator(".nav.active").textContent()).toBe("Updates");
    await page.locator("button.account").click();
    const items = await page.locator(".dropdown button").allTextContents();
    expect(items).toEqual(["Partner Portal", "My profile", "Settings", "Sign out"]);
    await page.getByRole("button", { name: "My profile" }).click();
    expect(await page.locator(".dropdown").count()).toBe(0);
    await page.locator(".profile-page").waitFor();
    await page.locator(".wordmark").click();
    await page.locator(".application.page-home").waitFor();
  });

  it("shows the account, the version and the default server name", async () => {
    app = await signedInApp(suite.browser);
    const page = app.page;
    expect(await page.locator(".account-text strong").textContent()).toBe("Mira");
    expect(await page.locator(".avatar").textContent()).toBe("M");
    expect(await page.locator(".footer .version").textContent()).toBe("v0.1.60");
    expect(await page.locator(".footer").textContent()).toContain("Wendrel");
    expect(await page.locator(".application").getAttribute("style")).toContain("background-image: none");
    await page.locator("button.account").click();
    await page.getByRole("button", { name: "My profile" }).click();
    expect(await page.locator(".profile-name").textContent()).toBe("Mira");
    expect(await page.locator(".rank").textContent()).toBe("PLAYER");
    expect(await page.locator(".data-row", { hasText: "Email" }).locator("strong").textContent()).toBe("mira@example.test");
    // The seeded player record carries a linked game account.
    await expect.poll(() => page.locator(".data-row", { hasText: "UUID" }).locator("strong").textContent()).toBe("8d4e2f6a-1c3b-4e5d-9f7a-2b6c8d0e1f3a");
  });

  it("loads a page module's stylesheet only when its page is first shown", async () => {
    app = await signedInApp(suite.browser);
    const page = app.page;
    const sheets = () => page.evaluate(() => Array.from(document.querySelectorAll('link[rel="stylesheet"]'), (l) => (l as HTMLLinkElement).href.split("/").pop()!));
    expect((await sheets()).some((name) => name.startsWith("Security-"))).toBe(false);
    await page.getByRole("button", { name: "Settings" }).first().click();
    await expect.poll(async () => (await sheets()).some((name) => name.startsWith("Security-"))).toBe(true);
    expect((await sheets())[0]).toMatch(/^index-/);
  });
});

describe("toasts and the profile photo", () => {
  it("refuses a photo above 5 MiB without a request; a second toast replaces the first and stays 4.5 s", async () => {
    app = await signedInApp(suite.browser, { before: ({ page }) => page.clock.install({ time: Date.now() }) });
    const page = app.page;
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1_000);
    await page.locator("button.account").click();
    await page.getByRole("button", { name: "My profile" }).click();
    const big = join(tmpdir(), `vesk-photo-${process.pid}.png`);
    await writeFile(big, Buffer.alloc(5_242_881));
    const before = (await standin.log()).length;
    await page.getByLabel("Upload profile photo").setInputFiles(big);
    await page.locator(".toast", { hasText: "Profile photos are limited to 5 MB." }).waitFor();
    expect((await standin.log()).slice(before).filter((entry) => !entry.path.startsWith("/api/v1/auth/me"))).toEqual([]);

    await page.clock.runFor(3_000);
    const small = join(tmpdir(), `vesk-photo-small-${process.pid}.png`);
    await writeFile(small, Buffer.alloc(10));
    await page.getByLabel("Upload profile photo").setInputFiles(small);
    await page.locator(".toast", { hasText: "Profile photo could not be saved." }).waitFor();
    expect(await page.locator(".toast").count()).toBe(1);
    await page.clock.runFor(4_000);
    expect(await page.locator(".toast").count()).toBe(1);
    await page.clock.runFor(600);
    await page.locator(".toast").waitFor({ state: "detached" });
  });

  it("closes a toast with its button", async () => {
    app = await signedInApp(suite.browser);
    const page = app.page;
    app.native.on("plugin:opener|open_path", () => {
      throw "no";
    });
    await page.getByRole("button", { name: "Settings" }).first().click();
    await page.getByRole("button", { name: "Open background folder" }).click();
    await page.locator(".toast").waitFor();
    await page.locator(".toast").getByRole("button", { name: "Close" }).click();
    await page.locator(".toast").waitFor({ state: "detached" });
  });
});

describe("languages", () => {
  it("moves through the frame in every language", async () => {
    app = await signedInApp(suite.browser);
    const page = app.page;
    for (const { code } of languages) {
      const t = (key: string) => translate(code, key);
      await page.locator(".icon-button").click();
      await page.locator(".language-picker summary").click();
      await page.locator(`.language-menu button:has([lang="${code}"])`).click();
      await expect.poll(() => page.evaluate(() => document.documentElement.lang), { message: code }).toBe(code);
      expect(await page.locator(".nav").allTextContents(), code).toEqual([t("Overview"), t("Updates")]);
      expect(await page.locator(".page-title h1").textContent(), code).toBe(t("Settings"));
      await page.locator("button.account").click();
      expect(await page.locator(".dropdown button").allTextContents(), code).toEqual(
        [t("Partner Portal"), t("My profile"), t("Settings"), t("Sign out")],
      );
      await page.locator(".dropdown button").nth(1).click();
      expect(await page.locator(".profile-page .page-title h1").textContent(), code).toBe(t("My profile"));
      expect(await page.locator(".metric-card span").allTextContents(), code).toEqual(
        ["Play time", "Blocks mined", "Distance walked", "Mobs defeated", "Deaths"].map(t),
      );
    }
  });
});
