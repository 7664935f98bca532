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
  const answer = await readJson(response);
  if (!isSuccess(response)) throw new Error(answerError(answer) ?? `HTTP ${response.status}`);
  return answer as T;
}

export function loadMinecraftLink(token: string): Promise<MinecraftLink> {
  return send<MinecraftLink>(token, "GET");
}

export function minecraftAction<T = unknown>(token: string, action: MinecraftAction): Promise<T> {
  return send<T>(token, "POST", { action });
}

export function pendingOf(answer: unknown): PendingVerification | null {
  if (!answer || typeof answer !== "object") return null;
  const { userCode, verificationUri, expiresAt, interval } = answer as Record<string, unknown>;
  return {
    userCode: String(userCode ?? ""),
    verificationUri: String(verificationUri ?? ""),
    expiresAt: Number(expiresAt),
    interval: typeof interval === "number" && Number.isFinite(interval) ? interval : 0,
  };
}

export const MIN_POLL_WAIT_MS = 5_000;

// The wait before the next poll: at least 5 s; the answer's own interval, or the previous wait when it
// gives none.
export function nextPollWait(previousWait: number, answerInterval: unknown): number {
  const asked = typeof answerInterval === "number" && Number.isFinite(answerInterval) && answerInterval > 0 ? answerInterval : previousWait;
  return Math.max(MIN_POLL_WAIT_MS, asked);
}
