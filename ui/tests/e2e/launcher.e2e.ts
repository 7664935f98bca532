// The launcher panel against the stand-in native runtime and Core API: play on the own server's hero,
// the memory setting and the diagnostics on the Settings page.
import { writeFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { TOKEN_A, eventually, signedInApp, type App, type AppOptions } from "./support/harness";
import { browserSuite, screens } from "./support/suite";

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;

async function open(options: AppOptions = {}): Promise<App> {
  app = await signedInApp(suite.browser, options);
  return app;
}

const playButton = (page: Page) => page.locator(".hero-actions .play-button");

async function openSettings(page: Page) {
  await page.locator(".header-actions .icon-button").click();
  await page.locator(".game-settings").waitFor();
}

async function shot(page: Page, name: string) {
  await writeFile(`${screens}${name}.png`, await page.screenshot());
}

// A promise the test resolves when it wants a held native answer to go out.
function gate() {
  let open!: () => void;
  const opened = new Promise<void>((resolve) => (open = resolve));
  return { open, opened };
}

describe("play area", () => {
  it("plays the managed profile once, shows the running game and returns to Play when it ends", async () => {
    const held = gate();
    const { page, native } = await open({
      before: ({ native: fake }) => {
        fake.on("runtime_play", async (args) => {
          await held.opened;
          return fake.runtime.answer("runtime_play", args);
        });
        fake.on("runtime_install_progress", () => ({
          phase: "Cindral · verifying",
          current: 3,
          total: 10,
          downloadedBytes: 5_242_880,
          fileName: "mods/cindral-core.jar",
          remainingBytes: 2_097_152,
        }));
      },
    });
    const button = playButton(page);
    await expect.poll(() => button.textContent()).toBe("Play");
    await expect.poll(() => button.isEnabled()).toBe(true);
    await page.locator(".hero .server-status").getByText("play.poltaru.invalid:25565").waitFor();

    // Two quick clicks send one play.
    await button.click();
    await button.click({ force: true });
    await expect.poll(() => button.textContent()).toBe("Installing…");
    const status = page.locator(".hero .install-progress");
    await status.getByText("Cindral · verifying 3/10").waitFor();
    await status.getByText("7 Files remaining").waitFor();
    await status.getByText("mods/cindral-core.jar").waitFor();
    await shot(page, "launcher-installing");
    held.open();

    await expect.poll(() => button.textContent()).toBe("Minecraft is running");
    expect(await button.isDisabled()).toBe(true);
    const plays = native.callsOf("runtime_play");
    expect(plays).toHaveLength(1);
    expect(plays[0].args).toEqual({ session: TOKEN_A, installedProfile: false, managedCindral: true, serverSlug: "poltaru" });
    // A managed play reads the status again afterwards.
    await eventually(() => native.callsOf("runtime_status").length, (count) => count >= 2);

    native.runtime.endSession(0);
    await expect.poll(() => button.textContent()).toBe("Play");
    expect(await button.isEnabled()).toBe(true);
  });

  it("a failed play shows the native text unchanged and does not record the server as played", async () => {
    const { page } = await open({
      before: ({ native }) => native.on("runtime_play", () => {
        throw "Herní server není dostupný.";
      }),
    });
    await expect.poll(() => playButton(page).isEnabled()).toBe(true);
    await playButton(page).click();
    await page.locator(".hero [role=alert]").getByText("Herní server není dostupný.").waitFor();
    expect(await page.evaluate(() => window.localStorage.getItem("wendrel:recent"))).toBeNull();
  });

  it("an official launcher profile that is not prepared disables Play with the setup hint", async () => {
    await standin.world({ release: { installedProfile: { minecraftVersion: "26.3", fabricVersion: "0.20.1" }, managedCindral: false } });
    const { page } = await open();
    await page.getByText("Prepare POLTARU 26.3 in Minecraft Launcher. See the Windows setup guide.").waitFor();
    expect(await playButton(page).textContent()).toBe("Play");
    expect(await playButton(page).isDisabled()).toBe(true);
  });

  it.each([
    ["nothing installed", null, "Install"],
    ["an older version installed", "26.2.0", "Update"],
  ])("on this platform, with %s, the install or update action stays disabled whatever the release says", async (_name, installedVersion, text) => {
    await standin.world({ release: { installedProfile: null, installationEnabled: true } });
    const { page } = await open({ before: ({ native }) => void (native.runtime.status.installedVersion = installedVersion) });
    await expect.poll(() => playButton(page).textContent()).toBe(text);
    expect(await playButton(page).isDisabled()).toBe(true);
  });

  it("launching disabled in the release: disabled button and its hint", async () => {
    await standin.world({ release: { launchEnabled: false } });
    const { page } = await open();
    await page.getByText("Launching from Vesk is disabled.").waitFor();
    expect(await playButton(page).isDisabled()).toBe(true);
  });

  it("an unreachable release document disables Play; a failed server status reads unavailable", async () => {
    await standin.override({ method: "GET", path: "/api/v1/game/release", status: 500, body: { error: "down" } });
    await standin.override({ method: "GET", path: "/api/v1/game/server", raw: "not json" });
    const { page } = await open();
    await page.locator(".hero").getByText("Game package could not be verified.").waitFor();
    await page.locator(".hero").getByText("Server status unavailable").waitFor();
    expect(await playButton(page).isDisabled()).toBe(true);
  });
});

describe("game settings", () => {
  it("takes the stored memory, refuses values the field does not allow and saves a valid one", async () => {
    const { page, native } = await open({ before: ({ native: fake }) => void (fake.runtime.status.ramMb = 6144) });
    await openSettings(page);
    const field = page.getByLabel("Memory for Minecraft (MiB)");
    await expect.poll(() => field.inputValue()).toBe("6144");
    const save = page.getByRole("button", { name: "Save memory setting" });
    for (const text of ["8704", "1000", "4100", "4096.5", ""]) {
      await field.fill(text);
      expect(await save.isDisabled(), `value ${JSON.stringify(text)}`).toBe(true);
    }
    await field.fill("4608");
    await save.click();
    await eventually(() => native.callsOf("runtime_save_ram"), (calls) => calls.length === 1);
    expect(native.callsOf("runtime_save_ram")[0].args).toEqual({ ramMb: 4608 });
    await expect.poll(() => page.locator(".game-settings").getByText("Platform").locator("..").textContent()).toContain("windows · x86_64");
    // The test installer is for another platform: the install action stays disabled here.
    expect(await page.getByRole("button", { name: "Install test game" }).isDisabled()).toBe(true);
    await shot(page, "launcher-settings");
  });

  it("diagnostics: a Java probe stopped by a signal, and a session phase shown as its own text", async () => {
    const { page, native } = await open({
      before: ({ native: fake }) => {
        fake.runtime.status.cindralProfileReady = true;
        fake.on("runtime_java_probe", () => ({
          pid: 812,
          exitCode: null,
          success: false,
          timedOut: false,
          durationMs: 91,
          ramMb: 4096,
          logPath: "C:\\runtime\\logs\\java-probe.log",
          output: "",
        }));
      },
    });
    await openSettings(page);
    await page.getByText("Diagnostics").click();
    await page.getByRole("button", { name: "Test Java process" }).click();
    const diagnostics = page.locator(".runtime-diagnostics");
    await diagnostics.getByText("Stopped by signal").waitFor();
    await diagnostics.getByText("Process failed").waitFor();
    await diagnostics.getByText("No process output.").waitFor();

    await page.getByRole("button", { name: "Start test session" }).click();
    await diagnostics.getByText("Test session is running").waitFor();
    // A running session has no exit code yet: a dash, not "Stopped by signal".
    const sessionBlock = diagnostics.locator(".runtime-result").last();
    expect(await sessionBlock.locator(".data-row", { hasText: "Exit code" }).locator("strong").textContent()).toBe("—");
    const stop = page.getByRole("button", { name: "Stop test session" });
    await expect.poll(() => stop.isEnabled()).toBe(true);
    native.runtime.session = { ...native.runtime.session, revision: native.runtime.session.revision + 1, phase: "paused" };
    await diagnostics.getByRole("heading", { name: "paused" }).waitFor();
    await shot(page, "launcher-diagnostics");
  });
});
