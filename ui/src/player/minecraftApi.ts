// "/player/minecraft": the game-account link. Every answer is read as JSON whatever its status; a
// failure carries the answer's `error` text, else "HTTP " and the status.
import { answerError, apiRequest, isSuccess, readJson } from "../api/request";
import { count, field, nullableField, readAnswer, record, text, v } from "../api/schema";

export const MINECRAFT_TIMEOUT_MS = 65_000;

const profileSchema = record({ name: field(text()), uuid: field(text()), verifiedAt: field(v.unknown()) });
const pollSchema = record({ state: field(text()), profile: nullableField(profileSchema), interval: field(count()) });

export type MinecraftProfile = v.InferOutput<typeof profileSchema>;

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

export type MinecraftPoll = v.InferOutput<typeof pollSchema>;

export type MinecraftAction = "start" | "poll" | "cancel" | "unlink";

// The answer is unchecked here; each reader below passes it through its schema.
async function send(token: string, method: "GET" | "POST", body?: { action: MinecraftAction }): Promise<unknown> {
  const response = await apiRequest("/player/minecraft", { method, token, body, timeoutMs: MINECRAFT_TIMEOUT_MS, cache: "no-store" });
  const answer = await readJson(response);
  if (!isSuccess(response)) throw new Error(answerError(answer) ?? `HTTP ${response.status}`);
  return answer;
}

// The link as the GET gives it. An answer that is not an object fails visibly; a `pending` that is not
// a usable verification counts as none.
export async function loadMinecraftLink(token: string): Promise<MinecraftLink> {
  const answer = await send(token, "GET");
  if (!isRecord(answer)) throw new Error("Invalid answer");
  return {
    configured: typeof answer.configured === "boolean" ? answer.configured : undefined,
    profile: readAnswer(profileSchema, answer.profile),
    pending: pendingOf(answer.pending),
  };
}

export function minecraftAction(token: string, action: MinecraftAction): Promise<unknown> {
  return send(token, "POST", { action });
}

// One poll of a verification in progress; an answer that is not a record reads as no news.
export async function pollVerification(token: string): Promise<MinecraftPoll> {
  return readAnswer(pollSchema, await minecraftAction(token, "poll")) ?? {};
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
