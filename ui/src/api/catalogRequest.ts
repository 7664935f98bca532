// The request function of the Core API's "/wendrel" group: the catalog, the partner portal, the image
// upload and platform administration all go through it.
import { apiBase } from "../config/endpoints";
import { joinSignals } from "./abort";
import { answerError, checkPath } from "./request";

export interface CatalogRequestOptions {
  method?: string;
  // A JSON text; giving one adds the JSON content type.
  body?: string;
  headers?: Record<string, string>;
  // The caller's own signal; with one, this function sets no time-out of its own.
  signal?: AbortSignal;
}

// A refusal of the Core API: the message is its `error` text, `data` the parsed answer.
export class CatalogRequestError extends Error {
  readonly status: number;
  readonly data: unknown;

  constructor(message: string, status: number, data: unknown) {
    super(message);
    this.name = "Error";
    this.status = status;
    this.data = data;
  }
}

export const DEFAULT_TIMEOUT_MS = 15_000;
export const LONG_TIMEOUT_MS = 120_000;

// Pack imports and release decisions may take long on the Core API side.
export function catalogTimeout(path: string): number {
  return path.includes("/modrinth") || path.startsWith("/admin/releases/") ? LONG_TIMEOUT_MS : DEFAULT_TIMEOUT_MS;
}

export function catalogUrl(path: string, base: string = apiBase): string {
  return `${base}/wendrel${path}`;
}

// The answer is unchecked: callers pass it through a schema.
export async function catalogRequest(token: string, path: string, options: CatalogRequestOptions = {}): Promise<unknown> {
  checkPath(path);
  const headers: Record<string, string> = {};
  if (token) headers.Authorization = `Bearer ${token}`;
  if (options.body !== undefined) headers["Content-Type"] = "application/json";
  Object.assign(headers, options.headers ?? {});
  const joined = joinSignals(options.signal ? undefined : catalogTimeout(path), options.signal);
  let status: number;
  let text: string;
  try {
    const response = await fetch(catalogUrl(path), {
      method: options.method ?? "GET",
      headers,
      body: options.body,
      cache: "no-store",
      signal: joined.signal,
    });
    status = response.status;
    // Read under the same signal, so a stalled body also meets the time-out.
    text = await response.text();
  } finally {
    joined.release();
  }
  const ok = status >= 200 && status <= 299;
  // An empty answer (a 204, or a refusal without a body) reads as null rather than as broken JSON.
  const data: unknown = text.trim() === "" ? null : JSON.parse(text);
  if (!ok) throw new CatalogRequestError(answerError(data) ?? "Request failed", status, data);
  return data;
}

// The same call under a caller's lifetime signal, keeping this function's own time-out for the path.
export function catalogRequestWithin(
  token: string,
  path: string,
  lifetime: AbortSignal,
  options: Omit<CatalogRequestOptions, "signal"> = {},
): Promise<unknown> {
  const joined = joinSignals(catalogTimeout(path), lifetime);
  return catalogRequest(token, path, { ...options, signal: joined.signal }).finally(() => joined.release());
}
