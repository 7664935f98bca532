// The two public Core API documents of the launcher: no sign-in, never from the browser cache.
import { apiRequest, isSuccess, readJson } from "../api/request";
import { parseAnswer, v } from "../api/schema";
import { RELEASE_TIMEOUT_MS, SERVER_TIMEOUT_MS } from "./constants";
import { releaseDocumentSchema, serverDocumentSchema, type ReleaseDocument, type ServerDocument } from "./gameSchema";

async function publicDocument<S extends v.GenericSchema<unknown, unknown>>(
  path: string,
  schema: S,
  timeoutMs: number,
  signal?: AbortSignal,
): Promise<v.InferOutput<S>> {
  const response = await apiRequest(path, { timeoutMs, cache: "no-store", signal });
  if (!isSuccess(response)) throw new Error(`HTTP ${response.status}`);
  // Anything but an object leaves the views nothing to read.
  return parseAnswer(schema, await readJson(response), "Invalid document");
}

export function fetchRelease(signal?: AbortSignal): Promise<ReleaseDocument> {
  return publicDocument("/game/release", releaseDocumentSchema, RELEASE_TIMEOUT_MS, signal);
}

export function fetchGameServer(signal?: AbortSignal): Promise<ServerDocument> {
  return publicDocument("/game/server", serverDocumentSchema, SERVER_TIMEOUT_MS, signal);
}
