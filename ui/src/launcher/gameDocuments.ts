// The two public Core API documents of the launcher: no sign-in, never from the browser cache.
import { apiRequest, isSuccess, readJson } from "../api/request";
import { RELEASE_TIMEOUT_MS, SERVER_TIMEOUT_MS } from "./constants";
import type { ReleaseDocument, ServerDocument } from "./types";

async function publicDocument<T>(path: string, timeoutMs: number, signal?: AbortSignal): Promise<T> {
  const response = await apiRequest(path, { timeoutMs, cache: "no-store", signal });
  if (!isSuccess(response)) throw new Error(`HTTP ${response.status}`);
  const answer = await readJson<unknown>(response);
  // Anything but an object would leave the views nothing to read.
  if (!answer || typeof answer !== "object" || Array.isArray(answer)) throw new Error("Invalid document");
  return answer as T;
}

export function fetchRelease(signal?: AbortSignal): Promise<ReleaseDocument> {
  return publicDocument<ReleaseDocument>("/game/release", RELEASE_TIMEOUT_MS, signal);
}

export function fetchGameServer(signal?: AbortSignal): Promise<ServerDocument> {
  return publicDocument<ServerDocument>("/game/server", SERVER_TIMEOUT_MS, signal);
}
