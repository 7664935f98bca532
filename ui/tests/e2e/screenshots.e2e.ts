// Screenshots of the sign-in card and the signed-in frame at the window size and at the narrow and short
// breakpoints. Each is written to tests/e2e/output/screens/ and checked loosely against the reviewed
// picture of the same name in tests/e2e/reference/ (same size, not blank); no pixel comparison.
import { existsSync } from "node:fs";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { Standin, launchBrowser, openApp, signedInApp, type App } from "./support/harness";
import { pngSize } from "./support/png";

const standin = new Standin();
let browser: Browser;
let app: App | null = null;
const outputDir = fileURLToPath(new URL("./output/screens/", import.meta.url));
const referenceDir = fileURLToPath(new URL("./reference/", import.meta.url));

beforeAll(async () => {
  browser = await launchBrowser();
  await mkdir(outputDir, { recursive: true });
});
afterAll(async () => {
  await app?.close();
  await browser.close();
});
beforeEach(async () => {
  await app?.close();
  app = null;
  await standin.reset();
});

const sizes = [
  ["window", { width: 1280, height: 900 }],
  ["narrow", { width: 840, height: 900 }],
  ["short", { width: 1280, height: 760 }],
] as const;

async function check(name: string, shot: Buffer, viewport: { width: number; height: number }) {
  await writeFile(`${outputDir}${name}.png`, shot);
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
      app = await openApp(browser, { viewport });
      await app.page.getByText("Sign in to WENDREL").waitFor();
      await check(`signed-out-${label}`, await app.page.screenshot(), viewport);
    });

    it(`signed-in frame, ${label}`, async () => {
      app = await signedInApp(browser, { viewport });
      await app.page.locator(".hero-content h1").waitFor();
      await app.page.evaluate(() => document.fonts.ready);
      // Let the hero's entry animation finish.
      await new Promise((resolve) => setTimeout(resolve, 400));
      await check(`signed-in-${label}`, await app.page.screenshot(), viewport);
    });
  }

  it("signed-in profile page, window", async () => {
    app = await signedInApp(browser);
    await app.page.locator("button.account").click();
    await app.page.getByRole("button", { name: "My profile" }).click();
    await app.page.locator(".profile-banner").waitFor();
    await check("signed-in-profile-window", await app.page.screenshot(), { width: 1280, height: 900 });
  });

  it("signed-in settings page, window", async () => {
    app = await signedInApp(browser);
    await app.page.getByRole("button", { name: "Settings" }).first().click();
    await app.page.locator(".background-preview").waitFor();
    await new Promise((resolve) => setTimeout(resolve, 300));
    await check("signed-in-settings-window", await app.page.screenshot(), { width: 1280, height: 900 });
  });
});
