// Writes of the signed-in view whose answers come after the player signed out: the view has ended, so
// they change nothing in the signed-out window (its language, its local storage).
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { signedInApp, type App } from "./support/harness";
import { browserSuite } from "./support/suite";

const suite = browserSuite();
const { standin } = suite;

async function signOut(page: Page) {
  await page.locator("button.account").click();
  await page.getByRole("button", { name: "Sign out" }).click();
  await page.getByRole("button", { name: "Sign in with Microsoft" }).waitFor();
}

const storage = (page: Page) => page.evaluate(() => ({ ...window.localStorage }));

// Time for a released answer to reach the page and for anything it would set off to show.
const SETTLE_MS = 750;

describe("answers after sign-out", () => {
  it("a language save answered after sign-out leaves the window in its language and storage as it was", async () => {
    const app: App = await signedInApp(suite.browser);
    const page = app.page;
    // The answer the Core API gave before the sign-out, held on its way back.
    const held = await standin.override({ method: "PUT", path: "/api/v1/player/preferences", hold: true, status: 200, body: { language: "cs-CZ" } });
    await page.locator(".header-actions .icon-button").click();
    await page.locator(".language-picker summary").click();
    await page.locator('.language-menu button:has([lang="cs-CZ"])').click();
    await expect.poll(() => standin.held(held)).toBe(1);
    const before = await storage(page);

    await signOut(page);
    await standin.release(held);
    await expect.poll(async () => (await standin.requests("PUT", "/api/v1/player/preferences")).length).toBe(1);
    await page.waitForTimeout(SETTLE_MS);

    expect(await page.evaluate(() => document.documentElement.lang)).toBe("en-GB");
    expect(await page.getByRole("button", { name: "Sign in with Microsoft" }).count()).toBe(1);
    expect(await storage(page)).toEqual(before);
  });

  it("a play answered after sign-out records no played server", async () => {
    let open!: () => void;
    const gate = new Promise<void>((resolve) => (open = resolve));
    const app: App = await signedInApp(suite.browser, {
      before: ({ native }) =>
        native.on("runtime_play", async (args) => {
          await gate;
          return native.runtime.answer("runtime_play", args);
        }),
    });
    const page = app.page;
    const button = page.locator(".hero-actions .play-button");
    await expect.poll(() => button.isEnabled()).toBe(true);
    await button.click();
    await expect.poll(() => app.native.callsOf("runtime_play").length).toBe(1);
    const before = await storage(page);

    await signOut(page);
    open();
    await page.waitForTimeout(SETTLE_MS);
    expect(await storage(page)).toEqual(before);
    expect(before["wendrel:recent"]).toBeUndefined();
  });
});
