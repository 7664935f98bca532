import { mkdir, rm, truncate, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { eventually, signedInApp, type App } from "./support/harness";
import { browserSuite } from "./support/suite";
import { solidPng } from "./support/png";

const suite = browserSuite();
let app: App | null = null;

const T0 = new Date("2026-11-01T10:00:00Z");
const later = (seconds: number) => new Date(T0.getTime() + seconds * 1000);

async function putPng(name: string, mtime: Date, colour: [number, number, number] = [200, 40, 90]) {
  const path = join(app!.native.backgrounds, name);
  await writeFile(path, solidPng(8, 8, colour));
  await utimes(path, mtime, mtime);
  return path;
}

// Records every object address the page makes and releases.
function recordObjectUrls(page: Page) {
  return page.addInitScript(() => {
    const record = { created: [] as string[], revoked: [] as string[] };
    (window as unknown as { __urls: typeof record }).__urls = record;
    const create = URL.createObjectURL.bind(URL);
    const revoke = URL.revokeObjectURL.bind(URL);
    URL.createObjectURL = (object: Blob | MediaSource) => {
      const url = create(object);
      record.created.push(url);
      return url;
    };
    URL.revokeObjectURL = (url: string) => {
      record.revoked.push(url);
      revoke(url);
    };
  });
}

function objectUrls(page: Page): Promise<{ created: string[]; revoked: string[] }> {
  return page.evaluate(() => (window as unknown as { __urls: { created: string[]; revoked: string[] } }).__urls);
}

async function openSettings(extra?: (page: Page) => Promise<void>): Promise<App> {
  app = await signedInApp(suite.browser, {
    before: async ({ page, native }) => {
      await mkdir(native.backgrounds, { recursive: true });
      await recordObjectUrls(page);
      await page.clock.install({ time: Date.now() });
      await extra?.(page);
    },
  });
  await app.page.clock.pauseAt((await app.page.evaluate(() => Date.now())) + 1_000);
  await app.page.getByRole("button", { name: "Settings" }).first().click();
  await app.page.locator(".background-preview").waitFor();
  return app;
}

function activeBackground(page: Page): Promise<string | null> {
  return page.locator(".data-row", { hasText: "Active background" }).locator("strong").textContent();
}

async function nextScan(page: Page) {
  await page.clock.runFor(4_000);
}

describe("custom backgrounds", () => {
  it("shows the default with an empty folder, then the newest PNG, equal times by name", async () => {
    await openSettings();
    const page = app!.page;
    expect(await activeBackground(page)).toBe("Default");
    await putPng("b.png", T0);
    await putPng("A.PNG", T0, [20, 200, 90]);
    await putPng("notes.txt", later(100));
    await nextScan(page);
    await expect.poll(() => activeBackground(page)).toBe("A.PNG");
    const preview = await page.locator(".background-preview").getAttribute("style");
    expect(preview).toMatch(/background-image: url\("blob:/);

    await utimes(join(app!.native.backgrounds, "b.png"), later(60), later(60));
    await nextScan(page);
    await expect.poll(() => activeBackground(page)).toBe("b.png");

    await rm(join(app!.native.backgrounds, "b.png"));
    await rm(join(app!.native.backgrounds, "A.PNG"));
    await nextScan(page);
    await expect.poll(() => activeBackground(page)).toBe("Default");
  });

  it("releases every replaced picture address and reads a file only when it changed", async () => {
    await openSettings();
    const page = app!.page;
    await putPng("one.png", T0);
    await nextScan(page);
    await expect.poll(() => activeBackground(page)).toBe("one.png");
    await nextScan(page);
    await nextScan(page);
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(app!.native.callsOf("plugin:fs|read_file")).toHaveLength(1);

    await putPng("two.png", later(10));
    await nextScan(page);
    await expect.poll(() => activeBackground(page)).toBe("two.png");
    let urls = await objectUrls(page);
    expect(urls.created).toHaveLength(2);
    expect(urls.revoked).toEqual([urls.created[0]]);

    await rm(join(app!.native.backgrounds, "one.png"));
    await rm(join(app!.native.backgrounds, "two.png"));
    await nextScan(page);
    await expect.poll(() => activeBackground(page)).toBe("Default");
    urls = await objectUrls(page);
    expect(urls.revoked).toEqual(urls.created);
  });

  it("never reads a PNG above 30 MiB, keeps the shown one and tries again each scan", async () => {
    await openSettings();
    const page = app!.page;
    await putPng("small.png", T0);
    await nextScan(page);
    await expect.poll(() => activeBackground(page)).toBe("small.png");
    const messages: string[] = [];
    page.on("console", (message) => messages.push(message.text()));

    const big = join(app!.native.backgrounds, "huge.png");
    await writeFile(big, "");
    await truncate(big, 31_457_281);
    await utimes(big, later(30), later(30));
    await putPng("older.png", later(20));
    const statsBefore = app!.native.callsOf("plugin:fs|stat").length;
    await nextScan(page);
    await nextScan(page);
    await eventually(() => messages.filter((m) => m.includes("PNG překračuje limit 30 MB.")), (list) => list.length >= 2);
    expect(app!.native.callsOf("plugin:fs|stat").length).toBeGreaterThan(statsBefore);
    const reads = app!.native.callsOf("plugin:fs|read_file").map((call) => (call.args as { path: string }).path);
    expect(reads).toEqual(["backgrounds/small.png"]);
    expect(await activeBackground(page)).toBe("small.png");
    expect(messages.every((m) => !m.includes("older.png"))).toBe(true);
  });

  it("a file that is not a picture is logged and never shown", async () => {
    await openSettings();
    const page = app!.page;
    const messages: string[] = [];
    page.on("console", (message) => messages.push(message.text()));
    await writeFile(join(app!.native.backgrounds, "x.png"), "definitely not a png");
    await nextScan(page);
    await eventually(() => messages, (list) => list.some((m) => m.startsWith("Background:") && m.includes("Neplatný PNG obrázek.")));
    expect(await activeBackground(page)).toBe("Default");
    const urls = await objectUrls(page);
    expect(urls.revoked).toEqual(urls.created);
  });

  it("Refresh scans at once", async () => {
    await openSettings();
    const page = app!.page;
    await putPng("now.png", T0);
    // The appearance block's Refresh; the game settings have one of their own.
    await page.locator(".button-row", { has: page.getByRole("button", { name: "Open background folder" }) }).getByRole("button", { name: "Refresh" }).click();
    await expect.poll(() => activeBackground(page)).toBe("now.png");
  });

  it("asks only for the backgrounds folder, with the application-data base folder", async () => {
    await openSettings();
    const calls = app!.native.calls.filter((call) => call.name.startsWith("plugin:fs|"));
    expect(calls[0]).toMatchObject({ name: "plugin:fs|mkdir", args: { path: "backgrounds", options: { baseDir: 14, recursive: true } } });
    expect(calls.find((call) => call.name === "plugin:fs|read_dir")?.args).toEqual({ path: "backgrounds", options: { baseDir: 14 } });
  });

  it("opens the folder through the opener, and says so when it cannot", async () => {
    await openSettings();
    const page = app!.page;
    await page.getByRole("button", { name: "Open background folder" }).click();
    await eventually(() => app!.native.callsOf("plugin:opener|open_path"), (calls) => calls.length === 1);
    expect(app!.native.callsOf("plugin:path|resolve_directory")[0].args).toEqual({ directory: 14 });
    expect(app!.native.callsOf("plugin:path|join")[0].args).toEqual({ paths: [app!.native.appData, "backgrounds"] });
    expect(app!.native.callsOf("plugin:opener|open_path")[0].args).toEqual({ path: app!.native.backgrounds });

    app!.native.on("plugin:opener|open_path", () => {
      throw "no file manager";
    });
    await page.getByRole("button", { name: "Open background folder" }).click();
    await page.locator(".toast", { hasText: "Folder could not be opened." }).waitFor();
  });
});
