// The news module on the home page and the Updates page against the stand-in Core API.
import { writeFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { eventually, signedInApp, type App } from "./support/harness";
import { browserSuite, screens } from "./support/suite";

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;

const base = {
  body: "",
  kind: "News",
  status: "Published",
  featured: false,
  hasImage: false,
  updatedAt: null,
};

async function openUpdates(): Promise<Page> {
  app = await signedInApp(suite.browser);
  await app.page.locator(".main-nav .nav", { hasText: "Updates" }).click();
  await app.page.locator(".news-module").waitFor();
  return app.page;
}

const cards = (page: Page) => page.locator(".news-module .news-card");

describe("news", () => {
  it("the home page shows the latest article with its picture and a cut body", async () => {
    await standin.world({
      community: {
        news: [
          { ...base, id: "old", title: "Old", publishedAt: "2026-01-01T00:00:00Z" },
          { ...base, id: "new", title: "Newest", kind: "Changelog", body: "y".repeat(161), publishedAt: "2026-12-20T10:00:00Z", hasImage: true },
          { ...base, id: "none", title: "No date" },
        ],
      },
    });
    app = await signedInApp(suite.browser);
    const card = app.page.locator(".news-compact .news-card");
    await card.locator("h2", { hasText: "Newest" }).waitFor();
    expect(await card.locator("p").textContent()).toBe(`${"y".repeat(160)}…`);
    expect(await card.locator("small").first().textContent()).toMatch(/^Changelog · \S+/);
    await card.locator("img.news-image").waitFor();
    expect(await card.locator("img.news-image").getAttribute("alt")).toBe("Newest");
    const box = await card.locator("img.news-image").boundingBox();
    expect(box?.height ?? 0).toBeLessThanOrEqual(140);
    const images = await standin.requests("GET", "/api/v1/news/new/image");
    expect(images).toHaveLength(1);
    // Polls that bring the same article do not fetch the picture again.
    await new Promise((resolve) => setTimeout(resolve, 5_500));
    expect(await standin.requests("GET", "/api/v1/news/new/image")).toHaveLength(1);
  });

  it("an article without a publication date ends its small line after the separator", async () => {
    await standin.world({ community: { news: [{ ...base, id: "only", title: "Undated", kind: "Poll" }] } });
    app = await signedInApp(suite.browser);
    const small = app.page.locator(".news-compact .news-card small");
    await expect.poll(() => small.textContent()).toBe("Poll · ");
  });

  it("filters by kind and text, shows scheduled dates, and expands one card at a time", async () => {
    const page = await openUpdates();
    await expect.poll(() => cards(page).count()).toBe(3);
    expect(await cards(page).nth(0).locator("small").textContent()).toMatch(/^Changelog · ★ · /);
    // The scheduled article shows its planned date (28 December), not its publication (15 December).
    expect(await cards(page).nth(1).locator("small").textContent()).toContain("28/12/2026");

    await page.locator(".news-tools select").selectOption("Announcement");
    await expect.poll(() => cards(page).count()).toBe(1);
    await page.locator(".news-tools select").selectOption("All");
    await page.getByPlaceholder("Search news").fill("SNOWBALL");
    await expect.poll(() => cards(page).count()).toBe(1);
    // The kind is not searched.
    await page.getByPlaceholder("Search news").fill("changelog");
    await expect.poll(() => cards(page).count()).toBe(1);
    expect(await cards(page).first().locator("h2").textContent()).toBe("Cindral 1.0.4 is out");
    await page.getByPlaceholder("Search news").fill("");

    await cards(page).nth(0).getByRole("button", { name: "Read more" }).click();
    await cards(page).nth(0).locator("img.news-image").waitFor();
    await cards(page).nth(2).getByRole("button", { name: "Read more" }).click();
    expect(await cards(page).nth(0).getByRole("button").textContent()).toBe("Read more");
    expect(await cards(page).nth(2).getByRole("button").textContent()).toBe("Close");
    await writeFile(`${screens}news.png`, await page.screenshot());
  });

  it("a failed poll empties the list with the error; a later success refills it and the alert stays until refresh", async () => {
    const page = await openUpdates();
    await expect.poll(() => cards(page).count()).toBe(3);
    await standin.override({ method: "GET", path: "/api/v1/news", status: 503, body: { error: "News are resting" }, times: 1 });
    const alert = page.locator(".news-module [role=alert]");
    await alert.waitFor({ timeout: 7_000 });
    expect(await alert.textContent()).toBe("Error: News are resting OK / Refresh");
    expect(await cards(page).count()).toBe(0);
    await page.getByText("No updates published yet.").waitFor();
    await expect.poll(() => cards(page).count(), { timeout: 7_000 }).toBe(3);
    expect(await alert.count()).toBe(1);
    await page.getByRole("button", { name: "OK / Refresh" }).click();
    await expect.poll(() => alert.count()).toBe(0);
  });

  it("a failure without an error text shows the status, and a picture that fails says so", async () => {
    await standin.override({ method: "GET", path: "/api/v1/news/n-1/image", status: 500, body: {} });
    const page = await openUpdates();
    await expect.poll(() => cards(page).count()).toBe(3);
    await cards(page).nth(0).getByRole("button", { name: "Read more" }).click();
    await cards(page).nth(0).getByText("Image unavailable").waitFor();
    await standin.override({ method: "GET", path: "/api/v1/news", status: 500, raw: "oops", times: 1 });
    await page.getByRole("button", { name: "Refresh", exact: true }).click();
    await page.locator(".news-module [role=alert]", { hasText: "Error: API 500" }).waitFor();
    await eventually(() => standin.requests("GET", "/api/v1/news"), (list) => list.length >= 2);
  });
});
