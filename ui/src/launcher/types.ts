// Records of the native runtime commands and the two public Core API documents, as their schemas give them.
import type { GameSession, InstallProgress, JavaProbe, LaunchCheck, RuntimeStatus } from "../api/bridgeSchemas";
import type { ReleaseDocument, ServerDocument } from "./gameSchema";
export type { GameSession, InstallProgress, JavaInfo, JavaProbe, LaunchCheck, RuntimeStatus } from "../api/bridgeSchemas";
export type { ReleaseDocument, ServerDocument } from "./gameSchema";

// A progress answer with the download speed computed from the previous one, in bytes per second.
export type ProgressSample = InstallProgress & { speed: number };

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
