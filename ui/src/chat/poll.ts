// Timers and sockets the community pages share: a poll that skips a tick while the previous one runs,
// the one-read-in-flight channel reader, and the self-reconnecting push channel.

// Runs `tick` at once and then every `intervalMs`; a tick that finds the previous one still running
// does nothing. The returned function stops the timer.
export function startSkippingPoll(tick: () => Promise<void>, intervalMs: number): () => void {
  let running = false;
  let stopped = false;
  const run = () => {
    if (running || stopped) return;
    running = true;
    tick()
      .catch(() => undefined)
      .finally(() => {
        running = false;
      });
  };
  run();
  const timer = setInterval(run, intervalMs);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}

export interface ReaderOutcome<T> {
  success(value: T): void;
  failure(): void;
}

// At most one read in flight: a plain read is skipped while one runs, a forced read cancels it and
// starts anew. Results of cancelled reads, and of any read after `close`, are dropped.
export class ChannelReader<T> {
  private inFlight: AbortController | null = null;
  private closed = false;

  constructor(
    private readonly load: (signal: AbortSignal) => Promise<T>,
    private readonly outcome: ReaderOutcome<T>,
  ) {}

  async read(forced = false): Promise<void> {
    if (this.closed) return;
    if (this.inFlight && !forced) return;
    this.inFlight?.abort();
    const controller = new AbortController();
    this.inFlight = controller;
    try {
      const value = await this.load(controller.signal);
      if (!this.closed && !controller.signal.aborted) this.outcome.success(value);
    } catch {
      if (!this.closed && !controller.signal.aborted) this.outcome.failure();
    } finally {
      if (this.inFlight === controller) this.inFlight = null;
    }
  }

  close(): void {
    this.closed = true;
    this.inFlight?.abort();
    this.inFlight = null;
  }
}

type SocketLike = Pick<WebSocket, "send" | "close"> & {
  onopen: ((event: Event) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  onclose: ((event: CloseEvent) => void) | null;
};

// The push channel: sends {token} once open, treats every message as a change signal, and opens a new
// socket `reconnectMs` after any close while it is wanted. A failed connection ends in a close too.
export class PushChannel {
  private socket: SocketLike | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private closed = false;

  constructor(
    private readonly url: string,
    private readonly token: string,
    private readonly onSignal: () => void,
    private readonly reconnectMs: number,
    private readonly createSocket: (url: string) => SocketLike = (address) => new WebSocket(address),
  ) {}

  open(): void {
    if (this.closed) return;
    this.timer = null;
    let socket: SocketLike;
    try {
      socket = this.createSocket(this.url);
    } catch {
      this.schedule();
      return;
    }
    this.socket = socket;
    socket.onopen = () => socket.send(JSON.stringify({ token: this.token }));
    socket.onmessage = () => {
      if (!this.closed) this.onSignal();
    };
    socket.onclose = () => {
      if (this.socket === socket) this.socket = null;
      this.schedule();
    };
  }

  close(): void {
    this.closed = true;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    const socket = this.socket;
    this.socket = null;
    if (socket) {
      socket.onopen = null;
      socket.onmessage = null;
      socket.onclose = null;
      socket.close();
    }
  }

  private schedule(): void {
    if (this.closed || this.timer !== null) return;
    this.timer = setTimeout(() => this.open(), this.reconnectMs);
  }
}
