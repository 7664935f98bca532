// Hostile Core API answers over every page: wrong types, null entries, lists that are not lists, script and
// `javascript:` texts, empty 2xx bodies, a 6 s slow answer and a hanging one. Whatever comes, the window
// never blanks, nothing from an answer runs, and a hanging endpoint gets no pile of requests.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { TOKEN_A, TOKEN_B, signedInApp, type App } from "./support/harness";
import { browserSuite } from "./support/suite";

const suite = browserSuite();
const { standin } = suite;

const RAN = "window.__hostileRan=1";
const SCRIPT_TEXT = `<img src=x onerror="${RAN}"><script>${RAN}</script>`;
const SCRIPT_URL = `javascript:${RAN}`;
const KEPT_KEYS = new Set(["id", "slug"]);
const LINK_KEY = /url|uri|logo|artwork|background|image|avatar|picture|attachment|website|discord|instagram|youtube|href|link/i;

type Shape = (value: unknown, key: string) => unknown;

// Applies `change` to every value below the top-level record; `id` and `slug` stay, so entries survive
// and their other fields meet the change.
function reshape(answer: unknown, change: Shape): unknown {
  const walk = (value: unknown, key: string, depth: number): unknown => {
    if (KEPT_KEYS.has(key) && depth > 0) return value;
    if (Array.isArray(value)) return change(value.map((item) => walk(item, key, depth + 1)), key);
    if (value && typeof value === "object") {
      const record = Object.fromEntries(Object.entries(value).map(([name, item]) => [name, walk(item, name, depth + 1)]));
      return depth === 0 ? record : change(record, key);
    }
    return change(value, key);
  };
  return walk(answer, "", 0);
}

const wrongType: Shape = (value) => (Array.isArray(value) || (value && typeof value === "object") ? value : { bad: { type: 1 } });
const nullEntries: Shape = (value) => (Array.isArray(value) ? [null, 7, "x", [], ...value, {}] : value);
const notLists: Shape = (value) => (Array.isArray(value) ? { length: value.length, 0: value[0] ?? null } : value);
const scripts: Shape = (value, key) => (typeof value === "string" ? (LINK_KEY.test(key) ? SCRIPT_URL : SCRIPT_TEXT) : value);

// Time for a page's first requests to go out, and (with the wait of each kind) for answers to show.
const SETTLE_MS = 1_500;

interface HostileKind {
  name: string;
  // The override for one endpoint, from its real answer.
  rule: (real: unknown) => Record<string, unknown>;
  waitMs: number;
}

const KINDS: HostileKind[] = [
  { name: "wrong types", rule: (real) => ({ status: 200, body: reshape(real, wrongType) }), waitMs: 1_000 },
  { name: "null entries", rule: (real) => ({ status: 200, body: reshape(real, nullEntries) }), waitMs: 1_000 },
  { name: "lists that are not lists", rule: (real) => ({ status: 200, body: reshape(real, notLists) }), waitMs: 1_000 },
  { name: "script and javascript: texts", rule: (real) => ({ status: 200, body: reshape(real, scripts) }), waitMs: 1_000 },
  { name: "an empty 2xx body", rule: () => ({ status: 200, empty: true }), waitMs: 1_000 },
  { name: "a 6 s slow answer", rule: () => ({ delayMs: 6_000, passThrough: true }), waitMs: 5_500 },
  { name: "a hanging answer", rule: () => ({ hold: true, passThrough: true }), waitMs: 5_500 },
];

interface HostilePage {
  name: string;
  token: string;
  // Reads the Core API answers of the page: path and query as the page asks them.
  endpoints: string[];
  open: (page: Page) => Promise<void>;
}

const community = (name: string) => async (page: Page) => {
  await page.locator(".community-bar .subnav", { hasText: name }).click();
};
const menu = (name: string) => async (page: Page) => {
  await page.locator("button.account").click();
  await page.getByRole("button", { name }).click();
};

