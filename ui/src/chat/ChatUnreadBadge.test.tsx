// The badge's tick schedule with fake timers and stand-in requests.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TokenContext } from "../auth/contexts";
import { ChatUnreadBadge } from "./ChatUnreadBadge";
import { TestQueries, resetTestQueries } from "../api/queryTesting";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const api = vi.hoisted(() => ({
  calls: [] as string[],
  unread: 5 as number | null,
  readFails: false,
}));

vi.mock("./chatApi", () => ({
  markChatRead: async () => {
    api.calls.push("chat-read");
    if (api.readFails) throw new TypeError("Failed to fetch");
  },
  readUnread: async () => {
    api.calls.push("summary");
    return api.unread;
  },
}));

let root: Root;
let container: HTMLDivElement;

function render(active: boolean) {
  act(() =>
    root.render(
      <TestQueries>
        <TokenContext.Provider value="t">
          <ChatUnreadBadge active={active} />
        </TokenContext.Provider>
      </TestQueries>,
    ),
  );
}

const shown = () => container.querySelector(".chat-unread-badge")?.textContent ?? null;

beforeEach(() => {
  vi.useFakeTimers();
  api.calls = [];
  resetTestQueries();
  api.unread = 5;
  api.readFails = false;
  container = document.createElement("div");
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
});

describe("chat unread badge", () => {
  it("reads the summary at once and every 2 s; a failed summary keeps the count", async () => {
    render(false);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(api.calls).toEqual(["summary"]);
    expect(shown()).toBe("5");
    api.unread = null;
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    expect(api.calls).toEqual(["summary", "summary"]);
    expect(shown()).toBe("5");
    api.unread = 120;
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    // The answer reaches the view on the task after it lands.
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(shown()).toBe("99+");
  });

  it("while the chat is open it marks it read before each summary, shows nothing, and a failed mark skips the summary", async () => {
    render(true);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(api.calls).toEqual(["chat-read", "summary"]);
    expect(shown()).toBeNull();
    api.readFails = true;
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    expect(api.calls).toEqual(["chat-read", "summary", "chat-read"]);
    // Leaving the chat restarts the tick at once.
    api.readFails = false;
    render(false);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(api.calls.at(-1)).toBe("summary");
    expect(api.calls.filter((call) => call === "chat-read")).toHaveLength(2);
    expect(shown()).toBe("5");
  });

  it("stops ticking when unmounted", async () => {
    render(false);
    await act(() => vi.advanceTimersByTimeAsync(0));
    act(() => root.unmount());
    root = createRoot(container);
    const count = api.calls.length;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(api.calls).toHaveLength(count);
  });
});
