// The player pieces against the stand-in Core API: the Minecraft account link, the suspension on the
// own server's hero, the moderation history and the profile photo.
import { writeFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { eventually, signedInApp, type App } from "./support/harness";
import { browserSuite, screens } from "./support/suite";

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;

async function open(): Promise<App> {
  app = await signedInApp(suite.browser);
  return app;
}

const linkPanel = (page: Page) => page.locator(".minecraft-link");

async function openSettings(page: Page) {
  await page.locator(".header-actions .icon-button").click();
  await linkPanel(page).waitFor();
}

async function openProfile(page: Page) {
  await page.locator(".account").click();
  await page.getByRole("button", { name: "My profile" }).click();
  await page.locator(".profile-page").waitFor();
}

// The JPEG frame size from its SOF0 or SOF2 marker.
function jpegSize(bytes: Buffer): { width: number; height: number } {
  let at = 2;
  while (at < bytes.length) {
    const marker = bytes[at + 1];
    const length = bytes.readUInt16BE(at + 2);
    if (marker === 0xc0 || marker === 0xc2) return { height: bytes.readUInt16BE(at + 5), width: bytes.readUInt16BE(at + 7) };
    at += 2 + length;
  }
  throw new Error("no frame header");
}

describe("Minecraft account link", () => {
  it("disconnects after confirming, then links again through the device code", async () => {
    await standin.world({ minecraftLink: { interval: 0 } });
    const { page, native, context } = await open();
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await openSettings(page);
    const panel = linkPanel(page);
    await panel.getByText("MiraCraft").waitFor();

    page.once("dialog", (dialog) => void dialog.dismiss());
    await panel.getByRole("button", { name: "Disconnect account" }).click();
    await page.waitForTimeout(200);
    expect((await standin.requests("POST", "/api/v1/player/minecraft")).map((entry) => entry.body)).toEqual([]);

    page.once("dialog", (dialog) => void dialog.accept());
    await panel.getByRole("button", { name: "Disconnect account" }).click();
    await panel.getByText("Minecraft account not linked").waitFor();

    await standin.world({ minecraftLink: { approveAfterPolls: 2 } });
    await panel.getByRole("button", { name: "Connect Microsoft account" }).click();
    const code = panel.locator(".minecraft-link-code");
    await code.waitFor();
    await panel.getByRole("button", { name: "Copy code" }).click();
    await panel.getByRole("button", { name: "Copied" }).waitFor();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(await code.textContent());
    await panel.getByRole("button", { name: "Open Microsoft" }).click();
    await eventually(() => native.callsOf("plugin:opener|open_url"), (calls) => calls.length === 1);
    expect(native.callsOf("plugin:opener|open_url")[0].args).toEqual({ url: "https://www.microsoft.com/link" });

    // The first poll goes at once (interval 0), the second one at least 5 s later.
    await panel.getByText("MiraCraft").waitFor({ timeout: 12_000 });
    const posts = await standin.requests("POST", "/api/v1/player/minecraft");
    expect(posts.map((entry) => (entry.body as { action: string }).action)).toEqual(["unlink", "start", "poll", "poll"]);
    expect(posts[3].time - posts[2].time).toBeGreaterThanOrEqual(5_000);
    for (const entry of posts) expect(entry.contentType).toBe("application/json");
  });
});

describe("Minecraft account link: answers out of turn and malformed answers", () => {
  const LINK = "/api/v1/player/minecraft";

  it("a Refresh answer arriving after Connect neither wipes the new code nor stops its polling", async () => {
    await standin.world({ minecraftLink: { profiles: { "acc-1": null }, interval: 0, approveAfterPolls: 2 } });
    const { page } = await open();
    await openSettings(page);
    const panel = linkPanel(page);
    await panel.getByText("Minecraft account not linked").waitFor();
    // The Refresh is answered with the link as it was before the start, but only after the start.
    const stale = await standin.override({ method: "GET", path: LINK, times: 1, hold: true, body: { configured: true, profile: null, pending: null } });
    await panel.getByRole("button", { name: "Refresh" }).click();
    await eventually(() => standin.held(stale), (count) => count === 1);
    await panel.getByRole("button", { name: "Connect Microsoft account" }).click();
    const code = panel.locator(".minecraft-link-code");
    await code.waitFor();
    await standin.release(stale);
    await eventually(() => standin.requests("GET", LINK), (list) => list.length === 2);
    await page.waitForTimeout(300);
    expect(await code.isVisible()).toBe(true);
    // The second poll, at least 5 s after the first, finishes the link.
    await panel.getByText("MiraCraft").waitFor({ timeout: 12_000 });
    const actions = (await standin.requests("POST", LINK)).map((entry) => (entry.body as { action: string }).action);
    expect(actions).toEqual(["start", "poll", "poll"]);
  });

  it("a start answer that is not a usable verification fails visibly and is never polled", async () => {
    const cases: { name: string; body: unknown }[] = [
      { name: "null", body: null },
      { name: "a number", body: 5 },
      { name: "a list", body: [] },
      { name: "no expiry", body: { userCode: "AB12-CD34", verificationUri: "https://www.microsoft.com/link", interval: 0 } },
      {
        name: "an expiry as ISO text",
        body: { userCode: "AB12-CD34", verificationUri: "https://www.microsoft.com/link", expiresAt: "2099-01-01T00:00:00Z", interval: 0 },
      },
    ];
    await standin.world({ minecraftLink: { profiles: { "acc-1": null } } });
    const { page } = await open();
    await openSettings(page);
    const panel = linkPanel(page);
    await panel.getByText("Minecraft account not linked").waitFor();
    for (const [index, { name, body }] of cases.entries()) {
      await standin.clearOverrides();
      await standin.override({ method: "POST", path: LINK, times: 1, body });
      await panel.getByRole("button", { name: "Connect Microsoft account" }).click();
      await eventually(() => standin.requests("POST", LINK), (list) => list.length === index + 1);
      await panel.getByRole("alert").getByText("Error: Invalid answer").waitFor();
      await expect.poll(() => panel.getByRole("button", { name: "Connect Microsoft account" }).isEnabled(), { message: name }).toBe(true);
      expect(await panel.locator(".minecraft-link-code").count(), name).toBe(0);
    }
    await page.waitForTimeout(300);
    const actions = (await standin.requests("POST", LINK)).map((entry) => (entry.body as { action: string }).action);
    expect(actions).toEqual(cases.map(() => "start"));
  });

  it("a link answer that is not an object fails visibly", async () => {
    await standin.override({ method: "GET", path: LINK, body: [] });
    const { page } = await open();
    await openSettings(page);
    const panel = linkPanel(page);
    await panel.getByRole("alert").getByText("Error: Invalid answer").waitFor();
    expect(await panel.getByText("Unavailable").isVisible()).toBe(true);
  });
});

describe("suspension and moderation", () => {
  it("a ban replaces Play with the suspension panel, and the appeal opens the tickets page", async () => {
    await standin.world({
      players: { "acc-1": { ban: { punishmentId: "P-17", reason: "Griefing spawn", duration: "Permanent", expiresAt: null } } },
    });
    const { page } = await open();
    const screen = page.locator(".punishment-screen");
    await screen.waitFor();
    expect(await screen.getAttribute("role")).toBe("alert");
    await screen.getByText("Expires · Permanent").waitFor();
    await screen.getByText("Punishment ID #P-17").waitFor();
    const blocked = page.locator(".punishment-play-button");
    expect(await blocked.textContent()).toBe("Game access suspended");
    expect(await blocked.isDisabled()).toBe(true);
    expect(await page.locator(".hero .play-button").count()).toBe(0);
    await writeFile(`${screens}player-suspended.png`, await page.screenshot());
    await screen.getByRole("button", { name: "Appeal with a ticket" }).click();
    await page.locator(".application.page-tickets").waitFor();
  });

  it("lists penalties with their state on the profile page", async () => {
    const now = Date.now();
    await standin.world({
      players: {
        "acc-1": {
          mute: { until: now + 60_000 },
          records: [
            { id: "r1", type: "WARN", punishmentId: "P-1", reason: "Spam", author: "Mod", duration: "—", issuedAt: "2026-12-01T10:00:00Z", expiresAt: null, revokedAt: "2026-12-02T10:00:00Z" },
            { id: "r2", type: "WARN", punishmentId: "P-2", reason: "Caps", author: "Mod", duration: "—", issuedAt: "2026-12-03T10:00:00Z", expiresAt: null, revokedAt: null },
            { id: "r3", type: "MUTE", punishmentId: "P-3", reason: "Insults", author: "Mod", duration: "1 h", issuedAt: "2026-12-04T10:00:00Z", expiresAt: now - 1000, revokedAt: null },
            { id: "r4", type: "BAN", punishmentId: "P-4", reason: "Cheats", author: "Admin", duration: "30 d", issuedAt: "2026-12-05T10:00:00Z", expiresAt: now + 86_400_000, revokedAt: null },
          ],
        },
      },
    });
    const { page } = await open();
    await openProfile(page);
    const history = page.locator(".moderation-history");
    await history.getByText("Active chat mute").waitFor();
    const entries = history.locator(".moderation-record");
    await expect.poll(() => entries.count()).toBe(4);
    const states = await entries.locator("small").evaluateAll((items) => items.filter((_, index) => index % 2 === 0).map((item) => item.textContent));
    expect(states).toEqual(["Mod · — · Revoked", "Mod · — · Recorded", "Mod · 1 h · Expired", "Admin · 30 d · Active"]);
  });

  it("a player record without penalties reads No penalties.", async () => {
    const { page } = await open();
    await openProfile(page);
    await page.locator(".moderation-history").getByText("No penalties.").waitFor();
  });
});

describe("profile photo", () => {
  it("a 4000 × 3000 photo is saved as its centre square at 96 × 96 and shown", async () => {
    const { page } = await open();
    await openProfile(page);
    // Red side bands outside the centre square, green inside it.
    const png = await page.evaluate(() => {
      const canvas = document.createElement("canvas");
      canvas.width = 4000;
      canvas.height = 3000;
      const context = canvas.getContext("2d")!;
      context.fillStyle = "#ff0000";
      context.fillRect(0, 0, 4000, 3000);
      context.fillStyle = "#00ff00";
      context.fillRect(500, 0, 3000, 3000);
      return canvas.toDataURL("image/png").split(",")[1];
    });
    await page.locator(".profile-page input[type=file]").setInputFiles({ name: "wide.png", mimeType: "image/png", buffer: Buffer.from(png, "base64") });
    await page.locator(".toast").getByText("Profile photo saved").waitFor();
    const puts = await standin.requests("PUT", "/api/v1/player/preferences");
    expect(puts).toHaveLength(1);
    const avatar = (puts[0].body as { avatar: string }).avatar;
    expect(avatar.startsWith("data:")).toBe(false);
    expect(jpegSize(Buffer.from(avatar, "base64"))).toEqual({ width: 96, height: 96 });
    const corners = await page.evaluate(async (base64) => {
      const image = new Image();
      image.src = `data:image/jpeg;base64,${base64}`;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = 96;
      canvas.height = 96;
      const context = canvas.getContext("2d")!;
      context.drawImage(image, 0, 0);
      return [context.getImageData(3, 48, 1, 1).data, context.getImageData(92, 48, 1, 1).data].map((pixel) => Array.from(pixel.slice(0, 3)));
    }, avatar);
    for (const [r, g] of corners) {
      expect(g).toBeGreaterThan(200);
      expect(r).toBeLessThan(60);
    }
    // The saved picture is fetched back and shown in the header.
    await page.locator(".account .avatar img").waitFor();
  });
});
