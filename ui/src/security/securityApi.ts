// "/auth/sessions" and "/auth/audit": the account's sign-in sessions and security history.
import { apiRequest, isSuccess, pathId, readJson } from "../api/request";

const TIMEOUT_MS = 10_000;

export interface SignInSession {
  id: string;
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
  return readJson(response);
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

// The id is escaped so that no text in it can reach another path than its own session's.
export async function revokeSession(token: string, id: string): Promise<void> {
  await send(`/auth/sessions/${pathId(id)}`, token, "DELETE");
}
