// The one request function behind every Core API call of the interface.
import { apiBase } from "../config/endpoints";
import { joinSignals } from "./abort";
import { sessionSignal } from "./sessionLifetime";

export interface ApiRequestOptions {
  method?: string;
  // Sent as "Bearer <token>" when not empty.
  token?: string;
  // Sent as JSON with its content type; no body means no content type.
  body?: unknown;
  timeoutMs?: number;
  cache?: RequestCache;
  signal?: AbortSignal;
  base?: string;
}

export function apiUrl(path: string, base: string = apiBase): string {
  return base + path;
}

// Every id placed in a path goes through this, so a "/" or "?" inside it stays part of the id.
export function pathId(id: string | number): string {
  return encodeURIComponent(String(id));
}

export const INVALID_ID = "Invalid id";

// An empty, "." or ".." segment would move the request to another endpoint (an id of ".." in
// "/admin/releases/{id}" names "/admin/"); such a path is refused before anything is sent.
export function checkPath(path: string): string {
  const route = path.split(/[?#]/, 1)[0];
  const segments = route.split("/").slice(1);
  // A URL parser reads "%2e" as a dot in these places, so it counts as one here too.
  const dots = (segment: string) => segment.replace(/%2e/gi, ".");
  if (segments.some((segment) => ["", ".", ".."].includes(dots(segment)))) {
    throw new Error(INVALID_ID);
  }
  return path;
}

// Sends the request; the time-out covers the whole exchange including reading the body.
export async function apiRequest(path: string, options: ApiRequestOptions = {}): Promise<Response> {
  checkPath(path);
  const headers: Record<string, string> = {};
  if (options.token) headers.Authorization = `Bearer ${options.token}`;
  let body: string | undefined;
  if (options.body !== undefined) {
    headers["Content-Type"] = "application/json";
    body = JSON.stringify(options.body);
  }
  // A request under a session ends with it, whoever made it.
  const session = options.token ? sessionSignal(options.token) : undefined;
  const joined = joinSignals(options.timeoutMs, options.signal, session);
  try {
    const response = await fetch(apiUrl(path, options.base), {
      method: options.method ?? "GET",
      headers,
      body,
      cache: options.cache ?? "default",
      signal: joined.signal,
    });
    // Read the body now, under the same signal, so a stalled body also hits the time-out.
    const text = await response.text();
    joined.release();
    if (session?.aborted) throw session.reason;
    return new Response([204, 205, 304].includes(response.status) ? null : text, {
      status: response.status,
      statusText: response.statusText,
      headers: response.headers,
    });
  } catch (error) {
    joined.release();
    throw error;
  }
}

// The last few answers' texts with what they parsed to. Polls mostly get the same answer again: the
// same text gives back the same object, so its schema check (see schema.ts) and the query layer's
// comparison with the held data both end at once. Answers are read-only, as query data is.
const RECENT_ANSWERS = 16;
const RECENT_ANSWER_CHARS = 128 * 1024;
const recentAnswers = new Map<string, unknown>();

export function parseJson(text: string): unknown {
  if (recentAnswers.has(text)) {
    const held = recentAnswers.get(text);
    // The newest use goes last, so the polls' answers stay while one-off answers leave first.
    recentAnswers.delete(text);
    recentAnswers.set(text, held);
    return held;
  }
  const value = JSON.parse(text) as unknown;
  if (text.length <= RECENT_ANSWER_CHARS && typeof value === "object" && value !== null) {
    if (recentAnswers.size >= RECENT_ANSWERS) recentAnswers.delete(recentAnswers.keys().next().value as string);
    recentAnswers.set(text, value);
  }
  return value;
}

// Reads a JSON answer; an empty body reads as null. What it gives is unchecked: it goes through a
// schema before anything reads it.
export async function readJsonOrNull(response: Response): Promise<unknown> {
  const text = await response.text();
  if (text.trim() === "") return null;
  return parseJson(text);
}

// Reads a JSON answer; an empty or unreadable body fails with the JSON reader's message.
export async function readJson(response: Response): Promise<unknown> {
  return parseJson(await response.text());
}

export function isSuccess(response: Response): boolean {
  return response.status >= 200 && response.status <= 299;
}

// A failure that carries the status and the parsed answer for callers that want them.
export class ApiStatusError extends Error {
  readonly status: number;
  readonly answer: unknown;

  constructor(message: string, status: number, answer: unknown = null) {
    super(message);
    this.name = "Error";
    this.status = status;
    this.answer = answer;
  }
}

// The `error` text of an answer object, when it has one.
export function answerError(answer: unknown): string | null {
  if (answer && typeof answer === "object" && typeof (answer as { error?: unknown }).error === "string") {
    const text = (answer as { error: string }).error;
    return text === "" ? null : text;
  }
  return null;
}

// Display text of a failure: the message of an error, the text itself of a native rejection.
export function errorMessage(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error || error instanceof DOMException) return error.message;
  return String(error);
}

// The text form of a failure raised inside the interface: kind, colon, blank, message.
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  if (error instanceof DOMException) return `${error.name}: ${error.message}`;
  return String(error);
}
