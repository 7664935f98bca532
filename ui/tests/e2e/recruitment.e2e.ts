// The recruitment page against the stand-in Core API.
import { writeFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { translate } from "../../src/i18n/translate";
import { signedInApp, type App } from "./support/harness";
import { browserSuite, screens } from "./support/suite";

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;
const PATH = "/api/v1/workflow/recruitment";

async function openRecruitment(language?: string): Promise<Page> {
  if (language) await standin.world({ preferences: { "acc-1": { language } } });
  app = await signedInApp(suite.browser);
  await app.page.locator(".community-bar .subnav").nth(2).click();
  await app.page.locator(".rec-root").waitFor();
  return app.page;
}

const list = (page: Page) => page.locator(".rec-layout > aside button");
const detail = (page: Page) => page.locator(".rec-layout > article");
const posts = async () => (await standin.requests("POST", PATH)).map((entry) => entry.body);

describe("recruitment", () => {
  it("lists only open positions; choices are trimmed lines; Yes is sent as Ano in Japanese", async () => {
    const page = await openRecruitment("ja-JP");
    await expect.poll(() => list(page).count()).toBe(2);
    expect(await page.locator(".rec-layout > aside").textContent()).not.toContain("Developer");
    await list(page).first().click();
    const selects = detail(page).locator("select");
    expect(await selects.nth(0).locator("option").allTextContents()).toEqual([translate("ja-JP", "Choose an option"), "Europe/Prague", "Europe/London", "Asia/Tokyo"]);
    await detail(page).locator("input[type=text]").fill(" Mira ");
    await detail(page).locator("input[type=number]").fill("19");
    await selects.nth(0).selectOption("Asia/Tokyo");
    await selects.nth(1).selectOption({ index: 1 });
    expect(await selects.nth(1).locator("option:checked").textContent()).toBe(translate("ja-JP", "Yes"));
    await detail(page).locator("button").click();
    // The position's own heading also reads "Helper", so the switch is seen by the new application's id.
    await expect.poll(() => detail(page).locator("small").first().textContent()).toBe("app-10");
    expect(await posts()).toEqual([
      { action: "submit", position: "pos-helper", answers: { "q-name": " Mira ", "q-age": "19", "q-time": "Asia/Tokyo", "q-before": "Ano" } },
    ]);
    // The new application is selected on the applications tab, with the new count.
    await expect.poll(() => page.locator(".rec-root nav button").nth(1).textContent()).toContain("(2)");
    await page.locator(".rec-layout > article h3", { hasText: "Helper" }).waitFor();
    await writeFile(`${screens}recruitment.png`, await page.screenshot());
  });

  it("submitting without touching a question sends empty answers; an empty answer shows a dash", async () => {
    const page = await openRecruitment();
    await list(page).nth(1).click();
    await detail(page).getByRole("button", { name: "Submit application" }).click();
    await detail(page).locator("h3", { hasText: "Builder · Submitted" }).waitFor();
    expect(await posts()).toEqual([{ action: "submit", position: "pos-builder", answers: {} }]);
    await page.getByRole("button", { name: "My applications (2)" }).waitFor();

    await list(page).nth(1).click();
    await detail(page).locator(".rec-question p", { hasText: "—" }).waitFor();
  });

  it("a position that closes while selected keeps its form but sends nothing", async () => {
    const page = await openRecruitment();
    await list(page).nth(1).click();
    await detail(page).locator("h3", { hasText: "Builder" }).waitFor();
    await standin.world({
      community: {
        recruitment: {
          positions: [{ id: "pos-builder", title: "Builder", description: "Closed now.", open: false, questions: [] }],
        },
      },
    });
    await expect.poll(() => list(page).count(), { timeout: 7_000 }).toBe(0);
    await detail(page).locator("p", { hasText: "Closed now." }).waitFor();
    await detail(page).getByRole("button", { name: "Submit application" }).click();
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(await posts()).toEqual([]);
  });

  it("a failed load shows API 500 and stays through later loads until a message is sent; blank messages cannot be sent", async () => {
    await standin.override({ method: "GET", path: PATH, status: 500, body: {}, times: 1 });
    const page = await openRecruitment();
    const alert = page.locator(".rec-root [role=alert]");
    await alert.waitFor();
    expect(await alert.textContent()).toBe("Error: API 500");
    await page.getByRole("button", { name: "My applications (1)" }).waitFor({ timeout: 7_000 });
    expect(await alert.count()).toBe(1);

    await page.getByRole("button", { name: "My applications (1)" }).click();
    await list(page).first().click();
    const send = detail(page).getByRole("button", { name: "Send" });
    await detail(page).locator("textarea").fill("   ");
    expect(await send.isDisabled()).toBe(true);
    await detail(page).locator("textarea").fill("  Any news?  ");
    await send.click();
    await expect.poll(() => alert.count()).toBe(0);
    expect(await posts()).toEqual([{ action: "message", id: "app-3", text: "Any news?" }]);
    await detail(page).locator(".rec-question p", { hasText: "Any news?" }).waitFor();
    expect(await detail(page).locator("textarea").inputValue()).toBe("");
  });
});
