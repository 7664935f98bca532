// "/auth/sessions" and "/auth/audit": the account's sign-in sessions and security history.
import { apiRequest, isSuccess, pathId, readJsonOrNull } from "../api/request";

const TIMEOUT_MS = 10_000;

export interface SignInSession {
  // Text or number as the Core API gives it; compare through sessionKey.
  id: string | number;
  device_name: string;
  created_at: string;
}

export interface SecurityEvent {
  id: string;
  created_at: string;
  action: string;
}

async function send(path: string, token: string, method = "GET"): Promise<unknown> {
  const response = await apiRequest(path, { method, token, timeoutMs: TIMEOUT_MS });
  if (!isSuccess(response)) throw new Error(`HTTP ${response.status}`);
  if (response.status === 204) return null;
  // A success with an empty body carries nothing to read.
  return readJsonOrNull(response);
}

export async function loadSecurity(token: string): Promise<{ sessions: SignInSession[]; currentSession: string; events: SecurityEvent[] }> {
  const [sessions, audit] = await Promise.all([send("/auth/sessions", token), send("/auth/audit", token)]);
  const list = (sessions as { sessions?: unknown })?.sessions;
  const events = (audit as { events?: unknown })?.events;
  if (!Array.isArray(list) || !Array.isArray(events)) throw new Error("Invalid answer");
  const current = (sessions as { currentSession?: unknown }).currentSession;
  return { sessions: list as SignInSession[], currentSession: typeof current === "string" ? current : String(current ?? ""), events: events as SecurityEvent[] };
}

export const OTHER_SESSIONS = "others";

// A session id as text, so that 1 and "1" name the same session.
export function sessionKey(id: unknown): string {
  return typeof id === "string" ? id : String(id ?? "");
}

// Whether a listed session can be ended on its own: never the current one, and never one whose id
// is the reserved path that ends every other session.
export function revocable(session: SignInSession, currentSession: string): boolean {
  const key = sessionKey(session.id);
  return key !== currentSession && key !== OTHER_SESSIONS;
}

// Ends one listed session. The id is escaped so that no text in it can reach another path than its
// own session's, and the reserved id is refused: it would end every other session.
export async function revokeSession(token: string, id: string | number): Promise<void> {
  const key = sessionKey(id);
  if (key === OTHER_SESSIONS) throw new Error("Reserved session id");
  await send(`/auth/sessions/${pathId(key)}`, token, "DELETE");
}

// Ends every session but the current one.
export async function revokeOtherSessions(token: string): Promise<void> {
  await send(`/auth/sessions/${OTHER_SESSIONS}`, token, "DELETE");
}
