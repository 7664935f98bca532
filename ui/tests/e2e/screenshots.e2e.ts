// Screenshots of the sign-in card and the signed-in frame at the window size and at the narrow and short
// breakpoints, and of the main pages at the window size. Each is written to tests/e2e/output/screens/
// and compared cell by cell with the reviewed picture of the same name in tests/e2e/reference/: it
// must be within the comparison's limit of its own picture and beyond it from every other one of its
// size, and every two reviewed pictures must be beyond it from each other.
import { readdirSync, readFileSync } from "node:fs";
import { writeFile } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openApp, signedInApp, VIEWPORT, type App } from "./support/harness";
import { browserSuite, screens } from "./support/suite";
import { pngSize } from "./support/png";
// @ts-expect-error: plain JavaScript module without types
import { SAME_PICTURE, alikePairs, decodePng, pictureDistance } from "../../../tests/e2e/support/png.mjs";

interface Picture {
  name: string;
  image: { width: number; height: number };
}
const distance = pictureDistance as (a: Picture["image"], b: Picture["image"]) => number;
const limit = SAME_PICTURE as number;
const decode = decodePng as (png: Buffer) => Picture["image"];

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;
const referenceDir = fileURLToPath(new URL("./reference/", import.meta.url));
const reviewed: Picture[] = readdirSync(referenceDir)
  .filter((name) => name.endsWith(".png"))
  .map((name) => ({ name: name.slice(0, -4), image: decode(readFileSync(`${referenceDir}${name}`)) }));

const sizes = [
  ["window", { width: 1280, height: 900 }],
  ["narrow", { width: 840, height: 900 }],
  ["short", { width: 1280, height: 760 }],
] as const;

async function check(name: string, shot: Buffer, viewport: { width: number; height: number }) {
  await writeFile(`${screens}${name}.png`, shot);
  expect(pngSize(shot), name).toEqual(viewport);
  const kept = reviewed.find((picture) => picture.name === name);
  expect(kept, `${name}: no reviewed picture in tests/e2e/reference (look at the new one and copy it there)`).toBeDefined();
  const image = decode(shot);
  const own = distance(image, kept!.image);
  expect(own, `${name}: share of the picture that differs from the reviewed one (tests/e2e/output/screens/${name}.png)`).toBeLessThanOrEqual(limit);
  for (const other of reviewed) {
    if (other === kept || other.image.width !== image.width || other.image.height !== image.height) continue;
    expect(distance(image, other.image), `${name}: the screenshot passes as ${other.name} too`).toBeGreaterThan(limit);
  }
}

it("the picture check tells every two reviewed pictures of one size apart", () => {
  expect((alikePairs as (pictures: Picture[]) => string[])(reviewed)).toEqual([]);
});

describe("screenshots", () => {
  for (const [label, viewport] of sizes) {
    it(`signed-out card, ${label}`, async () => {
      app = await openApp(suite.browser, { viewport });
      await app.page.getByRole("button", { name: "Sign in with Microsoft" }).waitFor();
      await settled(app.page);
      await check(`signed-out-${label}`, await app.page.screenshot(), viewport);
    });

    it(`signed-in frame, ${label}`, async () => {
      app = await signedInApp(suite.browser, { viewport });
      // The catalog has come and the own server is shown (before that the hero is the product's).
      await app.page.locator(".hero-content h1", { hasText: "Poltaru" }).waitFor();
      await app.page.locator(".wd-card").first().waitFor();
      await settled(app.page);
      await check(`signed-in-${label}`, await app.page.screenshot(), viewport);
    });
  }

  it("signed-in profile page, window", async () => {
    app = await signedInApp(suite.browser);
    await app.page.locator("button.account").click();
    await app.page.getByRole("button", { name: "My profile" }).click();
    await app.page.locator(".profile-banner").waitFor();
    await app.page.locator(".data-row", { hasText: "UUID" }).getByText("8d4e2f6a-1c3b-4e5d-9f7a-2b6c8d0e1f3a").waitFor();
    await settled(app.page);
    await check("signed-in-profile-window", await app.page.screenshot(), { width: 1280, height: 900 });
  });

  it("signed-in settings page, window", async () => {
    app = await signedInApp(suite.browser);
    await app.page.getByRole("button", { name: "Settings" }).first().click();
    await app.page.locator(".background-preview").waitFor();
    await app.page.locator(".game-settings").getByText("windows · x86_64").waitFor();
    await settled(app.page);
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
    // The home page at the window size is the signed-in frame's picture above.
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
    await app.page.locator(".game-settings").getByText("windows · x86_64").waitFor();
    await settled(app.page);
    await check("page-settings-ja", await app.page.screenshot(), VIEWPORT);
  });
});
