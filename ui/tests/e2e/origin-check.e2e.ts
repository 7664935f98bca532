// A build whose Core API origin is refused leaves the window empty and says why in the console.
import { fileURLToPath } from "node:url";
import type { Browser } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser } from "./support/harness";
import { FakeNative } from "./support/native";
import { serveFolder } from "./support/static-server";

const uiRoot = fileURLToPath(new URL("../../", import.meta.url));
let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser.close();
});

async function buildWithOrigin(origin: string, name: string): Promise<string> {
  const outDir = fileURLToPath(new URL(`./output/${name}`, import.meta.url));
  const saved = { origin: process.env.VITE_CORE_API_ORIGIN, nodeEnv: process.env.NODE_ENV };
  process.env.VITE_CORE_API_ORIGIN = origin;
  process.env.NODE_ENV = "production";
  try {
    await build({ root: uiRoot, mode: "production", logLevel: "error", build: { outDir, emptyOutDir: true } });
  } finally {
    process.env.VITE_CORE_API_ORIGIN = saved.origin;
    process.env.NODE_ENV = saved.nodeEnv;
  }
  return outDir;
}

describe("origin check at load", () => {
  for (const [name, origin] of [
    ["path", "https://api.wendrel.example/v2"],
    ["remote-http", "http://api.wendrel.example"],
  ] as const) {
    it(`an origin with a ${name} renders nothing`, async () => {
      const site = await serveFolder(await buildWithOrigin(origin, `bad-origin-${name}`));
      const context = await browser.newContext();
      const native = await FakeNative.create();
      try {
        await native.attach(context);
        const page = await context.newPage();
        const errors: string[] = [];
        page.on("pageerror", (error) => errors.push(error.message));
        await page.goto(`${site.origin}/index.html`);
        await expect.poll(() => errors, { message: name }).toContain(
          "VITE_CORE_API_ORIGIN must be an HTTPS origin or a loopback HTTP origin",
        );
        expect(await page.locator("#root").innerHTML()).toBe("");
        expect(native.calls, "no native call is made").toEqual([]);
      } finally {
        await context.close();
        await native.dispose();
        await site.close();
      }
    });
  }
});
