// The partner portal in Chromium against the stand-in: a vanilla registration to publication, the server
// view's sections, releases, and an image upload through the crop dialog.
import { writeFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { eventually, signedInApp, type App } from "./support/harness";
import { browserSuite, screens } from "./support/suite";
import { pngSize, solidPng } from "./support/png";

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;

async function portal(entry: "Add server" | "Partner Portal"): Promise<Page> {
  app = await signedInApp(suite.browser);
  const page = app.page;
  if (entry === "Add server") {
    await page.getByRole("button", { name: "Add server" }).click();
  } else {
    await page.locator("button.account").click();
    await page.getByRole("button", { name: "Partner Portal" }).click();
  }
  await page.getByRole("heading", { name: "Wendrel Partner Portal" }).waitFor();
  return page;
}

const counter = (page: Page) => page.locator(".wd-step-counter").textContent();
const notice = (page: Page) => page.locator(".wd-portal > [role=status], .wd-portal > [role=alert]").textContent();
const field = (page: Page, label: string) => page.getByLabel(label, { exact: true });

async function section(page: Page, name: string) {
  await page.getByRole("navigation", { name: "Partner sections" }).getByRole("button", { name }).click();
}

async function openLumen(page: Page) {
  await page.getByRole("button", { name: "Lumen Isles · draft" }).click();
  await page.getByRole("navigation", { name: "Partner sections" }).waitFor();
}

describe("partner portal", () => {
  it("registers a vanilla server: 1 / 6, 2 / 6, 4 / 6, then verification and publication", async () => {
    const page = await portal("Add server");
    expect(await counter(page)).toBe("1 / 6");
    await writeFile(`${screens}partner-register.png`, await page.screenshot());
    expect(await page.getByRole("button", { name: "Sign out" }).count()).toBe(0);
    await field(page, "Server name").fill("Quarry");
    await field(page, "Server slug").fill("quarry");
    await field(page, "Keywords").fill("a, ,b,");
    await page.getByRole("button", { name: "Continue" }).click();
    expect(await counter(page)).toBe("2 / 6");
    await field(page, "IP address or domain").fill("mc.quarry.example");
    // Modded sets the launcher's loader; back to vanilla clears it.
    await field(page, "Server type").selectOption("modded");
    await field(page, "Server type").selectOption("vanilla");
    await page.getByRole("button", { name: "Continue" }).click();
    expect(await counter(page)).toBe("4 / 6");
    await page.getByRole("button", { name: "Back" }).last().click();
    expect(await counter(page)).toBe("2 / 6");
    await page.getByRole("button", { name: "Continue" }).click();
    await field(page, "Website URL").fill("https://quarry.example");
    await page.getByRole("button", { name: "Save draft" }).click();
    await expect.poll(() => notice(page)).toBe("Draft created");
    const [created] = await standin.requests("POST", "/api/v1/wendrel/partner/servers");
    expect(created.body).toMatchObject({
      slug: "quarry",
      name: "Quarry",
      keywords: ["a", "b"],
      kind: "vanilla",
      loader: null,
      loaderVersion: null,
      port: 25565,
      ramMb: 4096,
      links: { website: "https://quarry.example" },
    });
    await expect.poll(() => page.locator(".wd-verification pre").textContent()).toMatch(/^wendrel=quarry-\d+$/);
    expect(await page.locator(".wd-verification code").textContent()).toBe("_wendrel.mc.quarry.example");
    await page.getByRole("button", { name: "Verify", exact: true }).click();
    await expect.poll(() => notice(page)).toBe("Ownership verified");
    await page.getByRole("button", { name: "Publish server" }).click();
    await expect.poll(() => notice(page)).toBe("Server published");
    await expect.poll(() => page.locator(".wd-server-head p").textContent()).toBe("published · Verified");
    await page.getByRole("button", { name: "Back" }).first().click();
    await page.locator(".wd-catalog").waitFor();
  });

  it("the slug is read-only once the draft exists; the active section again drops edits; a refusal keeps them", async () => {
    const page = await portal("Partner Portal");
    await openLumen(page);
    await page.locator(".wd-tile").first().waitFor();
    await writeFile(`${screens}partner-server.png`, await page.screenshot());
    expect(await page.locator(".wd-tile").allTextContents()).toEqual(["Total votes42", "24 h3", "7 d12", "30 d30", "Catalog position—"]);
    expect(await page.locator(".wd-chart span").evaluateAll((bars) => bars.map((bar) => (bar as HTMLElement).style.height))).toEqual([
      "40%",
      "100%",
      "3%",
      "60%",
    ]);
    const sections = page.getByRole("navigation", { name: "Partner sections" });
    await sections.getByRole("button", { name: "Server settings" }).click();
    expect(await field(page, "Server slug").getAttribute("readonly")).not.toBeNull();
    await writeFile(`${screens}partner-settings.png`, await page.screenshot());
    await field(page, "Server name").fill("Changed");
    await sections.getByRole("button", { name: "Server settings" }).click();
    expect(await field(page, "Server name").inputValue()).toBe("Lumen Isles");
    await page.getByRole("button", { name: "Accept" }).click();
    await expect.poll(() => page.getByRole("button", { name: "Accept" }).count()).toBe(0);
    expect((await standin.requests("POST", "/api/v1/wendrel/partner/invitations/harbor"))[0].body).toEqual({ action: "accept" });
    await standin.override({ method: "PUT", path: "/api/v1/wendrel/partner/servers/lumen", times: 1, status: 400, body: { error: "Name taken" } });
    await field(page, "Server name").fill("Lumen Two");
    await page.getByRole("button", { name: "Save changes" }).click();
    await expect.poll(() => notice(page)).toBe("Error: Name taken");
    expect(await field(page, "Server name").inputValue()).toBe("Lumen Two");
    await page.getByRole("button", { name: "Test connection" }).click();
    await expect.poll(() => notice(page)).toBe("online · 3/50 · 26.3 · Connection verified");
  });

  it("releases: import from Modrinth, the manifest check, and the actions each release offers", async () => {
    const page = await portal("Partner Portal");
    await openLumen(page);
    await page.getByRole("navigation", { name: "Partner sections" }).getByRole("button", { name: "Updates" }).click();
    const rows = page.locator(".wd-releases > .wd-portal-row:not(.wd-import)");
    await expect.poll(() => rows.count()).toBe(2);
    expect(await rows.nth(0).getByRole("button").allTextContents()).toEqual(["Roll back", "Archive"]);
    expect(await rows.nth(1).getByRole("button").allTextContents()).toEqual(["Testing", "Archive"]);

    await field(page, "Modrinth project").fill("https://modrinth.com/modpack/lumen");
    await page.getByRole("button", { name: "Load versions" }).click();
    await expect.poll(() => notice(page)).toBe("Versions loaded");
    await field(page, "Production version").selectOption("ver-b");
    // Typing in the project field drops the loaded versions at once.
    await field(page, "Modrinth project").fill("https://modrinth.com/modpack/lumen2");
    expect(await field(page, "Production version").count()).toBe(0);
    await page.getByRole("button", { name: "Load versions" }).click();
    await field(page, "Production version").selectOption("ver-b");
    await field(page, "Changelog").fill("Hand-written notes");
    await page.getByRole("button", { name: "Import selected version" }).click();
    await expect.poll(() => notice(page)).toBe("Package imported");
    expect(await field(page, "Version").inputValue()).toBe("2.1.0");
    expect(JSON.parse(await field(page, "Manifest JSON").inputValue())).toEqual({
      files: [{ filename: "lumen-core.jar", url: "https://cdn.modrinth.com/data/x/lumen-core.jar", sha512: "ab", size: 10 }],
    });
    expect(await field(page, "Changelog").inputValue()).toBe("Hand-written notes");
    await writeFile(`${screens}partner-updates.png`, await page.screenshot({ fullPage: true }));

    await field(page, "Manifest JSON").fill("not json");
    await page.getByRole("button", { name: "Create new release" }).click();
    await expect.poll(() => notice(page)).toMatch(/^SyntaxError: /);
    expect(await standin.requests("POST", "/api/v1/wendrel/partner/servers/lumen/releases")).toHaveLength(0);
    await field(page, "Manifest JSON").fill("[]");
    await page.getByRole("button", { name: "Create new release" }).click();
    const [sent] = await eventually(() => standin.requests("POST", "/api/v1/wendrel/partner/servers/lumen/releases"), (list) => list.length === 1);
    expect(sent.body).toEqual({ source: "modrinth", version: "2.1.0", name: "Lumen Pack", changelog: "Hand-written notes", manifest: [] });
  });

  it("versions of a project no longer in the field are dropped, so an import never mixes two projects", async () => {
    const page = await portal("Partner Portal");
    await openLumen(page);
    await section(page, "Updates");
    const modrinth = "/api/v1/wendrel/partner/servers/lumen/modrinth";
    const held = await standin.override({ method: "POST", path: modrinth, times: 1, hold: true, passThrough: true });
    await field(page, "Modrinth project").fill("https://modrinth.com/modpack/old");
    await page.getByRole("button", { name: "Load versions" }).click();
    await eventually(() => standin.held(held), (count) => count === 1);
    // The field stays editable while the versions load.
    await field(page, "Modrinth project").fill("https://modrinth.com/modpack/new");
    await standin.release(held);
    await expect.poll(() => notice(page)).toBe("Versions loaded");
    await page.waitForTimeout(200);
    expect(await field(page, "Production version").count()).toBe(0);
    expect(await field(page, "Modrinth project").inputValue()).toBe("https://modrinth.com/modpack/new");
    // Loading again for the new text fills the list, and the import names that project.
    await page.getByRole("button", { name: "Load versions" }).click();
    await field(page, "Production version").selectOption("ver-a");
    await page.getByRole("button", { name: "Import selected version" }).click();
    await expect.poll(() => notice(page)).toBe("Package imported");
    expect((await standin.requests("POST", modrinth)).map((entry) => entry.body)).toEqual([
      { project: "https://modrinth.com/modpack/old" },
      { project: "https://modrinth.com/modpack/new" },
      { project: "https://modrinth.com/modpack/new", versionId: "ver-a" },
    ]);
  });

  it("each release button posts its own action", async () => {
    await standin.world({
      wendrel: {
        releases: {
          lumen: [
            { id: "rel-1", version: "1.0.0", name: "First", state: "archived", securityState: "approved", manifest: { files: [] } },
            { id: "rel-2", version: "1.1.0", name: "Second", state: "draft", securityState: "approved", manifest: { files: [] } },
            { id: "rel-3", version: "1.2.0", name: "Third", state: "testing", securityState: "blocked", manifest: { files: [] } },
          ],
        },
      },
    });
    const page = await portal("Partner Portal");
    await openLumen(page);
    await section(page, "Updates");
    const rows = page.locator(".wd-releases > .wd-portal-row:not(.wd-import)");
    await expect.poll(() => rows.count()).toBe(3);
    const presses = [
      { row: 0, button: "Roll back", id: "rel-1", action: "published" },
      { row: 0, button: "Archive", id: "rel-1", action: "archived" },
      { row: 1, button: "Testing", id: "rel-2", action: "testing" },
      { row: 1, button: "Publish", id: "rel-2", action: "published" },
      { row: 2, button: "Archive", id: "rel-3", action: "archived" },
    ];
    expect(await rows.nth(1).getByRole("button").allTextContents()).toEqual(["Testing", "Publish", "Archive"]);
    expect(await rows.nth(2).getByRole("button").allTextContents()).toEqual(["Archive"]);
    // The stand-in keeps the states as they are, so every row offers the same buttons after each reload.
    await standin.override({ method: "POST", pathPattern: "^/api/v1/wendrel/partner/servers/lumen/releases/rel-\\d$", body: { ok: true } });
    for (const [index, press] of presses.entries()) {
      await rows.nth(press.row).getByRole("button", { name: press.button, exact: true }).click();
      const posts = await eventually(
        () => standin.log().then((log) => log.filter((entry) => entry.method === "POST" && /\/releases\/rel-\d$/.test(entry.path))),
        (list) => list.length === index + 1,
      );
      expect(posts[index].path, press.button).toBe(`/api/v1/wendrel/partner/servers/lumen/releases/${press.id}`);
      expect(posts[index].body, press.button).toEqual({ action: press.action });
      await expect.poll(() => notice(page)).toBe("Saved");
      await expect.poll(() => rows.nth(press.row).getByRole("button", { name: press.button, exact: true }).isEnabled()).toBe(true);
    }
  });

  it("team: invites with the chosen role, shows Accepted and Pending, removes, and keeps the form", async () => {
    const page = await portal("Partner Portal");
    await openLumen(page);
    await section(page, "Team");
    const members = page.locator(".wd-team > div.wd-portal-row");
    await expect.poll(() => members.count()).toBe(1);
    expect(await members.nth(0).textContent()).toContain("Tobiáš · manager · Accepted");
    const teamPath = "/api/v1/wendrel/partner/servers/lumen/team";

    await field(page, "Minecraft username").fill("Kestrel");
    await field(page, "Role").selectOption("editor");
    await page.getByRole("button", { name: "Invite" }).click();
    await expect.poll(() => notice(page)).toBe("Invitation sent");
    await expect.poll(() => members.count()).toBe(2);
    expect(await members.nth(1).textContent()).toContain("Kestrel · editor · Pending");
    // The form keeps its values, so pressing again sends the same invitation again.
    expect(await field(page, "Minecraft username").inputValue()).toBe("Kestrel");
    expect(await field(page, "Role").inputValue()).toBe("editor");
    await page.getByRole("button", { name: "Invite" }).click();
    await expect.poll(() => members.count()).toBe(3);
    const invites = await standin.requests("POST", teamPath);
    expect(invites.map((entry) => entry.body)).toEqual([
      { username: "Kestrel", role: "editor" },
      { username: "Kestrel", role: "editor" },
    ]);
    expect(invites[0].contentType).toBe("application/json");

    await members.nth(0).getByRole("button", { name: "Remove" }).click();
    await expect.poll(() => members.count()).toBe(2);
    await expect.poll(() => notice(page)).toBe("Saved");
    const removes = await standin.requests("DELETE", `${teamPath}/mem-1`);
    expect(removes).toHaveLength(1);
    expect(await page.locator(".wd-team").textContent()).not.toContain("Tobiáš");

    // A refusal shows in the error line and leaves the form as typed.
    await standin.override({ method: "POST", path: teamPath, times: 1, status: 400, body: { error: "Unknown player." } });
    await field(page, "Minecraft username").fill("Nobody");
    await page.getByRole("button", { name: "Invite" }).click();
    await expect.poll(() => notice(page)).toBe("Error: Unknown player.");
    expect(await field(page, "Minecraft username").inputValue()).toBe("Nobody");
  });

  it("announcements: publishes title and message, and keeps the form's text", async () => {
    const page = await portal("Partner Portal");
    await openLumen(page);
    await section(page, "Announcements");
    const path = "/api/v1/wendrel/partner/servers/lumen/announcements";
    await field(page, "Title").fill("Season two");
    await field(page, "Message").fill("The new map opens on Friday.\nSee you there.");
    await page.getByRole("button", { name: "Publish", exact: true }).click();
    await expect.poll(() => notice(page)).toBe("Announcement published");
    expect(await field(page, "Title").inputValue()).toBe("Season two");
    expect(await field(page, "Message").inputValue()).toBe("The new map opens on Friday.\nSee you there.");
    await page.getByRole("button", { name: "Publish", exact: true }).click();
    const sent = await eventually(() => standin.requests("POST", path), (list) => list.length === 2);
    for (const entry of sent) expect(entry.body).toEqual({ title: "Season two", body: "The new map opens on Friday.\nSee you there." });
    await expect.poll(() => notice(page)).toBe("Announcement published");

    await standin.override({ method: "POST", path, times: 1, status: 400, body: { error: "A title and a message are required." } });
    await page.getByRole("button", { name: "Publish", exact: true }).click();
    await expect.poll(() => notice(page)).toBe("Error: A title and a message are required.");
    expect(await field(page, "Title").inputValue()).toBe("Season two");
  });

  it("uploads a cropped logo; Escape while uploading does nothing and the dialog closes after the upload", async () => {
    const page = await portal("Add server");
    const assetRequests: string[] = [];
    await page.route("https://assets.wendrel.test/**", (route) => {
      assetRequests.push(route.request().resourceType());
      return route.fulfill({ status: 200, contentType: "image/png", body: solidPng(300, 300, [120, 80, 200]) });
    });
    const logo = page.locator(".wd-image-field").first();
    await logo.locator('input[type="file"]').setInputFiles({ name: "logo.png", mimeType: "image/png", buffer: solidPng(300, 300, [120, 80, 200]) });
    const dialog = page.locator("dialog.wd-crop-dialog");
    await dialog.waitFor();
    expect(await dialog.locator(".wd-crop-header p").textContent()).toBe("Server logo · 512 × 512");
    await writeFile(`${screens}crop-dialog.png`, await page.screenshot());
    const hold = await standin.override({ method: "POST", path: "/api/v1/wendrel/partner/assets", hold: true, passThrough: true, times: 1 });
    await dialog.getByRole("button", { name: "Use crop" }).click();
    await eventually(() => standin.held(hold), (count) => count === 1);
    expect(await dialog.getByRole("button", { name: "Uploading image…" }).isDisabled(), "apply button while busy").toBe(true);
    await page.keyboard.press("Escape");
    await page.keyboard.press("Escape");
    expect(await dialog.evaluate((element: HTMLDialogElement) => element.open), "dialog after Escape").toBe(true);
    expect(await page.getByRole("button", { name: "Continue" }).isDisabled(), "form while uploading").toBe(true);
    await standin.release(hold);
    await dialog.waitFor({ state: "detached" });
    const [upload] = await standin.requests("POST", "/api/v1/wendrel/partner/assets");
    const body = upload.body as { kind: string; image: string };
    expect(body.kind).toBe("logo");
    expect(body.image.startsWith("data:image/png;base64,")).toBe(true);
    expect(pngSize(Buffer.from(body.image.split(",")[1], "base64"))).toEqual({ width: 300, height: 300 });
    await logo.getByText("Use an image URL").click();
    expect(await logo.getByLabel("Server logo URL").inputValue()).toMatch(/^https:\/\/assets\.wendrel\.test\/logo\/asset-\d+\.png$/);
    expect(await page.getByRole("button", { name: "Continue" }).isDisabled()).toBe(false);
    // "Adjust crop" on the uploaded value reopens the last crop at once, without fetching the picture.
    await logo.getByRole("button", { name: "Adjust crop" }).click();
    await dialog.waitFor();
    expect(assetRequests).toEqual(["image"]);
    await dialog.getByRole("button", { name: "Cancel" }).last().click();
    await dialog.waitFor({ state: "detached" });
  });

  it("Adjust crop of a typed address fetches the picture; a refused fetch asks for the original file", async () => {
    const page = await portal("Add server");
    await page.route("https://assets.wendrel.test/**", (route) =>
      // "gone.png" still shows as a picture, but fetching it again is refused.
      route.request().url().endsWith("/gone.png") && route.request().resourceType() === "fetch"
        ? route.fulfill({ status: 404, headers: { "Access-Control-Allow-Origin": "*" }, body: "" })
        : route.fulfill({ status: 200, contentType: "image/png", headers: { "Access-Control-Allow-Origin": "*" }, body: solidPng(1600, 640, [10, 20, 30]) }),
    );
    const card = page.locator(".wd-image-field").nth(1);
    await card.getByText("Use an image URL").click();
    await card.getByLabel("Card image URL").fill("https://assets.wendrel.test/artwork/kept.png");
    await card.getByRole("button", { name: "Adjust crop" }).click();
    const dialog = page.locator("dialog.wd-crop-dialog");
    await dialog.waitFor();
    expect(await dialog.locator(".wd-crop-header p").textContent()).toBe("Card image · 1600 × 640");
    await dialog.getByRole("button", { name: "Cancel" }).last().click();
    await dialog.waitFor({ state: "detached" });
    await card.getByLabel("Card image URL").fill("https://assets.wendrel.test/artwork/gone.png");
    await card.locator(".wd-image-preview img").evaluate((image: HTMLImageElement) => image.decode());
    await card.getByRole("button", { name: "Adjust crop" }).click();
    await expect.poll(() => card.locator(".wd-image-error").textContent()).toBe("Choose the original image file to adjust its crop.");
    expect(await dialog.count()).toBe(0);
  });

  it("an upload still running after 45 s fails with the time-out text and keeps the crop open", async () => {
    app = await signedInApp(suite.browser, {
      before: async ({ page }) => {
        await page.clock.install();
      },
    });
    const page = app.page;
    await page.getByRole("button", { name: "Add server" }).click();
    const logo = page.locator(".wd-image-field").first();
    await logo.locator('input[type="file"]').setInputFiles({ name: "logo.png", mimeType: "image/png", buffer: solidPng(64, 64, [1, 2, 3]) });
    const dialog = page.locator("dialog.wd-crop-dialog");
    await dialog.waitFor();
    const hold = await standin.override({ method: "POST", path: "/api/v1/wendrel/partner/assets", hold: true, times: 1 });
    await dialog.getByRole("button", { name: "Use crop" }).click();
    await eventually(() => standin.held(hold), (count) => count === 1);
    await page.clock.fastForward(45_000);
    await expect.poll(() => dialog.locator("[role=alert]").textContent()).toBe("Image upload timed out. Try again.");
    expect(await dialog.getByRole("button", { name: "Use crop" }).isDisabled()).toBe(false);
    await standin.release(hold);
  });

  it("a refused file type shows its text under the field; a typed http address is kept but not shown", async () => {
    const page = await portal("Add server");
    const card = page.locator(".wd-image-field").nth(1);
    await card.locator('input[type="file"]').setInputFiles({ name: "card.gif", mimeType: "", buffer: Buffer.from("GIF89a") });
    await expect.poll(() => card.locator(".wd-image-error").textContent()).toBe("Use a PNG, JPEG or WebP image");
    await card.getByText("Use an image URL").click();
    await card.getByLabel("Card image URL").fill("http://plain.example/card.png");
    expect(await card.locator(".wd-image-preview img").count()).toBe(0);
    expect(await card.getByRole("button", { name: "Adjust crop" }).count()).toBe(0);
    expect(await card.locator(".wd-image-error").count()).toBe(0);
  });

  it("at 780 px tall portal panels keep 20 px padding; the page scrolls without a scroll bar; the crop frame keeps 5:2", async () => {
    app = await signedInApp(suite.browser, { viewport: { width: 1280, height: 780 } });
    const page = app.page;
    await page.getByRole("button", { name: "Add server" }).click();
    await page.locator(".wd-registration").waitFor();
    expect(await page.locator(".wd-portal .panel").first().evaluate((element) => getComputedStyle(element).padding)).toBe("20px");
    const main = page.locator("main.wd-partner");
    expect(await main.evaluate((element) => [getComputedStyle(element).overflowX, getComputedStyle(element).scrollbarWidth])).toEqual(["hidden", "none"]);
    await page.setViewportSize({ width: 1280, height: 900 });
    const card = page.locator(".wd-image-field").nth(1);
    await card.locator('input[type="file"]').setInputFiles({ name: "card.png", mimeType: "image/png", buffer: solidPng(500, 200, [20, 160, 90]) });
    const frame = page.locator(".wd-crop-frame");
    await frame.waitFor();
    const box = await frame.evaluate((element) => element.getBoundingClientRect());
    expect(box.width / box.height).toBeCloseTo(2.5, 1);
    expect(box.width).toBeLessThanOrEqual(1012.5);
    // Escape when not uploading cancels the crop; the same file can be chosen again.
    await page.keyboard.press("Escape");
    await frame.waitFor({ state: "detached" });
    await card.locator('input[type="file"]').setInputFiles({ name: "card.png", mimeType: "image/png", buffer: solidPng(500, 200, [20, 160, 90]) });
    await frame.waitFor();
  });
});
