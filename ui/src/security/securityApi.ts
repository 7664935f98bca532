// "/auth/sessions" and "/auth/audit": the account's sign-in sessions and security history.
import { apiRequest, isSuccess, pathId, readJsonOrNull } from "../api/request";
import { count, field, fieldOr, id, listOf, parseAnswer, record, v } from "../api/schema";

const TIMEOUT_MS = 10_000;

const signInSessionSchema = record({
  // Text or number as the Core API gives it; compare through sessionKey.
  id: v.union([v.string(), count()]),
  device_name: fieldOr(v.string(), ""),
  created_at: fieldOr(v.string(), ""),
});

const securityEventSchema = record({
  id: id(),
  created_at: fieldOr(v.string(), ""),
  action: fieldOr(v.string(), ""),
});

// Both lists must be lists; entries that are not valid records are dropped.
const sessionsAnswerSchema = record({
  sessions: listOf(signInSessionSchema),
  currentSession: field(v.union([v.string(), count()])),
});
const auditAnswerSchema = record({ events: listOf(securityEventSchema) });

export type SignInSession = v.InferOutput<typeof signInSessionSchema>;
export type SecurityEvent = v.InferOutput<typeof securityEventSchema>;

async function send(path: string, token: string, method = "GET", signal?: AbortSignal): Promise<unknown> {
  const response = await apiRequest(path, { method, token, timeoutMs: TIMEOUT_MS, signal });
  if (!isSuccess(response)) throw new Error(`HTTP ${response.status}`);
  if (response.status === 204) return null;
  // A success with an empty body carries nothing to read.
  return readJsonOrNull(response);
}

export async function loadSecurity(
  token: string,
  signal?: AbortSignal,
): Promise<{ sessions: SignInSession[]; currentSession: string; events: SecurityEvent[] }> {
  const [sessions, audit] = await Promise.all([send("/auth/sessions", token, "GET", signal), send("/auth/audit", token, "GET", signal)]);
  const sessionList = parseAnswer(sessionsAnswerSchema, sessions);
  const auditList = parseAnswer(auditAnswerSchema, audit);
  return { sessions: sessionList.sessions, currentSession: sessionKey(sessionList.currentSession), events: auditList.events };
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
