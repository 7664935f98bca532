// The launcher's decisions, kept apart from the views so they can be checked one by one.
import { PROFILE_FABRIC, PROFILE_MINECRAFT, RAM_MAX_MB, RAM_MIN_MB, RAM_STEP_MB } from "./constants";
import type { GameSession, InstallProgress, LauncherAction, ProgressSample, ReleaseDocument, RuntimeStatus } from "./types";

export function chooseLauncherAction(installedVersion: string | null, releaseVersion: string | null): LauncherAction {
  if (!installedVersion) return "install";
  if (releaseVersion && releaseVersion !== installedVersion) return "update";
  return "play";
}

// An answer overtaken by a newer one never wins: the native side raises `revision` at every start and end.
// An answer that is not a session record (null, a number) leaves the held one as it was.
export function mergeSession(held: GameSession | null, next: GameSession | null | undefined): GameSession | null {
  if (!next || typeof next !== "object" || typeof next.revision !== "number") return held;
  if (!held || next.revision > held.revision) return next;
  if (next.revision < held.revision) return held;
  // An unchanged answer keeps the held object, so the twice-a-second poll does not redraw the view.
  const same = (Object.keys(next) as (keyof GameSession)[]).every((key) => Object.is(next[key], held[key]));
  return same && Object.keys(held).length === Object.keys(next).length ? held : next;
}

export function hasInstalledProfileObject(release: ReleaseDocument): boolean {
  return typeof release.installedProfile === "object" && release.installedProfile !== null;
}

export function installedProfileReady(status: RuntimeStatus | null, release: ReleaseDocument): boolean {
  const profile = release.installedProfile;
  return (
    status?.cindralProfileReady === true &&
    hasInstalledProfileObject(release) &&
    profile?.minecraftVersion === PROFILE_MINECRAFT &&
    profile?.fabricVersion === PROFILE_FABRIC
  );
}

export interface ProgressClock {
  bytes: number;
  time: number;
}

// Speed is 0 for the first answer of a poll run, else bytes per second since the previous answer.
export function progressSample(previous: ProgressClock | null, answer: InstallProgress, now: number): ProgressSample {
  const bytes = Number(answer.downloadedBytes) || 0;
  const speed = previous ? Math.max(0, ((bytes - previous.bytes) * 1000) / Math.max(1, now - previous.time)) : 0;
  return { ...answer, speed };
}

// The memory field's text as a value that may be saved, or null.
export function validRam(text: string): number | null {
  if (text.trim() === "") return null;
  const value = Number(text);
  if (!Number.isInteger(value) || value < RAM_MIN_MB || value > RAM_MAX_MB || value % RAM_STEP_MB !== 0) return null;
  return value;
}

const MIB = 1_048_576;

export function mib(bytes: number): string {
  return (bytes / MIB).toFixed(1);
}

// "12.5 MiB · 2.0 MiB/s " and, with a known remainder, " · 40.0 MiB · 20 s" (or "—" without a speed).
export function progressLine(progress: ProgressSample | null): string {
  const downloaded = progress?.downloadedBytes ?? 0;
  const speed = progress?.speed ?? 0;
  let line = `${mib(downloaded)} MiB · ${mib(speed)} MiB/s `;
  const remaining = progress?.remainingBytes;
  if (remaining !== null && remaining !== undefined) {
    const time = speed > 0 ? `${Math.ceil(remaining / speed)} s` : "—";
    line += ` · ${mib(remaining)} MiB · ${time}`;
  }
  return line;
}
