// Answers of the native side in shapes other than their records (another kind, a field of the wrong
// type): each fails its call, and every view does what it does for a failed call. The window never
// blanks and nothing is thrown.
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { defaultStatus, idleSession } from "./support/runtime";
import { eventually, openApp, signedInApp, type App } from "./support/harness";
import type { FakeNative } from "./support/native";
import { solidPng } from "./support/png";
import { browserSuite } from "./support/suite";

const suite = browserSuite();

const status = defaultStatus();
const KINDS: [string, unknown][] = [
  ["null", null],
  ["a list", []],
  ["a number", 7],
];
const records = (good: Record<string, unknown>, wrongFields: Record<string, unknown>[]): [string, unknown][] => [
  ...KINDS,
  ...wrongFields.map((fields): [string, unknown] => [`${Object.keys(fields).join(", ")} of the wrong type`, { ...good, ...fields }]),
];

interface Case {
  command: string;
  shapes: [string, unknown][];
  // Opens the window with the command answering `answer` and checks the view's failure behaviour.
  check: (answer: unknown, errors: string[]) => Promise<App>;
}

function watch(page: Page, errors: string[]) {
  page.on("pageerror", (error) => errors.push(String(error)));
}

async function withAnswer(command: string, answer: unknown, errors: string[], signedIn = true, extra?: (native: FakeNative) => Promise<void> | void) {
  const options = {
    before: async ({ native, page }: { native: FakeNative; page: Page }) => {
      watch(page, errors);
      native.on(command, () => answer);
      await extra?.(native);
    },
  };
  return signedIn ? signedInApp(suite.browser, options) : openApp(suite.browser, options);
}

async function openSettings(page: Page) {
  await page.locator(".header-actions .icon-button").click();
  await page.locator(".game-settings").waitFor();
}

const gameSettingsError = (page: Page) => page.locator(".game-settings [role=alert]").first().textContent();

