// The chat's push channel: a socket that reconnects by itself while the page wants it.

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
