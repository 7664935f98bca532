// Abort signals for requests: a time-out made from setTimeout + AbortController, joined with the
// caller's own signals (a closed view, a newer request of the same kind).

const TIMEOUT_MESSAGE = "The operation timed out.";

export function timeoutError(): DOMException {
  return new DOMException(TIMEOUT_MESSAGE, "TimeoutError");
}

export interface JoinedSignal {
  signal: AbortSignal;
  // Clears the timer and the listeners; call it once the request has settled.
  release(): void;
}

// One signal that fires when any input fires or when `timeoutMs` passes (no timer when undefined).
export function joinSignals(timeoutMs: number | undefined, ...inputs: (AbortSignal | undefined)[]): JoinedSignal {
  const controller = new AbortController();
  const cleanups: (() => void)[] = [];
  for (const input of inputs) {
    if (!input) continue;
    if (input.aborted) {
      controller.abort(input.reason);
      break;
    }
    const onAbort = () => controller.abort(input.reason);
    input.addEventListener("abort", onAbort, { once: true });
    cleanups.push(() => input.removeEventListener("abort", onAbort));
  }
  if (timeoutMs !== undefined && !controller.signal.aborted) {
    const timer = setTimeout(() => controller.abort(timeoutError()), timeoutMs);
    cleanups.push(() => clearTimeout(timer));
  }
  return {
    signal: controller.signal,
    release() {
      for (const cleanup of cleanups.splice(0)) cleanup();
    },
  };
}

export function isAbortError(error: unknown): boolean {
  return error instanceof DOMException && error.name === "AbortError";
}

// Hands out one signal per request and aborts the previous one, so only the newest answer counts;
// `dispose` (on unmount) aborts the one in flight.
export class LatestRequest {
  private current: AbortController | null = null;

  next(): AbortSignal {
    this.current?.abort();
    this.current = new AbortController();
    return this.current.signal;
  }

  dispose(): void {
    this.current?.abort();
    this.current = null;
  }
}
