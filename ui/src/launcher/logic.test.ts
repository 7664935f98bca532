import { describe, expect, it } from "vitest";
import { chooseLauncherAction, installedProfileReady, mergeSession, progressLine, progressSample, validRam } from "./logic";
import type { GameSession, ReleaseDocument, RuntimeStatus } from "./types";

const session = (revision: number, phase = "running"): GameSession => ({
  revision,
  phase,
  pid: 1,
  startedAtMs: 1,
  endedAtMs: null,
  durationMs: 0,
  exitCode: null,
  ramMb: 4096,
  logPath: null,
  output: "",
  error: null,
  game: true,
});

describe("chooseLauncherAction", () => {
  it.each([
    ["nothing installed", null, "26.3.1", "install"],
    ["empty installed version", "", "26.3.1", "install"],
    ["newer release", "26.3.0", "26.3.1", "update"],
    ["same version", "26.3.1", "26.3.1", "play"],
    ["no release version", "26.3.1", null, "play"],
    ["empty release version", "26.3.1", "", "play"],
  ])("%s", (_name, installed, release, expected) => {
    expect(chooseLauncherAction(installed, release)).toBe(expected);
  });
});

describe("session revision rule", () => {
  it("drops a smaller revision and takes an equal or larger one", () => {
    const held = session(3);
    expect(mergeSession(held, session(2, "completed"))).toBe(held);
    const equal = session(3, "completed");
    expect(mergeSession(held, equal)).toBe(equal);
    const newer = session(4, "failed");
    expect(mergeSession(held, newer)).toBe(newer);
    expect(mergeSession(null, session(0, "idle"))?.phase).toBe("idle");
  });

  it("keeps the held session when the answer is not a session record", () => {
    const held = session(3);
    for (const answer of [null, undefined, 7, "running", {}, { revision: "4" }]) {
      expect(mergeSession(held, answer as never), JSON.stringify(answer)).toBe(held);
      expect(mergeSession(null, answer as never), JSON.stringify(answer)).toBeNull();
    }
  });

  it("keeps the held object for an answer that changes nothing", () => {
    const held = session(3);
    expect(mergeSession(held, session(3))).toBe(held);
    const longer = { ...session(3), durationMs: 5_000 };
    expect(mergeSession(held, longer)).toBe(longer);
  });
});

describe("memory field", () => {
  it.each([
    ["lowest", "1024", 1024],
    ["highest the field allows", "8192", 8192],
    ["a step", "4608", 4608],
    ["above the field although the native side takes it", "8704", null],
    ["below the range", "1000", null],
    ["not a step", "4100", null],
    ["a fraction", "4096.5", null],
    ["nothing", "", null],
    ["text", "abc", null],
  ])("%s", (_name, text, expected) => {
    expect(validRam(text)).toBe(expected);
  });
});

describe("installed profile", () => {
  const status = { cindralProfileReady: true } as RuntimeStatus;
  const release = (profile: ReleaseDocument["installedProfile"]): ReleaseDocument => ({
    release: null,
    installationEnabled: false,
    launchEnabled: true,
    installedProfile: profile,
  });
  it.each([
    ["pinned versions and a prepared profile", status, release({ minecraftVersion: "26.3", fabricVersion: "0.20.1" }), true],
    ["other versions", status, release({ minecraftVersion: "1.21.11", fabricVersion: "0.18.2" }), false],
    ["other Fabric", status, release({ minecraftVersion: "26.3", fabricVersion: "0.20.2" }), false],
    ["profile not prepared", { cindralProfileReady: false } as RuntimeStatus, release({ minecraftVersion: "26.3", fabricVersion: "0.20.1" }), false],
    ["no status", null, release({ minecraftVersion: "26.3", fabricVersion: "0.20.1" }), false],
    ["no profile object", status, release(null), false],
  ])("%s", (_name, given, document, expected) => {
    expect(installedProfileReady(given, document)).toBe(expected);
  });
});

describe("progress line", () => {
  const answer = { phase: "x", current: 1, total: 4, downloadedBytes: 2_097_152, fileName: "", remainingBytes: 4_194_304 };

  it("has no speed on the first sample, so the remaining time is a dash", () => {
    const first = progressSample(null, answer, 1000);
    expect(first.speed).toBe(0);
    expect(progressLine(first)).toBe("2.0 MiB · 0.0 MiB/s  · 4.0 MiB · —");
  });

  it("computes the speed from the previous sample and rounds the remaining time up", () => {
    const second = progressSample({ bytes: 1_048_576, time: 1000 }, answer, 1500);
    expect(second.speed).toBe(2_097_152);
    expect(progressLine(second)).toBe("2.0 MiB · 2.0 MiB/s  · 4.0 MiB · 2 s");
    const third = progressSample({ bytes: 0, time: 0 }, { ...answer, remainingBytes: 5_000_000 }, 1000);
    expect(progressLine(third)).toBe("2.0 MiB · 2.0 MiB/s  · 4.8 MiB · 3 s");
  });

  it("leaves the remaining part out without a remaining total, and never shows a negative speed", () => {
    const sample = progressSample({ bytes: 9_000_000, time: 0 }, { ...answer, remainingBytes: null }, 500);
    expect(sample.speed).toBe(0);
    expect(progressLine(sample)).toBe("2.0 MiB · 0.0 MiB/s ");
  });
});
