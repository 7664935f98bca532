import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PushChannel } from "./pushChannel";
import { runShared } from "./useChatAvatars";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

class FakeSocket {
  static made: FakeSocket[] = [];
  sent: string[] = [];
  closed = false;
  onopen: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onclose: ((event: CloseEvent) => void) | null = null;
  constructor(readonly url: string) {
    FakeSocket.made.push(this);
  }
  send(text: string) {
    this.sent.push(text);
  }
  close() {
    this.closed = true;
  }
}

describe("push channel", () => {
  beforeEach(() => {
    FakeSocket.made = [];
  });

  it("sends the token once open and signals on every message", () => {
    const signal = vi.fn();
    const channel = new PushChannel("ws://127.0.0.1:3000/ws", "t0k", signal, 2_500, (url) => new FakeSocket(url));
    channel.open();
    const socket = FakeSocket.made[0];
    expect(socket.url).toBe("ws://127.0.0.1:3000/ws");
    socket.onopen?.(new Event("open"));
    expect(socket.sent).toEqual([JSON.stringify({ token: "t0k" })]);
    socket.onmessage?.(new MessageEvent("message", { data: "ignored content" }));
    socket.onmessage?.(new MessageEvent("message", { data: "{}" }));
    expect(signal).toHaveBeenCalledTimes(2);
    channel.close();
  });

  it("opens a new socket 2.5 s after every close, without limit, and never after it is closed", async () => {
    const channel = new PushChannel("ws://x/ws", "t", vi.fn(), 2_500, (url) => new FakeSocket(url));
    channel.open();
    for (let attempt = 1; attempt <= 5; attempt += 1) {
      // A connection that cannot be made ends in a close.
      FakeSocket.made[attempt - 1].onclose?.(new CloseEvent("close"));
      await vi.advanceTimersByTimeAsync(2_499);
      expect(FakeSocket.made).toHaveLength(attempt);
      await vi.advanceTimersByTimeAsync(1);
      expect(FakeSocket.made).toHaveLength(attempt + 1);
    }
    FakeSocket.made[5].onclose?.(new CloseEvent("close"));
    channel.close();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(FakeSocket.made).toHaveLength(6);
  });

  it("closing the page closes the open socket and schedules nothing", async () => {
    const channel = new PushChannel("ws://x/ws", "t", vi.fn(), 2_500, (url) => new FakeSocket(url));
    channel.open();
    channel.close();
    expect(FakeSocket.made[0].closed).toBe(true);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(FakeSocket.made).toHaveLength(1);
  });
});

describe("shared loaders", () => {
  it("run at most four at once and take every id once", async () => {
    vi.useRealTimers();
    let running = 0;
    let peak = 0;
    const seen: string[] = [];
    await runShared(["a", "b", "c", "d", "e", "f", "g"], 4, async (id) => {
      running += 1;
      peak = Math.max(peak, running);
      seen.push(id);
      await new Promise((resolve) => setTimeout(resolve, 1));
      running -= 1;
    });
    expect(peak).toBe(4);
    expect(seen.sort()).toEqual(["a", "b", "c", "d", "e", "f", "g"]);
  });
});
