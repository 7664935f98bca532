// Records of the native runtime commands; the two public Core API documents come from their schemas.
import type { ReleaseDocument, ServerDocument } from "./gameSchema";
export type { ReleaseDocument, ServerDocument } from "./gameSchema";

export interface JavaInfo {
  path: string;
  version: string | null;
  source: string;
}

export interface RuntimeStatus {
  os: string;
  arch: string;
  root: string;
  prepared: boolean;
  java: JavaInfo | null;
  managedJava: boolean;
  freeBytes: number | null;
  ramMb: number;
  installedVersion: string | null;
  cindralProfileReady: boolean;
  managedCindralReady: boolean;
}

export interface GameSession {
  revision: number;
  phase: string;
  pid: number | null;
  startedAtMs: number | null;
  endedAtMs: number | null;
  durationMs: number;
  exitCode: number | null;
  ramMb: number | null;
  logPath: string | null;
  output: string;
  error: string | null;
  game: boolean;
}

export interface InstallProgress {
  phase: string;
  current: number;
  total: number;
  downloadedBytes: number;
  fileName: string;
  remainingBytes: number | null;
}

// A progress answer with the download speed computed from the previous one, in bytes per second.
export type ProgressSample = InstallProgress & { speed: number };

export interface LaunchCheck {
  minecraft: string;
  fabric: string;
  mainClass: string;
  ramMb: number;
  javaVersion: string;
  classpathEntries: number;
  nativeJars: number;
  checkedAssets: number;
  jvmArgumentCount: number;
  gameArgumentCount: number;
  authenticationRequired: boolean;
}

export interface JavaProbe {
  pid: number;
  exitCode: number | null;
  success: boolean;
  timedOut: boolean;
  durationMs: number;
  ramMb: number;
  logPath: string;
  output: string;
}

export type LauncherAction = "install" | "update" | "play";

export interface Runtime {
  status: RuntimeStatus | null;
  server: ServerDocument;
  release: ReleaseDocument;
  releaseOnline: boolean;
  installedProfile: boolean;
  managedCindral: boolean;
  error: string;
  busy: boolean;
  session: GameSession | null;
  sessionActive: boolean;
  sessionBusy: boolean;
  installing: boolean;
  progress: ProgressSample | null;
  launchCheck: LaunchCheck | null;
  checkingLaunch: boolean;
  probe: JavaProbe | null;
  probing: boolean;
  play: (serverSlug: string) => Promise<boolean>;
  install: () => Promise<void>;
  refresh: () => Promise<void>;
  prepare: () => Promise<void>;
  saveRam: (ramMb: number) => Promise<void>;
  checkLaunch: () => Promise<void>;
  probeJava: () => Promise<void>;
  startSession: (fail?: boolean) => Promise<void>;
  stopSession: () => Promise<void>;
}
