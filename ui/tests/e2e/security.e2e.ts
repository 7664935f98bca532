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
// With `clock`, the page's clock is installed before load and paused once the page runs.
async function openSecurity(language?: string, clock = false): Promise<Page> {
  if (language) await standin.world({ preferences: { "acc-1": { language } } });
  app = await signedInApp(suite.browser, clock ? { before: ({ page }) => page.clock.install({ time: Date.now() }) } : {});
  if (clock) await app.page.clock.pauseAt((await app.page.evaluate(() => Date.now())) + 1_000);
  await app.page.locator(".header-actions .icon-button").click();
  if (clock) await stepUntil(app.page, () => app!.page.locator(".security-module").isVisible());
  await app.page.locator(".security-module").waitFor();
  return app.page;
}

// While the clock is paused, zero-delay timers (the module loader, the query layer's updates) run only
// when it moves: move it in small steps, letting real time pass too, until `ready` holds. The steps
// stay far below the 10 s refresh period.
async function stepUntil(page: Page, ready: () => Promise<boolean>, limitMs = 2_000): Promise<void> {
  for (let moved = 0; !(await ready()); moved += 20) {
    if (moved >= limitMs) throw new Error(`condition not met within ${limitMs} ms of page time`);
    await page.clock.runFor(20);
    await page.waitForTimeout(20);
  }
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

  it("a refresh that hangs reaches its time-out: the next tick waits for it, and the failure shows", async () => {
    const page = await openSecurity(undefined, true);
    const cards = module(page).locator("article");
    const alert = module(page).getByRole("alert");
    await stepUntil(page, async () => (await cards.count()) === 2);
    const hold = await standin.override({ method: "GET", path: "/api/v1/auth/sessions", hold: true });
    await page.clock.runFor(10_000);
    await eventually(() => standin.held(hold), (count) => count === 1);
    // The time-out of the held refresh comes due just after the next tick.
    await page.clock.runFor(10_000);
    await stepUntil(page, async () => (await alert.allTextContents()).includes("TimeoutError: The operation timed out."));
    expect(await module(page).getByText("Unavailable", { exact: true }).count()).toBe(2);
    // The skipped tick sent nothing: one held request, not two.
    expect(await standin.held(hold)).toBe(1);
    expect(await standin.requests("GET", "/api/v1/auth/sessions")).toHaveLength(2);
    await standin.clearOverrides();
    await standin.release(hold);
    // The next tick after the failure refreshes again and clears the message.
    await page.clock.runFor(10_000);
    await stepUntil(page, async () => (await cards.count()) === 2 && (await alert.count()) === 0);
  });

  it("numeric ids: the current session is never offered for revocation, nor counted as another", async () => {
    const cases = [
      { name: "current and another", sessions: [session(1), session(2)], currentSession: 1, others: true },
      { name: "current alone", sessions: [session(1)], currentSession: 1, others: false },
      { name: "text current, numeric list", sessions: [session(7)], currentSession: "7", others: false },
    ];
    for (const { name, sessions, currentSession, others } of cases) {
      await standin.clearOverrides();
      await standin.override({ method: "GET", path: "/api/v1/auth/sessions", body: { sessions, currentSession } });
      const page = await openSecurity();
      const cards = module(page).locator("article");
      await expect.poll(() => cards.count(), { message: name }).toBe(sessions.length);
      await cards.nth(0).getByText("Current", { exact: false }).waitFor();
      expect(await cards.nth(0).getByRole("button").count(), name).toBe(0);
      if (others) {
        expect(await cards.nth(1).textContent(), name).toContain("Active");
        expect(await cards.nth(1).getByRole("button", { name: "Revoke" }).count(), name).toBe(1);
      }
      expect(await revokeOthers(page).isDisabled(), name).toBe(!others);
      await app!.close();
      app = null;
    }
  });

  it("a listed session whose id is the reserved word gets no Revoke button and never sends the reserved path", async () => {
    await standin.override({
      method: "GET",
      path: "/api/v1/auth/sessions",
      body: { sessions: [session("s-1"), { ...session("others"), device_name: "Odd device" }], currentSession: "s-1" },
    });
    const page = await openSecurity();
    const odd = module(page).locator("article").filter({ hasText: "Odd device" });
    await odd.waitFor();
    expect(await odd.textContent()).toContain("Active");
    expect(await odd.getByRole("button").count()).toBe(0);
    // It is another session: "Revoke other sessions" ends it, after the confirmation.
    expect(await revokeOthers(page).isEnabled()).toBe(true);
    expect(await standin.requests("DELETE", "/api/v1/auth/sessions/others")).toEqual([]);
  });

  it("a session DELETE answered 200 with an empty body counts as success and refreshes at once", async () => {
    await standin.override({ method: "DELETE", path: "/api/v1/auth/sessions/s-2", status: 200, empty: true });
    // The clock stands still but for small steps, so the only refresh after the DELETE is the one it triggers.
    const page = await openSecurity(undefined, true);
    const cards = module(page).locator("article");
    await stepUntil(page, async () => (await cards.count()) === 2);
    const before = (await standin.requests("GET", "/api/v1/auth/sessions")).length;
    await cards.nth(1).getByRole("button", { name: "Revoke" }).click();
    await stepUntil(page, async () => (await standin.requests("DELETE", "/api/v1/auth/sessions/s-2")).length === 1);
    await stepUntil(page, async () => (await standin.requests("GET", "/api/v1/auth/sessions")).length === before + 1);
    await stepUntil(page, () => revokeOthers(page).isEnabled());
    expect(await module(page).getByRole("alert").count()).toBe(0);
  });
});

function session(id: string | number) {
  return { id, device_name: `Device ${id}`, created_at: "2026-12-20T08:30:00Z" };
}
