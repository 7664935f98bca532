// Shapes of the native side's answers. The desktop shell writes every key of its records (nulls
// included), so these are strict: a missing key, a wrong type or an answer of another kind fails the
// call it answered, exactly like a rejected call, and never reaches a view.
import { count, record, text, v } from "./schema";

const flag = () => v.boolean();
const optionalFlag = () => v.optional(v.boolean());

export const javaInfoSchema = record({
  path: text(),
  version: v.nullable(text()),
  source: text(),
});

export const runtimeStatusSchema = record({
  os: text(),
  arch: text(),
  root: text(),
  prepared: flag(),
  java: v.nullable(javaInfoSchema),
  managedJava: flag(),
  freeBytes: v.nullable(count()),
  ramMb: count(),
  installedVersion: v.nullable(text()),
  cindralProfileReady: flag(),
  managedCindralReady: flag(),
});

export const gameSessionSchema = record({
  revision: count(),
  phase: text(),
  pid: v.nullable(count()),
  startedAtMs: v.nullable(count()),
  endedAtMs: v.nullable(count()),
  durationMs: count(),
  exitCode: v.nullable(count()),
  ramMb: v.nullable(count()),
  logPath: v.nullable(text()),
  output: text(),
  error: v.nullable(text()),
  game: flag(),
});

export const installProgressSchema = record({
  phase: text(),
  current: count(),
  total: count(),
  downloadedBytes: count(),
  fileName: text(),
  remainingBytes: v.nullable(count()),
});

// `authenticationRequired` comes too; nothing reads it.
export const launchCheckSchema = record({
  minecraft: text(),
  fabric: text(),
  mainClass: text(),
  ramMb: count(),
  javaVersion: text(),
  classpathEntries: count(),
  nativeJars: count(),
  checkedAssets: count(),
  jvmArgumentCount: count(),
  gameArgumentCount: count(),
});

export const javaProbeSchema = record({
  pid: count(),
  exitCode: v.nullable(count()),
  success: flag(),
  timedOut: flag(),
  durationMs: count(),
  ramMb: count(),
  logPath: text(),
  output: text(),
});

// The stored sign-in: the token in the form the native side keeps it, or null for none.
export const storedTokenSchema = v.nullable(v.pipe(v.string(), v.regex(/^[0-9a-f]{64}$/)));

// The offered application version: a non-empty text, or null for nothing on offer.
export const offeredVersionSchema = v.nullable(v.pipe(v.string(), v.nonEmpty()));

// The pack version installed for a server, or null for none.
export const installedVersionSchema = v.nullable(text());

// One entry of a folder listing; the whole listing fails when one entry does not fit.
export const dirEntrySchema = record({
  name: text(),
  isFile: flag(),
  isDirectory: optionalFlag(),
  isSymlink: optionalFlag(),
});
export const dirListingSchema = v.array(dirEntrySchema);

// A missing modification time reads as null.
export const fileInfoSchema = record({
  size: count(),
  mtime: v.optional(v.nullable(count()), null),
});

export const pathSchema = v.pipe(v.string(), v.nonEmpty());

export type JavaInfo = v.InferOutput<typeof javaInfoSchema>;
export type RuntimeStatus = v.InferOutput<typeof runtimeStatusSchema>;
export type GameSession = v.InferOutput<typeof gameSessionSchema>;
export type InstallProgress = v.InferOutput<typeof installProgressSchema>;
export type LaunchCheck = v.InferOutput<typeof launchCheckSchema>;
export type JavaProbe = v.InferOutput<typeof javaProbeSchema>;
export type DirEntry = v.InferOutput<typeof dirEntrySchema>;
export type FileInfo = v.InferOutput<typeof fileInfoSchema>;
