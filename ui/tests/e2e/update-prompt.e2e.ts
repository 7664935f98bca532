import { describe, expect, it } from "vitest";
import { eventually, openApp, type App } from "./support/harness";
import { browserSuite } from "./support/suite";

const suite = browserSuite();
let app: App | null = null;

const BAR = 'aside[aria-label="Wendrel Vesk update available"]';

async function openOffering(version: string | null, clock = false): Promise<App> {
  const opened = await openApp(suite.browser, {
    before: async ({ native, page }) => {
      native.offeredVersion = version;
      if (clock) await page.clock.install({ time: Date.now() });
    },
  });
  if (clock) await opened.page.clock.pauseAt((await opened.page.evaluate(() => Date.now())) + 1_000);
  return opened;
}

describe("update prompt", () => {
  it("offers the version over the sign-in card", async () => {
    app = await openOffering("0.1.61");
    const bar = app.page.locator(BAR);
    await bar.waitFor();
    expect(await bar.locator("strong").textContent()).toBe("0.1.61");
    expect(await bar.textContent()).toContain("Wendrel Vesk update available 0.1.61");
    expect(await app.page.getByText("Sign in to WENDREL").isVisible()).toBe(true);
  });

  it("shows nothing while no version is offered", async () => {
    app = await openOffering(null);
    await eventually(() => app!.native.callsOf("check_vesk_update"), (calls) => calls.length >= 1);
    expect(await app.page.locator(BAR).count()).toBe(0);
  });

  it("re-checks every 15 minutes: null hides the bar, a failure keeps it", async () => {
    app = await openOffering("0.1.61", true);
    await app.page.locator(BAR).waitFor();
    app.native.on("check_vesk_update", () => {
      throw "network down";
    });
    await app.page.clock.runFor(900_000);
    await eventually(() => app!.native.callsOf("check_vesk_update"), (calls) => calls.length === 2);
    expect(await app.page.locator(BAR).isVisible()).toBe(true);
    app.native.handlers.delete("check_vesk_update");
    app.native.offeredVersion = null;
    await app.page.clock.runFor(900_000);
    await app.page.locator(BAR).waitFor({ state: "detached" });
  });

  it("maps runtime_busy and re-enables the button", async () => {
    app = await openOffering("0.1.61");
    app.native.on("install_vesk_update", () => {
      throw "runtime_busy";
    });
    const button = app.page.getByRole("button", { name: "Update and restart Vesk" });
    await button.click();
    await app.page.getByRole("alert").filter({ hasText: "Close Minecraft before updating Wendrel Vesk." }).waitFor();
    expect(await button.isEnabled()).toBe(true);
    expect(app.native.callsOf("install_vesk_update")[0].args).toEqual({ expectedVersion: "0.1.61" });
  });

  it("update_changed re-checks, shows the new version, and the next press installs it", async () => {
    app = await openOffering("0.1.61");
    const bar = app.page.locator(BAR);
    await bar.waitFor();
    app.native.offeredVersion = "0.1.62";
    await app.page.getByRole("button", { name: "Update and restart Vesk" }).click();
    await app.page.getByText("The available Vesk update changed. Try again.").waitFor();
    await expect.poll(() => bar.locator("strong").textContent()).toBe("0.1.62");
    await app.page.getByRole("button", { name: "Update and restart Vesk" }).click();
    await eventually(() => app!.native.callsOf("install_vesk_update"), (calls) => calls.length === 2);
    expect(app.native.callsOf("install_vesk_update")[1].args).toEqual({ expectedVersion: "0.1.62" });
  });

  it("update_changed with nothing offered any more hides the bar", async () => {
    app = await openOffering("0.1.61");
    await app.page.locator(BAR).waitFor();
    app.native.offeredVersion = null;
    await app.page.getByRole("button", { name: "Update and restart Vesk" }).click();
    await app.page.locator(BAR).waitFor({ state: "detached" });
  });

  it("update_changed whose re-check fails keeps the version shown", async () => {
    app = await openOffering("0.1.61");
    await app.page.locator(BAR).waitFor();
    app.native.on("install_vesk_update", () => {
      throw "update_changed";
    });
    app.native.on("check_vesk_update", () => {
      throw "offline";
    });
    await app.page.getByRole("button", { name: "Update and restart Vesk" }).click();
    await app.page.getByText("The available Vesk update changed. Try again.").waitFor();
    expect(await app.page.locator(`${BAR} strong`).textContent()).toBe("0.1.61");
  });

  it("other texts follow the fixed sentence unchanged", async () => {
    app = await openOffering("0.1.61");
    const lockText = "Zámek běhového prostředí drží jiná instance aplikace.";
    app.native.on("install_vesk_update", () => {
      throw lockText;
    });
    await app.page.getByRole("button", { name: "Update and restart Vesk" }).click();
    await expect.poll(() => app!.page.locator(`${BAR} [role=alert]`).textContent()).toBe(`Could not update Wendrel Vesk. ${lockText}`);
  });

  it("a double click sends one install", async () => {
    app = await openOffering("0.1.61");
    let release!: () => void;
    app.native.on("install_vesk_update", () => new Promise<void>((resolve) => (release = resolve)));
    const button = app.page.getByRole("button", { name: "Update and restart Vesk" });
    await button.dblclick();
    await app.page.getByRole("button", { name: "Updating…" }).waitFor();
    expect(await app.page.getByRole("button", { name: "Updating…" }).isDisabled()).toBe(true);
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(app.native.callsOf("install_vesk_update")).toHaveLength(1);
    release();
    await app.page.getByRole("button", { name: "Update and restart Vesk" }).waitFor();
  });

  it("an empty version shows no bar and cannot be installed", async () => {
    app = await openApp(suite.browser, { before: ({ native }) => native.on("check_vesk_update", () => "") });
    await eventually(() => app!.native.callsOf("check_vesk_update"), (calls) => calls.length >= 1);
    // Give the answer time to reach the page.
    await app.page.waitForTimeout(300);
    expect(await app.page.locator(BAR).count()).toBe(0);
    expect(app.native.callsOf("install_vesk_update")).toEqual([]);
  });

  it("an answer that is neither a version nor null counts as a failed check and keeps the bar", async () => {
    app = await openOffering("0.1.61", true);
    await app.page.locator(BAR).waitFor();
    const answers: { name: string; answer: unknown }[] = [
      { name: "an object", answer: { version: "0.1.62" } },
      { name: "an empty text", answer: "" },
      { name: "a number", answer: 62 },
      { name: "a list", answer: ["0.1.62"] },
    ];
    for (const [index, { name, answer }] of answers.entries()) {
      app.native.on("check_vesk_update", () => answer);
      await app.page.clock.runFor(900_000);
      await eventually(() => app!.native.callsOf("check_vesk_update"), (calls) => calls.length === index + 2);
      await app.page.waitForTimeout(200);
      expect(await app.page.locator(`${BAR} strong`).textContent(), name).toBe("0.1.61");
    }
    // Installing still names the version shown.
    app.native.on("install_vesk_update", () => {
      throw "runtime_busy";
    });
    await app.page.getByRole("button", { name: "Update and restart Vesk" }).click();
    await app.page.getByText("Close Minecraft before updating Wendrel Vesk.").waitFor();
    expect(app.native.callsOf("install_vesk_update")[0].args).toEqual({ expectedVersion: "0.1.61" });
  });
});
