// Finds the newest PNG in the backgrounds folder and turns it into a picture address, reading and
// decoding only when the newest file changed.
import type { DirEntry, FileInfo } from "../bridge";

export const BACKGROUNDS_FOLDER = "backgrounds";
export const MAX_BACKGROUND_BYTES = 31_457_280;
export const BACKGROUND_TOO_LARGE = "PNG překračuje limit 30 MB.";
export const BACKGROUND_NOT_PNG = "Neplatný PNG obrázek.";

export interface BackgroundScanDeps {
  mkdir(path: string): Promise<void>;
  readDir(path: string): Promise<DirEntry[]>;
  stat(path: string): Promise<FileInfo>;
  readFile(path: string): Promise<Uint8Array>;
  createUrl(bytes: Uint8Array): string;
  revokeUrl(url: string): void;
  decode(url: string): Promise<void>;
}

export type BackgroundScanResult =
  | { kind: "none" }
  | { kind: "unchanged" }
  | { kind: "picture"; url: string; name: string; signature: string };

interface Candidate {
  name: string;
  mtime: number;
  size: number;
}

export function newestFirst(a: Candidate, b: Candidate): number {
  if (a.mtime !== b.mtime) return b.mtime - a.mtime;
  return a.name.localeCompare(b.name);
}

// Throws on any failure; the caller logs it and leaves the screen as it is.
export async function scanBackgrounds(deps: BackgroundScanDeps, heldSignature: string): Promise<BackgroundScanResult> {
  await deps.mkdir(BACKGROUNDS_FOLDER);
  const entries = await deps.readDir(BACKGROUNDS_FOLDER);
  const pngs = entries.filter((entry) => entry.isFile && entry.name.toLowerCase().endsWith(".png"));
  const candidates: Candidate[] = [];
  for (const entry of pngs) {
    const info = await deps.stat(`${BACKGROUNDS_FOLDER}/${entry.name}`);
    candidates.push({ name: entry.name, mtime: typeof info.mtime === "number" ? info.mtime : 0, size: info.size });
  }
  if (candidates.length === 0) return { kind: "none" };
  candidates.sort(newestFirst);
  const newest = candidates[0];
  const signature = `${newest.name}:${newest.mtime}:${newest.size}`;
  if (signature === heldSignature) return { kind: "unchanged" };
  if (newest.size > MAX_BACKGROUND_BYTES) throw new Error(BACKGROUND_TOO_LARGE);
  const bytes = await deps.readFile(`${BACKGROUNDS_FOLDER}/${newest.name}`);
  const url = deps.createUrl(bytes);
  try {
    await deps.decode(url);
  } catch {
    deps.revokeUrl(url);
    throw new Error(BACKGROUND_NOT_PNG);
  }
  return { kind: "picture", url, name: newest.name, signature };
}
