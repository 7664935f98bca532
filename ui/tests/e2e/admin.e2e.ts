// Platform administration in Chromium against the stand-in, signed in as the administrator.
import { writeFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { translate } from "../../src/i18n/translate";
import { TOKEN_B, eventually, signedInApp, type App } from "./support/harness";
import { browserSuite, screens } from "./support/suite";

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;

beforeEach(async () => {
  // The administrator's stored language is Czech; these tests read the English texts.
  await standin.world({ preferences: { "acc-2": { language: "en-GB" } } });
});

const partner = { kind: "vanilla", host: "h.example", port: 25565, official: false, verificationToken: "t" };

async function adminPage(language = "en-GB"): Promise<Page> {
  app = await signedInApp(suite.browser, {
    before: ({ native }) => {
      native.storedToken = TOKEN_B;
    },
  });
  const page = app.page;
  await page.locator(".wd-card").first().waitFor();
  await page.locator("button.account").click();
  await page.getByRole("button", { name: translate(language, "Platform Admin") }).click();
  await page.getByRole("heading", { name: "Wendrel Platform Admin" }).waitFor();
  return page;
}

const notice = (page: Page) => page.locator(".wd-portal > [role=status], .wd-portal > [role=alert]").textContent();

describe("platform administration", () => {
  it("shows owners, verification and reports as they stand, and sends the actions", async () => {
    await standin.world({
      wendrel: {
        partnerServers: [
          { ...partner, slug: "lumen", name: "Lumen Isles", state: "draft", verifiedAt: null, ownerId: "acc-1", ownerName: "Mira" },
          { ...partner, slug: "orphan", name: "Orphan", state: "published", verifiedAt: "2026-12-01T00:00:00Z", ownerId: null, ownerName: null },
        ],
        releases: { lumen: [{ id: "rel-9", version: "3.0.0", name: "x", state: "draft", securityState: "pending", manifest: null }] },
      },
    });
    const page = await adminPage();
    await page.locator(".wd-admin-server").first().waitFor();
    expect(await page.getByRole("button", { name: "Sign out" }).count()).toBe(1);
    const rows = page.locator(".wd-admin-server");
    expect(await rows.nth(0).locator(".wd-admin-name div").textContent()).toBe("lumen · draft · Pending · Mira");
    expect(await rows.nth(1).locator(".wd-admin-name div").textContent()).toBe("orphan · published · Verified · Unassigned");
    expect(await rows.nth(0).getByRole("button").allTextContents()).toEqual(["Suspend", "Archive", "Restore draft", "Feature", "Unfeature", "Assign"]);

    // A report that is not open has no button.
    const reports = page.locator("section", { has: page.getByRole("heading", { name: "Reports" }) }).locator(".wd-portal-row");
    expect(await reports.nth(0).getByRole("button", { name: "Resolve" }).count()).toBe(1);
    expect(await reports.nth(1).getByRole("button").count()).toBe(0);

    await page.locator("details summary").first().click();
    expect(await page.locator("details pre").first().textContent()).toBe("null");
    await page.evaluate(() => document.fonts.ready);
    await writeFile(`${screens}admin.png`, await page.screenshot());

    await rows.nth(1).getByRole("button", { name: "Assign" }).click();
    await expect.poll(() => notice(page)).toBe("Error: No player with that username.");
    const [untouched] = await standin.requests("POST", "/api/v1/wendrel/admin/servers/orphan");
    expect(untouched.body).toEqual({ action: "owner" });
    await rows.nth(1).getByLabel("Owner username").fill("Mira");
    await rows.nth(1).getByRole("button", { name: "Assign" }).click();
    await expect.poll(() => rows.nth(1).locator(".wd-admin-name div").textContent()).toBe("orphan · published · Verified · Mira");
    expect(await rows.nth(1).getByLabel("Owner username").inputValue()).toBe("Mira");

    await page.getByRole("button", { name: "Approve" }).click();
    await expect.poll(() => page.locator("details summary").first().textContent()).toBe("lumen · 3.0.0 · approved");
    const [decision] = await standin.requests("POST", "/api/v1/wendrel/admin/releases/rel-9");
    expect(decision.body).toEqual({ state: "approved" });
    await reports.nth(0).getByRole("button", { name: "Resolve" }).click();
    await eventually(() => standin.requests("POST", "/api/v1/wendrel/admin/reports/rep-1"), (list) => list.length === 1);
    expect((await standin.requests("POST", "/api/v1/wendrel/admin/reports/rep-1"))[0].body).toEqual({});
    await expect.poll(() => page.locator("section", { has: page.getByRole("heading", { name: "Audit history" }) }).locator("div").count()).toBe(4);
  });

  it("an answer with empty lists still shows the four list headings; a refusal shows in the error line", async () => {
    await standin.world({ wendrel: { partnerServers: [], releases: {}, reports: [], audit: [] } });
    const page = await adminPage();
    await page.getByRole("heading", { name: "Server registry" }).waitFor();
    for (const heading of ["Release review", "Reports", "Audit history"]) {
      expect(await page.getByRole("heading", { name: heading }).count(), heading).toBe(1);
    }
    await standin.override({ method: "GET", path: "/api/v1/wendrel/admin", times: 1, status: 403, body: { error: "Administrator access required." } });
    await page.getByRole("button", { name: "Refresh" }).click();
    await expect.poll(() => notice(page)).toBe("Error: Administrator access required.");
    // The panels keep the last data.
    expect(await page.getByRole("heading", { name: "Server registry" }).count()).toBe(1);
  });

  it("in Czech only Refresh and Sign out are looked up; the rest and the audit times read as they stand", async () => {
    await standin.world({
      preferences: { "acc-2": { language: "cs-CZ" } },
      wendrel: {
        partnerServers: [
          { ...partner, slug: "lumen", name: "Lumen Isles", state: "draft", verifiedAt: null, ownerId: "acc-1", ownerName: "Mira" },
          { ...partner, slug: "orphan", name: "Orphan", state: "published", verifiedAt: "2026-12-01T00:00:00Z", ownerId: null, ownerName: null },
        ],
      },
    });
    const page = await adminPage("cs-CZ");
    await page.locator(".wd-admin-server").first().waitFor();
    const header = page.locator(".wd-portal-header");
    expect(await header.getByRole("button").allTextContents()).toEqual(["Back", translate("cs-CZ", "Refresh"), translate("cs-CZ", "Sign out")]);
    expect(await header.locator("h1").textContent()).toBe("Wendrel Platform Admin");
    expect(await page.locator(".wd-admin-totals small").allTextContents()).toEqual(["Servers ", "Owners ", "Votes "]);
    expect(await page.locator(".wd-portal h3").allTextContents()).toEqual(["Server registry", "Release review", "Reports", "Audit history"]);

    const rows = page.locator(".wd-admin-server");
    expect(await rows.first().getByRole("button").allTextContents()).toEqual(["Suspend", "Archive", "Restore draft", "Feature", "Unfeature", "Assign"]);
    expect(await rows.first().locator("input").getAttribute("placeholder")).toBe("Owner username");
    const states = (await rows.locator(".wd-admin-name div").allTextContents()).join("\n");
    for (const text of ["Verified", "Pending", "Unassigned"]) expect(states, text).toContain(` · ${text}`);
    await page.locator("details summary").first().click();
    expect(await page.locator("details").first().getByRole("button").allTextContents()).toEqual(["Approve", "Block"]);
    const reports = page.locator("section", { has: page.getByRole("heading", { name: "Reports" }) });
    expect(await reports.getByRole("button").allTextContents()).toContain("Resolve");

    // The seeded audit entry, in the web view's own format rather than the Czech one.
    const audit = page.locator("section", { has: page.getByRole("heading", { name: "Audit history" }) }).locator(":scope > div").first();
    const seeded = "2026-12-20T08:00:00Z";
    const [local, czech] = await page.evaluate((time) => [new Date(time).toLocaleString(), new Date(time).toLocaleString("cs-CZ")], seeded);
    expect(local).not.toBe(czech);
    expect(await audit.textContent()).toBe(`${local} · feature · emberfall`);

    await header.getByRole("button", { name: translate("cs-CZ", "Refresh") }).click();
    await expect.poll(() => notice(page)).toBe("Refreshed");
    await rows.first().getByRole("button", { name: "Feature", exact: true }).click();
    await expect.poll(() => notice(page)).toBe("Saved");
  });
});
