// Shared pieces of the browser tests: Chromium from the system, a fresh context per test wired to the
// stand-in bridge, and a client for the stand-in Core API's control endpoint.
import { execFileSync } from "node:child_process";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { inject } from "vitest";
import { FakeNative } from "./native";

export const VIEWPORT = { width: 1280, height: 900 };

function systemChromium(): string {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("which", [name], { encoding: "utf8" }).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error("chromium was not found on PATH (scripts/install-deps.sh installs it)");
}

export async function launchBrowser(): Promise<Browser> {
  const root = typeof process.getuid === "function" && process.getuid() === 0;
  return chromium.launch({
    executablePath: systemChromium(),
    headless: true,
    args: root ? ["--no-sandbox"] : [],
  });
}

export interface LogEntry {
  time: number;
  method: string;
  path: string;
  // The query part with its "?", or "".
  query?: string;
  authorization: string | null;
  contentType: string | null;
  body: unknown;
}

export class Standin {
  readonly origin = inject("standinOrigin");

  private async call(method: string, path: string, body?: unknown): Promise<any> {
    const response = await fetch(this.origin + path, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return response.json();
  }

  reset() {
    return this.call("POST", "/__control/reset", {});
  }

  clearLog() {
    return this.call("DELETE", "/__control/log");
  }

  // See tests/standin/http.mjs for the fields of an override.
  async override(rule: Record<string, unknown>): Promise<string> {
    return (await this.call("POST", "/__control/override", rule)).id;
  }

  clearOverrides() {
    return this.call("POST", "/__control/clear-overrides", {});
  }

  release(id?: string) {
    return this.call("POST", "/__control/release", { id });
  }

  async held(id?: string): Promise<number> {
    return (await this.call("GET", `/__control/held${id ? `?id=${id}` : ""}`)).count;
  }

  world(patch: Record<string, unknown>) {
    return this.call("POST", "/__control/world", patch);
  }

  revoke(token: string) {
    return this.call("POST", "/__control/revoke", { token });
  }

  async log(): Promise<LogEntry[]> {
    const all: LogEntry[] = await this.call("GET", "/__control/log");
    return all.filter((entry) => entry.method !== "OPTIONS");
  }

  async requests(method: string, path: string): Promise<LogEntry[]> {
    return (await this.log()).filter((entry) => entry.method === method && entry.path === path);
  }
}

export const TOKEN_A = "a".repeat(64);
export const TOKEN_B = "b".repeat(64);

export interface App {
  context: BrowserContext;
  page: Page;
  native: FakeNative;
  close(): Promise<void>;
}

export interface AppOptions {
  viewport?: { width: number; height: number };
  // Set up the native side and the page (clock, stored token) before the interface loads.
  before?: (app: Omit<App, "close">) => Promise<void> | void;
  open?: boolean;
}

// Every app still open, so that a suite can close what a test left open before the next one starts.
const openApps = new Set<App>();

export async function closeOpenApps(): Promise<void> {
  for (const app of [...openApps]) await app.close();
}

export async function openApp(browser: Browser, options: AppOptions = {}): Promise<App> {
  const context = await browser.newContext({ viewport: options.viewport ?? VIEWPORT });
  const native = await FakeNative.create();
  await native.attach(context);
  const page = await context.newPage();
  const app = { context, page, native };
  await options.before?.(app);
  if (options.open !== false) await page.goto(inject("appUrl"));
  const opened: App = {
    ...app,
    async close() {
      openApps.delete(opened);
      await context.close();
      await native.dispose();
    },
  };
  openApps.add(opened);
  return opened;
}

// Waits until `predicate` holds, polling; for conditions outside the page (logs, call lists).
export async function eventually<T>(read: () => Promise<T> | T, predicate: (value: T) => boolean, timeoutMs = 10_000): Promise<T> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await read();
    if (predicate(value)) return value;
    if (Date.now() > end) throw new Error(`condition not met in ${timeoutMs} ms; last value: ${JSON.stringify(value)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

export async function signedInApp(browser: Browser, options: AppOptions = {}): Promise<App> {
  const app = await openApp(browser, {
    ...options,
    before: async (parts) => {
      parts.native.storedToken = TOKEN_A;
      await options.before?.(parts);
    },
  });
  await app.page.locator(".application").waitFor();
  return app;
}
