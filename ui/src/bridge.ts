// The page's one road to the native side. The desktop shell injects `window.__VESK__`; a failed
// call rejects with the error text itself (a string). Browser tests put their own object there.
import { dirListingSchema, fileInfoSchema, pathSchema, type DirEntry, type FileInfo } from "./api/bridgeSchemas";
import { INVALID_ANSWER, v } from "./api/schema";

declare global {
  interface Window {
    __VESK__?: { invoke(name: string, args?: unknown): Promise<unknown> };
  }
}

export type { DirEntry, FileInfo } from "./api/bridgeSchemas";

// A call whose answer is not read.
export function invoke(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const bridge = window.__VESK__;
  if (!bridge) return Promise.reject("Desktop app required.");
  return bridge.invoke(name, args);
}

// A call whose answer is read: one that does not fit its schema fails the call with INVALID_ANSWER, as a
// rejected call would, so every caller already handles it.
export async function invokeChecked<S extends v.GenericSchema<unknown, unknown>>(
  name: string,
  schema: S,
  args: Record<string, unknown> = {},
): Promise<v.InferOutput<S>> {
  const result = v.safeParse(schema, await invoke(name, args));
  if (!result.success) throw INVALID_ANSWER;
  return result.output;
}

// Base folder code of the application-data folder in the shell's list of base folders.
export const APP_DATA_BASE_DIR = 14;

export function fsMkdir(path: string): Promise<void> {
  return invoke("plugin:fs|mkdir", {
    path,
    options: { baseDir: APP_DATA_BASE_DIR, recursive: true },
  }).then(() => undefined);
}

export function fsReadDir(path: string): Promise<DirEntry[]> {
  return invokeChecked("plugin:fs|read_dir", dirListingSchema, { path, options: { baseDir: APP_DATA_BASE_DIR } });
}

export function fsStat(path: string): Promise<FileInfo> {
  return invokeChecked("plugin:fs|stat", fileInfoSchema, { path, options: { baseDir: APP_DATA_BASE_DIR } });
}

// The shell answers bytes as an ArrayBuffer; a plain number list is accepted too.
export async function fsReadFile(path: string): Promise<Uint8Array> {
  const answer = await invoke("plugin:fs|read_file", { path, options: { baseDir: APP_DATA_BASE_DIR } });
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (ArrayBuffer.isView(answer)) return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]);
  throw new Error("unexpected file contents from the shell");
}

export function resolveAppDataDirectory(): Promise<string> {
  return invokeChecked("plugin:path|resolve_directory", pathSchema, { directory: APP_DATA_BASE_DIR });
}

export function joinPaths(paths: string[]): Promise<string> {
  return invokeChecked("plugin:path|join", pathSchema, { paths });
}

export function openPath(path: string): Promise<void> {
  return invoke("plugin:opener|open_path", { path }).then(() => undefined);
}

export function openUrl(url: string): Promise<void> {
  return invoke("plugin:opener|open_url", { url }).then(() => undefined);
}
