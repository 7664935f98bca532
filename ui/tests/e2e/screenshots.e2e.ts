// Screenshots of the sign-in card and the signed-in frame at the window size and at the narrow and short
// breakpoints, and of the main pages at the window size. Each is written to tests/e2e/output/screens/ and checked loosely against the reviewed
// picture of the same name in tests/e2e/reference/ (same size, not blank); no pixel comparison.
import { existsSync } from "node:fs";
import { readFile, writeFile } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openApp, signedInApp, VIEWPORT, type App } from "./support/harness";
import { browserSuite, screens } from "./support/suite";
import { pngSize } from "./support/png";

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;
const referenceDir = fileURLToPath(new URL("./reference/", import.meta.url));

const sizes = [
  ["window", { width: 1280, height: 900 }],
  ["narrow", { width: 840, height: 900 }],
  ["short", { width: 1280, height: 760 }],
] as const;

async function check(name: string, shot: Buffer, viewport: { width: number; height: number }) {
  await writeFile(`${screens}${name}.png`, shot);
  expect(pngSize(shot), name).toEqual(viewport);
  // A blank page compresses to a few kilobytes.
  expect(shot.length, name).toBeGreaterThan(8_000);
  const reference = `${referenceDir}${name}.png`;
  if (existsSync(reference)) {
    const kept = await readFile(reference);
    expect(pngSize(kept), name).toEqual(viewport);
    const ratio = shot.length / kept.length;
    expect(ratio, `${name}: encoded size far from the reviewed picture`).toBeGreaterThan(0.33);
    expect(ratio, `${name}: encoded size far from the reviewed picture`).toBeLessThan(3);
  }
}

describe("screenshots", () => {
  for (const [label, viewport] of sizes) {
    it(`signed-out card, ${label}`, async () => {
      app = await openApp(suite.browser, { viewport });
      await app.page.getByText("Sign in to WENDREL").waitFor();
      await check(`signed-out-${label}`, await app.page.screenshot(), viewport);
    });

    it(`signed-in frame, ${label}`, async () => {
      app = await signedInApp(suite.browser, { viewport });
      await app.page.locator(".hero-content h1").waitFor();
      await app.page.evaluate(() => document.fonts.ready);
      // Let the hero's entry animation finish.
      await new Promise((resolve) => setTimeout(resolve, 400));
      await check(`signed-in-${label}`, await app.page.screenshot(), viewport);
    });
  }

  it("signed-in profile page, window", async () => {
    app = await signedInApp(suite.browser);
    await app.page.locator("button.account").click();
    await app.page.getByRole("button", { name: "My profile" }).click();
    await app.page.locator(".profile-banner").waitFor();
    await check("signed-in-profile-window", await app.page.screenshot(), { width: 1280, height: 900 });
  });

  it("signed-in settings page, window", async () => {
    app = await signedInApp(suite.browser);
    await app.page.getByRole("button", { name: "Settings" }).first().click();
    await app.page.locator(".background-preview").waitFor();
    await new Promise((resolve) => setTimeout(resolve, 300));
    await check("signed-in-settings-window", await app.page.screenshot(), { width: 1280, height: 900 });
  });
});

// Lets entry animations and late pictures settle before the picture is taken.
async function settled(page: Page) {
  await page.evaluate(() => document.fonts.ready);
  await new Promise((resolve) => setTimeout(resolve, 400));
}

describe("page screenshots, window", () => {
  const pages: [string, (page: Page) => Promise<void>][] = [
    ["page-home", async (page) => {
      await page.locator(".wd-card").first().waitFor();
    }],
    ["page-launcher", async (page) => {
      await page.locator(".header-actions .icon-button").click();
      await page.locator(".game-settings").scrollIntoViewIfNeeded();
      await page.locator(".game-settings").getByText("windows · x86_64").waitFor();
    }],
    ["page-chat", async (page) => {
      await page.locator(".community-bar .subnav", { hasText: "Server chat" }).click();
      await page.locator("article.server-chat-message").first().waitFor();
    }],
    ["page-news", async (page) => {
      await page.locator(".main-nav .nav", { hasText: "Updates" }).click();
      await page.locator(".news-module .news-card").first().waitFor();
    }],
    ["page-tickets", async (page) => {
      await page.locator(".community-bar .subnav", { hasText: "Tickets" }).click();
      await page.locator(".tk-root .tk-item").first().waitFor();
    }],
    ["page-partner", async (page) => {
      await page.locator("button.account").click();
      await page.getByRole("button", { name: "Partner Portal" }).click();
      await page.getByRole("button", { name: "Lumen Isles · draft" }).click();
      await page.getByRole("navigation", { name: "Partner sections" }).waitFor();
    }],
  ];
  for (const [name, open] of pages) {
    it(name, async () => {
      app = await signedInApp(suite.browser);
      await open(app.page);
      await settled(app.page);
      await check(name, await app.page.screenshot(), VIEWPORT);
    });
  }

  it("page-settings-ja", async () => {
    await standin.world({ preferences: { "acc-1": { language: "ja-JP" } } });
    app = await signedInApp(suite.browser);
    await app.page.waitForFunction(() => document.documentElement.lang.startsWith("ja"));
    await app.page.locator(".header-actions .icon-button").click();
    await app.page.locator(".background-preview").waitFor();
    await settled(app.page);
    await check("page-settings-ja", await app.page.screenshot(), VIEWPORT);
  });
});
