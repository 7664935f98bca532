// The signed-in view lasts as long as its session. Every Core API request made with the session's token
// belongs to it: when the session ends (sign-out, a refused heartbeat), the requests still open are
// aborted and their answers never reach the code that asked, so a write answered late changes nothing in
// the signed-out window. Requests made with that token afterwards fail at once.

export const SESSION_ENDED = "The session has ended.";

// One controller per session begun; an ended one stays, so late requests with its token keep failing.
const lifetimes = new Map<string, AbortController>();

// Called when a session is stored: from here on its requests are tied to it.
export function beginSession(token: string): void {
  const held = lifetimes.get(token);
  if (!held || held.signal.aborted) lifetimes.set(token, new AbortController());
}

// Called when a session is dropped, before the signed-in view goes.
export function endSession(token: string): void {
  lifetimes.get(token)?.abort(new DOMException(SESSION_ENDED, "AbortError"));
}

// The session's signal, or undefined for a token no session was begun with (the sign-in itself).
export function sessionSignal(token: string): AbortSignal | undefined {
  return lifetimes.get(token)?.signal;
}