const CASES: Case[] = [
  {
    command: "runtime_status",
    shapes: records(status, [{ root: { folder: "x" } }, { java: { path: { x: 1 }, version: "25", source: "JAVA_HOME" } }, { ramMb: "4096" }]),
    check: async (answer, errors) => {
      const app = await withAnswer("runtime_status", answer, errors);
      await openSettings(app.page);
      await expect.poll(() => gameSettingsError(app.page)).toBe("Invalid answer");
      expect(await app.page.locator(".page-title h1").textContent()).toBe("Settings");
      return app;
    },
  },
  {
    command: "runtime_install_progress",
    shapes: records({ phase: "p", current: 1, total: 2, downloadedBytes: 0, fileName: "", remainingBytes: null }, [{ downloadedBytes: "1" }]),
    check: async (answer, errors) => {
      let release!: () => void;
      const held = new Promise<void>((resolve) => (release = resolve));
      const app = await withAnswer("runtime_install_progress", answer, errors, true, (native) => {
        native.on("runtime_play", async (args) => {
          await held;
          return native.runtime.answer("runtime_play", args);
        });
      });
      const button = app.page.locator(".hero-actions .play-button");
      await expect.poll(() => button.isEnabled()).toBe(true);
      await button.click();
      await eventually(() => app.native.callsOf("runtime_install_progress").length, (count) => count >= 3);
      // Failed ticks are ignored: the block still waits for its first sample.
      expect(await app.page.locator(".hero .install-progress").textContent()).toContain("Preparing…");
      release();
      await expect.poll(() => button.textContent()).toBe("Minecraft is running");
      return app;
    },
  },
  {
    command: "runtime_session_status",
    shapes: records({ ...idleSession() }, [{ revision: "1" }]),
    check: async (answer, errors) => {
      const app = await withAnswer("runtime_session_status", answer, errors);
      await eventually(() => app.native.callsOf("runtime_session_status").length, (count) => count >= 3);
      const button = app.page.locator(".hero-actions .play-button");
      await expect.poll(() => button.textContent()).toBe("Play");
      expect(await app.page.locator(".hero [role=alert]").count()).toBe(0);
      return app;
    },
  },
  {
    command: "runtime_play",
    shapes: records({ revision: 1, phase: "running", game: true }, [{ phase: 3 }]),
    check: async (answer, errors) => {
      const app = await withAnswer("runtime_play", answer, errors);
      const button = app.page.locator(".hero-actions .play-button");
      await expect.poll(() => button.isEnabled()).toBe(true);
      await button.click();
      await app.page.locator(".hero [role=alert]").getByText("Invalid answer").waitFor();
      expect(await app.page.evaluate(() => window.localStorage.getItem("wendrel:recent"))).toBeNull();
      return app;
    },
  },
  {
    command: "runtime_java_probe",
    shapes: records({ pid: 1, exitCode: 0, success: true, timedOut: false, durationMs: 1, ramMb: 4096, logPath: "l", output: "" }, [{ output: ["x"] }]),
    check: async (answer, errors) => {
      // A prepared profile lets the diagnostics start.
      const app = await withAnswer("runtime_java_probe", answer, errors, true, (native) => void (native.runtime.status.cindralProfileReady = true));
      await openSettings(app.page);
      await app.page.locator(".game-settings details summary").click();
      await app.page.getByRole("button", { name: "Test Java process" }).click();
      await expect.poll(() => gameSettingsError(app.page)).toBe("Invalid answer");
      expect(await app.page.locator(".runtime-probe-output").count()).toBe(0);
      return app;
    },
  },
  {
    command: "load_vesk_session",
    // null is a valid answer here (nothing stored).
    shapes: [["an object", {}], ["a list", []], ["a number", 7], ["a token of another form", "A".repeat(64)]],
    check: async (answer, errors) => {
      const app = await withAnswer("load_vesk_session", answer, errors, false);
      await app.page.getByText("Could not restore your sign-in.").waitFor();
      return app;
    },
  },
  {
    command: "check_vesk_update",
    shapes: [...KINDS, ["an empty text", ""]],
    check: async (answer, errors) => {
      const app = await withAnswer("check_vesk_update", answer, errors, false);
      await app.page.getByText("Sign in to WENDREL").waitFor();
      await eventually(() => app.native.callsOf("check_vesk_update"), (calls) => calls.length >= 1);
      expect(await app.page.locator('aside[aria-label="Wendrel Vesk update available"]').count()).toBe(0);
      return app;
    },
  },
  ...(["plugin:fs|read_dir", "plugin:fs|stat"] as const).map(
    (command): Case => ({
      command,
      shapes:
        command === "plugin:fs|read_dir"
          ? [["null", null], ["an object", {}], ["a number", 7], ["an entry of the wrong type", [{ name: "a.png", isFile: "yes" }]]]
          : [...KINDS, ["a size of the wrong type", { size: "10", mtime: 1 }]],
      check: async (answer, errors) => {
        const messages: string[] = [];
        const app = await withAnswer(command, answer, errors, true, async (native) => {
          await mkdir(native.backgrounds, { recursive: true });
          await writeFile(join(native.backgrounds, "a.png"), solidPng(4, 4, [10, 20, 30]));
        });
        app.page.on("console", (message) => messages.push(message.text()));
        await openSettings(app.page);
        await eventually(() => messages, (list) => list.some((text) => text.startsWith("Background:")));
        expect(await app.page.locator(".data-row", { hasText: "Active background" }).locator("strong").textContent()).toBe("Default");
        return app;
      },
    }),
  ),
  ...(["plugin:path|resolve_directory", "plugin:path|join"] as const).map(
    (command): Case => ({
      command,
      shapes: [...KINDS, ["an empty path", ""]],
      check: async (answer, errors) => {
        const app = await withAnswer(command, answer, errors);
        await openSettings(app.page);
        await app.page.getByRole("button", { name: "Open background folder" }).click();
        await app.page.locator(".toast", { hasText: "Folder could not be opened." }).waitFor();
        expect(app.native.callsOf("plugin:opener|open_path")).toEqual([]);
        return app;
      },
    }),
  ),
];

const TABLE = CASES.flatMap((entry) => entry.shapes.map(([shape, answer]) => ({ name: `${entry.command} answering ${shape}`, entry, answer })));

describe("native answers of the wrong shape", () => {
  it.each(TABLE)("$name", async ({ entry, answer }) => {
    const errors: string[] = [];
    const app = await entry.check(answer, errors);
    expect(await app.page.locator(".render-failure").count(), "no render failure").toBe(0);
    expect(await app.page.locator("#root").innerHTML(), "the window is not blank").not.toBe("");
    expect(errors, "uncaught page errors").toEqual([]);
  });
});
