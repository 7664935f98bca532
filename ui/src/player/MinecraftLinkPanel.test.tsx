// The link panel's verification schedule and its views, with the Core API given by the test.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TokenContext } from "../auth/contexts";
import { LanguageProvider } from "../i18n";
import { MinecraftLinkPanel } from "./MinecraftLinkPanel";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

type Answer = { status?: number; body: unknown };
let link: Answer;
let onAction: (action: string) => Answer;
const actions: { action: string; time: number }[] = [];
let root: Root;
let container: HTMLDivElement;

const fetchMock = vi.fn(async (_url: string, init: RequestInit) => {
  let answer = link;
  if (init.method === "POST") {
    const action = JSON.parse(String(init.body)).action as string;
    actions.push({ action, time: Date.now() });
    answer = onAction(action);
  }
  return new Response(JSON.stringify(answer.body), { status: answer.status ?? 200 });
});

async function flush() {
  for (let i = 0; i < 6; i += 1) {
    await act(async () => {
      await Promise.resolve();
    });
  }
}

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
  await flush();
}

async function mount() {
  await act(async () =>
    root.render(
      <LanguageProvider>
        <TokenContext.Provider value={"e".repeat(64)}>
          <MinecraftLinkPanel />
        </TokenContext.Provider>
      </LanguageProvider>,
    ),
  );
  await flush();
}

const text = () => container.textContent ?? "";
const button = (name: string) => Array.from(container.querySelectorAll("button")).find((item) => item.textContent === name) ?? null;
async function click(name: string) {
  const found = button(name);
  expect(found, name).not.toBeNull();
  await act(async () => found!.click());
  await flush();
}
const polls = () => actions.filter((entry) => entry.action === "poll");

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
  actions.length = 0;
  link = { body: { configured: true, profile: null, pending: null } };
  onAction = () => ({ body: { ok: true } });
  fetchMock.mockClear();
  vi.stubGlobal("fetch", fetchMock);
  container = document.createElement("div");
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("MinecraftLinkPanel", () => {
  it("polls at once for a start interval of 0, then waits at least 5 s, until the account is linked", async () => {
    let pollCount = 0;
    onAction = (action) => {
      if (action === "start") return { body: { userCode: "ABCD-1234", verificationUri: "https://www.microsoft.com/link", expiresAt: Date.now() + 600_000, interval: 0 } };
      pollCount += 1;
      return pollCount < 3 ? { body: { state: "pending", interval: 1_000 } } : { body: { state: "linked", profile: { name: "Mira", uuid: "u-1", verifiedAt: "2026-11-02T09:15:00Z" } } };
    };
    await mount();
    await click("Connect Microsoft account");
    await advance(0);
    expect(polls()).toHaveLength(1);
    expect(text()).toContain("ABCD-1234");
    await advance(4_999);
    expect(polls()).toHaveLength(1);
    await advance(1);
    expect(polls()).toHaveLength(2);
    await advance(5_000);
    expect(polls()).toHaveLength(3);
    expect(text()).toContain("Mira");
    expect(text()).toContain("u-1");
    await advance(20_000);
    expect(polls()).toHaveLength(3);
  });

  it("a code past its expiry is never polled and asks to start again", async () => {
    link = { body: { configured: true, profile: null, pending: { userCode: "OLD-CODE", verificationUri: "https://www.microsoft.com/link", expiresAt: Date.now() + 3_000, interval: 5_000 } } };
    await mount();
    expect(text()).toContain("OLD-CODE");
    await advance(10_000);
    expect(polls()).toHaveLength(0);
    expect(container.querySelector("[role=alert]")?.textContent).toBe("Verification expired. Start again.");
    expect(text()).not.toContain("OLD-CODE");
  });

  it("a failure answer without an error text reads Error: HTTP and the status", async () => {
    onAction = () => ({ status: 409, body: {} });
    await mount();
    await click("Connect Microsoft account");
    expect(container.querySelector("[role=alert]")?.textContent).toBe("Error: HTTP 409");
    expect(button("Connect Microsoft account")?.disabled).toBe(false);
  });

  it("a failure answer with an error text shows it after the kind", async () => {
    link = { status: 503, body: { error: "Linking is paused." } };
    await mount();
    expect(container.querySelector("[role=alert]")?.textContent).toBe("Error: Linking is paused.");
    expect(text()).toContain("Unavailable");
  });

  it("not configured: Unavailable, no connect or renew, but disconnect stays usable", async () => {
    link = { body: { configured: false, profile: null, pending: null } };
    await mount();
    expect(text()).toContain("Unavailable");
    expect(button("Connect Microsoft account")?.disabled).toBe(true);
    link = { body: { configured: false, profile: { name: "Mira", uuid: "u-1", verifiedAt: "2026-11-02T09:15:00Z" }, pending: null } };
    await click("Refresh");
    expect(button("Renew verification")?.disabled).toBe(true);
    expect(button("Disconnect account")?.disabled).toBe(false);
  });

  it("declining the unlink confirmation sends nothing; confirming unlinks and reads the link again", async () => {
    link = { body: { configured: true, profile: { name: "Mira", uuid: "u-1", verifiedAt: "2026-11-02T09:15:00Z" }, pending: null } };
    await mount();
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    await click("Disconnect account");
    expect(confirm).toHaveBeenCalledWith("Disconnect Minecraft from POLTARU?");
    expect(actions).toEqual([]);
    confirm.mockReturnValue(true);
    link = { body: { configured: true, profile: null, pending: null } };
    const loadsBefore = fetchMock.mock.calls.filter(([, init]) => init.method === "GET").length;
    await click("Disconnect account");
    expect(actions.map((entry) => entry.action)).toEqual(["unlink"]);
    expect(fetchMock.mock.calls.filter(([, init]) => init.method === "GET").length).toBe(loadsBefore + 1);
    expect(text()).toContain("Minecraft account not linked");
  });

  it("cancel ends the waiting poll: no poll after it", async () => {
    link = { body: { configured: true, profile: null, pending: { userCode: "WAIT-CODE", verificationUri: "https://www.microsoft.com/link", expiresAt: Date.now() + 600_000, interval: 5_000 } } };
    await mount();
    link = { body: { configured: true, profile: null, pending: null } };
    await click("Cancel");
    await advance(30_000);
    expect(actions.map((entry) => entry.action)).toEqual(["cancel"]);
    expect(text()).toContain("Minecraft account not linked");
  });
});
