// The set-up every browser test file shares: one Chromium for the file, a clean stand-in world before each
// test, and every app a test opened closed before the next test and at the end.
import { mkdir } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, beforeEach } from "vitest";
import { Standin, closeOpenApps, launchBrowser } from "./harness";

// Where the tests write the screenshots they take (tests/e2e/output/screens/).
export const screens = fileURLToPath(new URL("../output/screens/", import.meta.url));

export interface BrowserSuite {
  readonly standin: Standin;
  readonly browser: Browser;
}

// Call once at the top of a test file; hooks the file adds afterwards run after these.
export function browserSuite(): BrowserSuite {
  const standin = new Standin();
  let browser: Browser | null = null;
  beforeAll(async () => {
    browser = await launchBrowser();
    await mkdir(screens, { recursive: true });
  });
  afterAll(async () => {
    await closeOpenApps();
    await browser?.close();
  });
  beforeEach(async () => {
    await closeOpenApps();
    await standin.reset();
  });
  return {
    standin,
    get browser() {
      if (!browser) throw new Error("the browser is launched in beforeAll");
      return browser;
    },
  };
}
