// "/player/minecraft": the game-account link. Every answer is read as JSON whatever its status; a
// failure carries the answer's `error` text, else "HTTP " and the status.
import { answerError, apiRequest, isSuccess, readJson } from "../api/request";

export const MINECRAFT_TIMEOUT_MS = 65_000;

export interface MinecraftProfile {
  name?: string;
  uuid?: string;
  verifiedAt?: unknown;
}

export interface PendingVerification {
  userCode: string;
  verificationUri: string;
  // Milliseconds since the epoch.
  expiresAt: number;
  // Milliseconds.
  interval: number;
}

export interface MinecraftLink {
  configured?: boolean;
  profile?: MinecraftProfile | null;
  pending?: PendingVerification | null;
}

export interface MinecraftPoll {
  state?: string;
  profile?: MinecraftProfile | null;
  interval?: number;
}

export type MinecraftAction = "start" | "poll" | "cancel" | "unlink";

async function send<T>(token: string, method: "GET" | "POST", body?: { action: MinecraftAction }): Promise<T> {
  const response = await apiRequest("/player/minecraft", { method, token, body, timeoutMs: MINECRAFT_TIMEOUT_MS, cache: "no-store" });
  const answer = await readJson<unknown>(response);
  if (!isSuccess(response)) throw new Error(answerError(answer) ?? `HTTP ${response.status}`);
  return answer as T;
}

// The link as the GET gives it. An answer that is not an object fails visibly; a `pending` that is not
// a usable verification counts as none.
export async function loadMinecraftLink(token: string): Promise<MinecraftLink> {
  const answer = await send<unknown>(token, "GET");
  if (!isRecord(answer)) throw new Error("Invalid answer");
  return {
    configured: typeof answer.configured === "boolean" ? answer.configured : undefined,
    profile: isRecord(answer.profile) ? (answer.profile as MinecraftProfile) : null,
    pending: pendingOf(answer.pending),
  };
}

export function minecraftAction<T = unknown>(token: string, action: MinecraftAction): Promise<T> {
  return send<T>(token, "POST", { action });
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// A verification in progress, or null when the answer is not one: the code and the address must be
// texts and the expiry a number of milliseconds, else the code could be polled for good.
export function pendingOf(answer: unknown): PendingVerification | null {
  if (!isRecord(answer)) return null;
  const { userCode, verificationUri, expiresAt, interval } = answer;
  if (typeof userCode !== "string" || typeof verificationUri !== "string") return null;
  if (typeof expiresAt !== "number" || !Number.isFinite(expiresAt)) return null;
  return {
    userCode,
    verificationUri,
    expiresAt,
    interval: typeof interval === "number" && Number.isFinite(interval) ? interval : 0,
  };
}

// The answer to "start": a verification, or a failure of its own for anything else.
export async function startVerification(token: string): Promise<PendingVerification> {
  const pending = pendingOf(await minecraftAction(token, "start"));
  if (!pending) throw new Error("Invalid answer");
  return pending;
}

export const MIN_POLL_WAIT_MS = 5_000;

// The wait before the next poll: at least 5 s; the answer's own interval, or the previous wait when it
// gives none.
export function nextPollWait(previousWait: number, answerInterval: unknown): number {
  const asked = typeof answerInterval === "number" && Number.isFinite(answerInterval) && answerInterval > 0 ? answerInterval : previousWait;
  return Math.max(MIN_POLL_WAIT_MS, asked);
}
