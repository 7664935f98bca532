// The Core API and native calls of the sign-in.
import { storedTokenSchema } from "../api/bridgeSchemas";
import { invoke, invokeChecked } from "../bridge";
import { answerError, apiRequest, isSuccess, readJson } from "../api/request";
import { field, looseRecord, parseAnswer, readAnswer, text, v } from "../api/schema";
import type { AccountProfile } from "./contexts";

// The account profile of GET /auth/me: the other keys are kept for the views that read them.
const profileSchema = looseRecord({ username: field(text()), email: field(text()), rank: field(text()) });

export const SIGN_IN_FAILED = "Microsoft sign-in could not be completed.";

const START_TIMEOUT_MS = 25_000;
const POLL_TIMEOUT_MS = 65_000;
const SESSION_TIMEOUT_MS = 10_000;

export type DeviceCodeAction = "start" | "poll" | "cancel";

// The answer is read as JSON before its status is looked at.
export async function deviceCodeRequest(
  action: DeviceCodeAction,
  ticket?: string,
  signal?: AbortSignal,
): Promise<Record<string, unknown>> {
  const body: Record<string, unknown> = { action };
  if (ticket !== undefined) body.ticket = ticket;
  const response = await apiRequest("/auth/microsoft", {
    method: "POST",
    body,
    cache: "no-store",
    timeoutMs: action === "poll" ? POLL_TIMEOUT_MS : START_TIMEOUT_MS,
    signal,
  });
  const answer = await readJson(response);
  if (!isSuccess(response)) throw new Error(answerError(answer) ?? SIGN_IN_FAILED);
  return readAnswer(v.record(v.string(), v.unknown()), answer) ?? {};
}

export function authRequest(path: string, token: string, method = "GET", signal?: AbortSignal): Promise<Response> {
  return apiRequest(`/auth${path}`, { method, token, cache: "no-store", timeoutMs: SESSION_TIMEOUT_MS, signal });
}

// A 401: the session is gone. Its message is empty so the sign-in view shows nothing.
export class UnauthorizedError extends Error {
  constructor() {
    super("");
    this.name = "Error";
  }
}

export function statusError(status: number): Error {
  return new Error(`API: HTTP ${status}`);
}

export async function fetchProfile(token: string, signal?: AbortSignal): Promise<AccountProfile> {
  const response = await authRequest("/me", token, "GET", signal);
  if (response.status === 401) throw new UnauthorizedError();
  if (!isSuccess(response)) throw statusError(response.status);
  return parseAnswer(profileSchema, await readJson(response), "API: invalid profile");
}

// A 401 counts as success: the server no longer knows the session.
export async function endServerSession(token: string): Promise<void> {
  const response = await authRequest("/logout", token, "POST");
  if (response.status === 401 || isSuccess(response)) return;
  throw statusError(response.status);
}

export function forgetStoredSession(token: string): Promise<unknown> {
  return invoke("forget_vesk_session", { token });
}

export function loadStoredSession(): Promise<string | null> {
  return invokeChecked("load_vesk_session", storedTokenSchema);
}

export function saveStoredSession(token: string | null): Promise<unknown> {
  return invoke("save_vesk_session", { token });
}