const PAGES: HostilePage[] = [
  {
    name: "home",
    token: TOKEN_A,
    endpoints: ["/api/v1/wendrel/servers", "/api/v1/game/server", "/api/v1/game/release", "/api/v1/player/me"],
    open: async () => undefined,
  },
  { name: "updates", token: TOKEN_A, endpoints: ["/api/v1/news"], open: async (page) => page.locator(".main-nav .nav", { hasText: "Updates" }).click() },
  { name: "tickets", token: TOKEN_A, endpoints: ["/api/v1/cases/tickets"], open: community("Tickets") },
  { name: "reports", token: TOKEN_A, endpoints: ["/api/v1/cases/reports"], open: community("Reports") },
  { name: "recruitment", token: TOKEN_A, endpoints: ["/api/v1/workflow/recruitment"], open: community("Recruitment") },
  { name: "chat", token: TOKEN_A, endpoints: ["/api/v1/communication?channel=public"], open: community("Server chat") },
  { name: "profile", token: TOKEN_A, endpoints: ["/api/v1/player/me"], open: menu("My profile") },
  {
    name: "settings",
    token: TOKEN_A,
    endpoints: ["/api/v1/auth/sessions", "/api/v1/auth/audit", "/api/v1/player/minecraft", "/api/v1/player/preferences"],
    open: async (page) => page.locator(".header-actions .icon-button").click(),
  },
  { name: "partner portal", token: TOKEN_A, endpoints: ["/api/v1/wendrel/partner/servers"], open: menu("Partner Portal") },
  { name: "platform admin", token: TOKEN_B, endpoints: ["/api/v1/wendrel/admin"], open: menu("Platform Admin") },
];

async function realAnswer(token: string, endpoint: string): Promise<unknown> {
  const response = await fetch(standin.origin + endpoint, { headers: { Authorization: `Bearer ${token}` } });
  const text = await response.text();
  return text === "" ? null : JSON.parse(text);
}

const pathOf = (endpoint: string) => endpoint.split("?")[0];
const queryOf = (endpoint: string) => (endpoint.includes("?") ? `?${endpoint.split("?")[1]}` : "");

describe.each(PAGES)("hostile answers on the $name page", (target) => {
  it.each(KINDS)("$name", async (kind) => {
    // Every account reads English here; the administrator's stored language is Czech.
    await standin.world({ preferences: { "acc-2": { language: "en-GB" } } });
    const rules: string[] = [];
    for (const endpoint of target.endpoints) {
      const real = await realAnswer(target.token, endpoint);
      rules.push(await standin.override({ method: "GET", path: pathOf(endpoint), ...kind.rule(real) }));
    }
    const errors: string[] = [];
    const app: App = await signedInApp(suite.browser, {
      before: ({ native, page }) => {
        native.storedToken = target.token;
        page.on("pageerror", (error) => errors.push(String(error)));
      },
    });
    const page = app.page;
    await target.open(page);
    // The page's own first requests go out; from here on, a hanging one must not be joined by more.
    await page.waitForTimeout(SETTLE_MS);
    await standin.clearLog();
    await page.waitForTimeout(kind.waitMs);

    // Nothing blanks: the shell (or the portal page) is there, and no part fell back to its failure card.
    expect(await page.locator("header.header, .wd-portal").count(), "shell or portal shown").toBeGreaterThan(0);
    expect(await page.locator(".render-failure").count(), "no render failure").toBe(0);
    // Nothing runs: no handler of an answer's text ran, and no script address reached an element.
    expect(await page.evaluate(() => (window as { __hostileRan?: number }).__hostileRan ?? 0), "script ran").toBe(0);
    expect(await page.locator('[href^="javascript:" i], [src^="javascript:" i]').count(), "script addresses").toBe(0);
    expect(errors, "uncaught page errors").toEqual([]);
    // Nothing piles up: while an answer hangs, the poll ticks that come (every 5 s or 10 s) add no
    // request to the one still open.
    if (kind.name === "a hanging answer") {
      const log = await standin.log();
      for (const endpoint of target.endpoints) {
        const asked = log.filter((entry) => entry.method === "GET" && entry.path === pathOf(endpoint) && (entry.query ?? "") === queryOf(endpoint));
        expect(asked.length, `${endpoint} requests while it hangs`).toBe(0);
      }
    }
    await standin.release();
  });
});
