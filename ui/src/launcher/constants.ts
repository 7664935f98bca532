import type { ReleaseDocument } from "./types";

// The official launcher profile that may be played; must agree with the versions the native side pins.
export const PROFILE_MINECRAFT = "26.3";
export const PROFILE_FABRIC = "0.20.1";
export const PROFILE_LABEL = "POLTARU 26.3 · Fabric 0.20.1";

// Host and port of the maker's own game server, a build setting (the same address the native side checks).
export const ownServerAddress: string = import.meta.env.VITE_OWN_SERVER_ADDRESS || "play.poltaru.invalid:25565";

// Stands for the absence of release information.
export const offlineRelease: ReleaseDocument = Object.freeze({ release: null, installationEnabled: false, launchEnabled: false });

export const SESSION_POLL_MS = 500;
export const PROGRESS_POLL_MS = 500;
export const RELEASE_POLL_MS = 15_000;
export const SERVER_POLL_MS = 10_000;
export const RELEASE_TIMEOUT_MS = 7_000;
export const SERVER_TIMEOUT_MS = 5_000;

// The memory field's bounds; narrower than the native side's 1024–32768.
export const RAM_MIN_MB = 1024;
export const RAM_MAX_MB = 8192;
export const RAM_STEP_MB = 512;
