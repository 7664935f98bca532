// The page's one road to the native side. The desktop shell injects `window.__VESK__`; a failed
// call rejects with the error text itself (a string). Browser tests put their own object there.

declare global {
  interface Window {
    __VESK__?: { invoke(name: string, args?: unknown): Promise<unknown> };
  }
}

export function invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = window.__VESK__;
  if (!bridge) return Promise.reject("Desktop app required.");
  return bridge.invoke(name, args) as Promise<T>;
}

// Base folder code of the application-data folder in the shell's list of base folders.
export const APP_DATA_BASE_DIR = 14;

export interface DirEntry {
  name: string;
  isFile: boolean;
  isDirectory?: boolean;
  isSymlink?: boolean;
}

export interface FileInfo {
  size: number;
  mtime: number | null;
}

export function fsMkdir(path: string): Promise<void> {
  return invoke<unknown>("plugin:fs|mkdir", {
    path,
    options: { baseDir: APP_DATA_BASE_DIR, recursive: true },
  }).then(() => undefined);
}

export function fsReadDir(path: string): Promise<DirEntry[]> {
  return invoke<DirEntry[]>("plugin:fs|read_dir", { path, options: { baseDir: APP_DATA_BASE_DIR } });
}

export function fsStat(path: string): Promise<FileInfo> {
  return invoke<FileInfo>("plugin:fs|stat", { path, options: { baseDir: APP_DATA_BASE_DIR } });
}

// The shell answers bytes as an ArrayBuffer; a plain number list is accepted too.
export async function fsReadFile(path: string): Promise<Uint8Array> {
  const answer = await invoke<unknown>("plugin:fs|read_file", { path, options: { baseDir: APP_DATA_BASE_DIR } });
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (ArrayBuffer.isView(answer)) return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]);
  throw new Error("unexpected file contents from the shell");
}

export function resolveAppDataDirectory(): Promise<string> {
  return invoke<string>("plugin:path|resolve_directory", { directory: APP_DATA_BASE_DIR });
}

export function joinPaths(paths: string[]): Promise<string> {
  return invoke<string>("plugin:path|join", { paths });
}

export function openPath(path: string): Promise<void> {
  return invoke<unknown>("plugin:opener|open_path", { path }).then(() => undefined);
}

export function openUrl(url: string): Promise<void> {
  return invoke<unknown>("plugin:opener|open_url", { url }).then(() => undefined);
}
