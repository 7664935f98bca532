// The account security page inside the Settings page, against the stand-in Core API.
import { writeFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { TOKEN_A, eventually, signedInApp, type App } from "./support/harness";
import { browserSuite, screens } from "./support/suite";

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;

// The stored preferences decide the interface language once they are read.
async function openSecurity(language?: string): Promise<Page> {
  if (language) await standin.world({ preferences: { "acc-1": { language } } });
  app = await signedInApp(suite.browser);
  await app.page.locator(".header-actions .icon-button").click();
  await app.page.locator(".security-module").waitFor();
  return app.page;
}

const module = (page: Page) => page.locator(".security-module");
const revokeOthers = (page: Page) => module(page).getByRole("button", { name: "Revoke other sessions" });

describe("account security", () => {
  it("lists the sessions with the current one marked, and revokes another one with an immediate refresh", async () => {
    const page = await openSecurity();
    const cards = module(page).locator("article");
    await expect.poll(() => cards.count()).toBe(2);
    await module(page).getByText("Wendrel Vesk · Laptop").waitFor();
    expect(await cards.nth(0).textContent()).toContain("Current");
    expect(await cards.nth(0).getByRole("button").count()).toBe(0);
    expect(await cards.nth(1).textContent()).toContain("Active");
    await module(page).getByText("login").first().waitFor();

    await standin.override({ method: "DELETE", path: "/api/v1/auth/sessions/s-2", passThrough: true, delayMs: 300 });
    await cards.nth(1).getByRole("button", { name: "Revoke" }).click();
    // Busy while the revocation runs.
    await expect.poll(() => revokeOthers(page).isDisabled()).toBe(true);
    await expect.poll(() => cards.count()).toBe(1);
    const deletes = await standin.requests("DELETE", "/api/v1/auth/sessions/s-2");
    expect(deletes).toHaveLength(1);
    expect(deletes[0].authorization).toBe(`Bearer ${TOKEN_A}`);
    // Only the current session is left: nothing else to revoke.
    expect(await revokeOthers(page).isDisabled()).toBe(true);
    await writeFile(`${screens}security.png`, await page.screenshot());
  });

  it("declining the confirmation sends nothing; confirming revokes the others", async () => {
    const page = await openSecurity();
    await expect.poll(() => revokeOthers(page).isEnabled()).toBe(true);
    const dialogs: string[] = [];
    let accept = false;
    page.on("dialog", (dialog) => {
      dialogs.push(dialog.message());
      void (accept ? dialog.accept() : dialog.dismiss());
    });
    await revokeOthers(page).click();
    await expect.poll(() => dialogs.length).toBe(1);
    expect(dialogs[0]).toBe("Revoke other sessions in this application?");
    expect(await standin.requests("DELETE", "/api/v1/auth/sessions/others")).toEqual([]);
    accept = true;
    await revokeOthers(page).click();
    await eventually(() => standin.requests("DELETE", "/api/v1/auth/sessions/others"), (list) => list.length === 1);
    await expect.poll(() => module(page).locator("article").count()).toBe(1);
  });

  it("a failed history empties both lists into Unavailable with the failure's text", async () => {
    await standin.override({ method: "GET", path: "/api/v1/auth/audit", status: 503, body: { error: "down" } });
    const page = await openSecurity();
    await module(page).getByRole("alert").getByText("Error: HTTP 503").waitFor();
    expect(await module(page).getByText("Unavailable", { exact: true }).count()).toBe(2);
    expect(await module(page).locator("article").count()).toBe(0);
    expect(await revokeOthers(page).isDisabled()).toBe(true);
  });

  it("an empty history reads No events and an empty session list leaves the revoke button disabled", async () => {
    await standin.world({ audit: { "acc-1": [] } });
    await standin.override({ method: "GET", path: "/api/v1/auth/sessions", body: { sessions: [], currentSession: "" } });
    const page = await openSecurity();
    await module(page).getByText("No events").waitFor();
    expect(await module(page).locator("article").count()).toBe(0);
    expect(await revokeOthers(page).isDisabled()).toBe(true);
  });

  it("writes times in the form of the interface language", async () => {
    const at = "2026-12-20T08:30:00Z";
    const english = await openSecurity("en-GB");
    const expectedEnglish = await english.evaluate((value) => new Date(value).toLocaleString("en-GB"), at);
    await module(english).getByText(`${expectedEnglish} · Current`).waitFor();
    await app!.close();
    app = null;
    const japanese = await openSecurity("ja-JP");
    const expectedJapanese = await japanese.evaluate((value) => new Date(value).toLocaleString("ja-JP"), at);
    expect(expectedJapanese).not.toBe(expectedEnglish);
    await module(japanese).getByText(expectedJapanese, { exact: false }).first().waitFor();
  });
});
