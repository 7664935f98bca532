// Long lists in Chromium against the stand-in: with 1000 entries, the news, tickets, reports and partner
// pages hold only the entries near the visible part of the page, and scrolling to the end reaches the last
// entry, which works like any other.
import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { signedInApp } from "./support/harness";
import { browserSuite } from "./support/suite";

const suite = browserSuite();
const { standin } = suite;

const COUNT = 1000;
// Far fewer than the list holds: what a window of the page shows, with some rows above and below.
const WINDOW_MAX = 60;

const indexes = Array.from({ length: COUNT }, (_, index) => index);

// Scrolls the page's scrolling element to its end until `target` exists: row heights are measured as
// rows appear, so the end moves while scrolling.
async function scrollUntil(page: Page, scroller: string, target: Locator): Promise<void> {
  for (let attempt = 0; attempt < 50; attempt += 1) {
    if ((await target.count()) > 0) return;
    await page.locator(scroller).evaluate((element) => element.scrollTo({ top: element.scrollHeight }));
    await page.waitForTimeout(100);
  }
  throw new Error("the last entry never appeared");
}

interface LongList {
  name: string;
  world: Record<string, unknown>;
  open: (page: Page) => Promise<void>;
  entries: string;
  scroller: string;
  last: (page: Page) => Locator;
  // Uses the last entry and waits for what that shows.
  use: (page: Page, last: Locator) => Promise<void>;
}

const LISTS: LongList[] = [
  {
    name: "news",
    world: {
      community: {
        news: indexes.map((index) => ({
          id: `n-${index}`,
          title: `Article ${index}`,
          body: `Body of article ${index}. `.repeat(10),
          kind: "News",
          status: "Published",
          publishedAt: new Date(Date.UTC(2026, 11, 1) - index * 60_000).toISOString(),
          featured: false,
          hasImage: false,
          updatedAt: null,
        })),
      },
    },
    open: (page) => page.locator(".main-nav .nav", { hasText: "Updates" }).click(),
    entries: ".news-card",
    scroller: "main.page",
    last: (page) => page.locator(".news-card", { hasText: `Article ${COUNT - 1}` }),
    use: async (_page, last) => {
      await last.getByRole("button", { name: "Read more" }).click();
      await last.getByRole("button", { name: "Close" }).waitFor();
    },
  },
  {
    name: "tickets",
    world: {
      community: {
        tickets: indexes.map((index) => ({
          id: `T-${10000 + index}`,
          account: "acc-1",
          subject: `Ticket subject ${index}`,
          category: "Other",
          player: "Mira",
          status: "OPEN",
          punishment: "",
          messages: [{ author: "Mira", at: "2026-12-02 20:10", internal: false, text: `Message of ticket ${index}` }],
        })),
      },
    },
    open: (page) => page.locator(".community-bar .subnav", { hasText: "Tickets" }).click(),
    entries: ".tk-item",
    scroller: "main.page",
    last: (page) => page.locator(".tk-item", { hasText: `T-${10000 + COUNT - 1}` }),
    use: async (page, last) => {
      await last.click();
      await page.locator(".tk-detail h3", { hasText: `Ticket subject ${COUNT - 1}` }).waitFor();
    },
  },
  {
    name: "reports",
    world: {
      community: {
        reports: indexes.map((index) => ({
          id: `R-${10000 + index}`,
          account: "acc-1",
          target: `Player${index}`,
          category: "Griefing",
          status: "OPEN",
          created: "2026-12-17 21:40",
          description: `Report ${index}`,
          evidence: "",
          result: "",
        })),
      },
    },
    open: (page) => page.locator(".community-bar .subnav", { hasText: "Reports" }).click(),
    entries: ".rp-item",
    scroller: "main.page",
    last: (page) => page.locator(".rp-item", { hasText: `R-${10000 + COUNT - 1}` }),
    use: async (page, last) => {
      await last.click();
      await page.locator(".rp-detail .rp-description", { hasText: `Report ${COUNT - 1}` }).waitFor();
    },
  },
  {
    name: "partner invitations",
    world: {
      wendrel: { invitations: { "acc-1": indexes.map((index) => ({ slug: `invite-${index}`, name: `Invited server ${index}`, role: "editor" })) } },
    },
    open: async (page) => {
      await page.locator("button.account").click();
      await page.getByRole("button", { name: "Partner Portal" }).click();
    },
    entries: '.wd-portal-row:has(button:text-is("Decline"))',
    scroller: ".page.wd-partner",
    last: (page) => page.locator(".wd-portal-row", { hasText: `Invited server ${COUNT - 1} · editor` }),
    use: async (page, last) => {
      await last.getByRole("button", { name: "Decline" }).click();
      await page.locator(".wd-portal > [role=status]", { hasText: "Saved" }).waitFor();
      expect(await standin.requests("POST", `/api/v1/wendrel/partner/invitations/invite-${COUNT - 1}`)).toHaveLength(1);
    },
  },
  {
    name: "partner servers",
    world: {
      wendrel: {
        partnerServers: indexes.map((index) => ({
          slug: `own-${index}`,
          name: `Own server ${index}`,
          state: "draft",
          ownerId: "acc-1",
        })),
      },
    },
    open: async (page) => {
      await page.locator("button.account").click();
      await page.getByRole("button", { name: "Partner Portal" }).click();
    },
    entries: 'button:text-matches("^Own server [0-9]+ · draft$")',
    scroller: ".page.wd-partner",
    last: (page) => page.getByRole("button", { name: `Own server ${COUNT - 1} · draft`, exact: true }),
    use: async (page, last) => {
      await last.click();
      await page.getByRole("heading", { name: `Own server ${COUNT - 1}`, exact: true }).waitFor();
    },
  },
];

describe("long lists", () => {
  it.each(LISTS.map((list) => [list.name, list] as const))("%s: a window of the list is in the page, and the last entry is reached by scrolling", async (_name, list) => {
    await standin.world(list.world);
    const app = await signedInApp(suite.browser);
    const page = app.page;
    await list.open(page);
    await page.locator(list.entries).first().waitFor();
    const shown = await page.locator(list.entries).count();
    expect(shown).toBeGreaterThan(0);
    expect(shown).toBeLessThan(WINDOW_MAX);
    const last = list.last(page);
    await scrollUntil(page, list.scroller, last);
    await list.use(page, last);
  });
});
