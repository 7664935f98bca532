// Tickets (with punishment appeals) and player reports against the stand-in Core API.
import { writeFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { eventually, signedInApp, type App, type LogEntry } from "./support/harness";
import { browserSuite, screens } from "./support/suite";

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;
const TICKETS = "/api/v1/cases/tickets";
const REPORTS = "/api/v1/cases/reports";
const MIB = 1_048_576;

async function openPage(name: "Tickets" | "Reports"): Promise<Page> {
  app = await signedInApp(suite.browser);
  await app.page.locator(".community-bar .subnav", { hasText: name }).click();
  await app.page.locator(name === "Tickets" ? ".tk-root" : ".rp-root").waitFor();
  return app.page;
}

const file = (name: string, mimeType: string, size: number) => ({ name, mimeType, buffer: Buffer.alloc(size, 7) });
const bodies = async (path: string) => (await standin.requests("POST", path)).map((entry: LogEntry) => entry.body as Record<string, unknown>);

describe("tickets", () => {
  it("shows the conversation without internal notes, replies with an attachment of exactly 1 MiB, refuses one byte more", async () => {
    const page = await openPage("Tickets");
    await page.locator(".tk-item", { hasText: "T-1001" }).click();
    const detail = page.locator(".tk-detail");
    await detail.locator("h3", { hasText: "Launcher does not start" }).waitFor();
    expect(await detail.locator("small").first().textContent()).toBe("T-1001 · Waiting for player");
    expect(await detail.locator(".tk-messages article").count()).toBe(2);
    expect(await detail.textContent()).not.toContain("GPU driver");
    expect(await detail.locator(".tk-messages p").first().innerText()).toBe("The launcher closes right after start.\nWindows 11.");

    const chooser = detail.locator("input[type=file]");
    await chooser.setInputFiles(file("big.png", "image/png", MIB + 1));
    await page.locator(".tk-root [role=alert]", { hasText: "Maximum 1 MB" }).waitFor();
    // The ticket page takes any type the chooser lets through.
    await chooser.setInputFiles(file("game.log", "text/plain", MIB));
    await detail.getByRole("button", { name: "game.log ×" }).waitFor();
    const send = detail.getByRole("button", { name: "Send", exact: true });
    expect(await send.isDisabled()).toBe(true);
    await detail.getByPlaceholder("Write a message…").fill("Here is the log.");
    await send.click();
    await detail.locator(".tk-messages a", { hasText: "game.log" }).waitFor();
    const [reply] = await bodies(TICKETS);
    expect(reply).toMatchObject({ action: "reply", id: "T-1001", text: "Here is the log.", internal: false, filename: "game.log" });
    expect(String(reply.attachment)).toMatch(/^data:text\/plain;base64,/);
    // A successful action clears the earlier error.
    expect(await page.locator(".tk-root [role=alert]").count()).toBe(0);
    expect(await detail.getByPlaceholder("Write a message…").inputValue()).toBe("");
    await writeFile(`${screens}tickets.png`, await page.screenshot());
  });

  it("a closed ticket has no composer; search matches the player; a failed load keeps the list", async () => {
    const page = await openPage("Tickets");
    await page.locator(".tk-item", { hasText: "T-0990" }).click();
    await page.locator(".tk-detail h3", { hasText: "Lost items after a crash" }).waitFor();
    expect(await page.locator(".tk-detail textarea").count()).toBe(0);

    await page.getByPlaceholder("Search tickets").fill("MIRA");
    expect(await page.locator(".tk-item").count()).toBe(2);
    await page.getByPlaceholder("Search tickets").fill("");
    await page.locator(".tk-list select").selectOption("CLOSED");
    expect(await page.locator(".tk-item").count()).toBe(1);
    expect(await page.getByText("No tickets yet").count()).toBe(0);

    await standin.override({ method: "GET", path: TICKETS, status: 500, body: {} });
    await page.locator(".tk-root [role=alert]", { hasText: "Error: API HTTP 500" }).waitFor({ timeout: 7_000 });
    expect(await page.locator(".tk-item").count()).toBe(1);
  });

  it("an appeal of punishment 42 opens the form ready for a message; clearing the id disables Send", async () => {
    await standin.world({
      players: { "acc-1": { ban: { punishmentId: 42, reason: "Griefing", duration: "7 days", expiresAt: null } } },
      preferences: { "acc-1": { language: "cs-CZ" } },
    });
    app = await signedInApp(suite.browser);
    const { page } = app;
    await page.locator(".punishment-screen button").click();
    const detail = page.locator(".tk-detail");
    await detail.locator("h3").waitFor();
    const subject = detail.locator("input").first();
    expect(await subject.inputValue()).toBe("Odvolání proti trestu 42");
    expect(await detail.locator("select").inputValue()).toBe("Punishment appeal");
    const punishment = detail.locator("input").nth(1);
    expect(await punishment.inputValue()).toBe("42");
    const send = detail.locator(".tk-controls button").last();
    expect(await send.isDisabled()).toBe(true);
    await detail.locator("textarea").fill("I was not there.");
    expect(await send.isEnabled()).toBe(true);
    await punishment.fill("  ");
    expect(await send.isDisabled()).toBe(true);
    await punishment.fill("42");
    await send.click();
    await detail.locator(".tk-messages p", { hasText: "I was not there." }).waitFor();
    const [created] = await bodies(TICKETS);
    expect(created).toEqual({
      action: "create",
      subject: "Odvolání proti trestu 42",
      category: "Punishment appeal",
      punishment: "42",
      text: "I was not there.",
    });
    // The new ticket is chosen and on top of the list.
    expect(await page.locator(".tk-item").first().getAttribute("class")).toContain("chosen");
  });
});

describe("reports", () => {
  it("refuses other types and oversize screenshots, submits a report with a 1 MiB PNG, and shows the outcome of an old one", async () => {
    const page = await openPage("Reports");
    await page.locator(".rp-item", { hasText: "R-501" }).click();
    const detail = page.locator(".rp-detail");
    await detail.locator("h3", { hasText: "Griefer42 · Griefing" }).waitFor();
    await detail.locator("h4", { hasText: "POLTARU Moderation" }).waitFor();
    expect(await detail.getByText("The player was banned for 7 days.").count()).toBe(1);

    await page.getByRole("button", { name: "Report a player" }).click();
    const target = detail.getByPlaceholder("Reported player");
    await target.fill("x".repeat(70));
    expect((await target.inputValue()).length).toBe(64);
    const description = detail.getByPlaceholder("Describe incident");
    await description.fill("d".repeat(4_100));
    expect((await description.inputValue()).length).toBe(4_000);
    await target.fill("Speedy");
    await description.fill("Flying over the spawn.");

    const chooser = detail.locator("input[type=file]");
    await chooser.setInputFiles(file("shot.gif", "image/gif", 10));
    await page.locator(".rp-root [role=alert]", { hasText: "Invalid image / max 1 MB" }).waitFor();
    await chooser.setInputFiles(file("shot.png", "image/png", MIB + 1));
    await page.locator(".rp-root [role=alert]", { hasText: "Invalid image / max 1 MB" }).waitFor();
    await chooser.setInputFiles(file("shot.png", "image/png", MIB));
    await detail.locator("img.rp-image[alt=Evidence]").waitFor();
    // A screenshot read well clears the error.
    expect(await page.locator(".rp-root [role=alert]").count()).toBe(0);
    await detail.locator("select").selectOption("Harassment");
    await detail.getByRole("button", { name: "Submit report" }).click();
    await detail.locator("h3", { hasText: "Speedy · Harassment" }).waitFor();
    const [created] = await bodies(REPORTS);
    expect(created).toMatchObject({ action: "create", target: "Speedy", category: "Harassment", text: "Flying over the spawn." });
    expect(String(created.attachment)).toMatch(/^data:image\/png;base64,/);
    await eventually(() => page.locator(".rp-item").count(), (count) => count === 2);
    // Search matches the category code.
    await page.getByPlaceholder("Search reports").fill("harass");
    expect(await page.locator(".rp-item").count()).toBe(1);
    await writeFile(`${screens}reports.png`, await page.screenshot());
  });

  it("Submit report stays disabled until a target and a description are typed", async () => {
    const page = await openPage("Reports");
    await page.getByRole("button", { name: "Report a player" }).click();
    const submit = page.getByRole("button", { name: "Submit report" });
    expect(await submit.isDisabled()).toBe(true);
    await page.getByPlaceholder("Reported player").fill("  ");
    await page.getByPlaceholder("Describe incident").fill("something");
    expect(await submit.isDisabled()).toBe(true);
    await page.getByPlaceholder("Reported player").fill("Someone");
    expect(await submit.isEnabled()).toBe(true);
  });

  it("the tickets list column stays between 180 px and 30 %, and a chosen entry keeps its border without hover", async () => {
    const page = await openPage("Tickets");
    const column = async () => (await page.locator(".tk-list").boundingBox())!.width;
    const layout = async () => (await page.locator(".tk-layout").boundingBox())!.width;
    expect(Math.abs((await column()) - (await layout()) * 0.3)).toBeLessThan(1.5);
    await page.setViewportSize({ width: 600, height: 900 });
    expect(Math.round(await column())).toBe(180);
    await page.locator(".tk-item").first().click();
    await page.mouse.move(0, 0);
    // Buttons fade their border colour in, so wait for the transition to end.
    await expect
      .poll(() => page.locator(".tk-item.chosen").evaluate((element) => getComputedStyle(element).borderTopColor))
      .toBe("rgb(153, 135, 212)");
  });
});
