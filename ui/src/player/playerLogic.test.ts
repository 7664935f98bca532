import { describe, expect, it } from "vitest";
import { formatPlayTime } from "./formatPlayTime";
import { nextPollWait } from "./minecraftApi";
import { recordState } from "./moderation";
import type { ModerationRecord } from "./types";

const short = (language: string, unit: "hour" | "minute", value: number) =>
  new Intl.NumberFormat(language, { style: "unit", unit, unitDisplay: "short" }).format(value);

describe("formatPlayTime", () => {
  it.each([
    ["null", null, "en-GB", "—"],
    ["none", undefined, "en-GB", "—"],
    ["59 seconds", 59, "en-GB", `< ${short("en-GB", "minute", 1)}`],
    ["a minute", 60, "en-GB", short("en-GB", "minute", 1)],
    ["an hour", 3600, "en-GB", `${short("en-GB", "hour", 1)} ${short("en-GB", "minute", 0)}`],
    ["hours and minutes in Czech", 45_660, "cs-CZ", `${short("cs-CZ", "hour", 12)} ${short("cs-CZ", "minute", 41)}`],
    ["hours in Japanese", 7_260, "ja-JP", `${short("ja-JP", "hour", 2)} ${short("ja-JP", "minute", 1)}`],
  ])("%s", (_name, seconds, language, expected) => {
    expect(formatPlayTime(seconds, language)).toBe(expected);
  });

  it("defaults to English (United Kingdom)", () => {
    expect(formatPlayTime(120)).toBe(short("en-GB", "minute", 2));
  });
});

describe("moderation record state", () => {
  const now = 1_800_000_000_000;
  const record = (patch: Partial<ModerationRecord>): ModerationRecord => ({ id: "r", type: "BAN", expiresAt: null, revokedAt: null, ...patch });
  it.each([
    ["revoked warning", record({ type: "WARN", revokedAt: "2026-12-01T00:00:00Z" }), "Revoked"],
    ["warning", record({ type: "WARN", expiresAt: now - 1 }), "Recorded"],
    ["expires now", record({ expiresAt: now }), "Expired"],
    ["expires later", record({ expiresAt: now + 1 }), "Active"],
    ["permanent", record({}), "Active"],
  ])("%s", (_name, given, expected) => {
    expect(recordState(given, now)).toBe(expected);
  });
});

describe("verification poll wait", () => {
  it.each([
    ["the answer's longer interval", 5_000, 8_000, 8_000],
    ["never below 5 s", 0, 1_000, 5_000],
    ["no interval: the previous wait", 7_000, undefined, 7_000],
    ["interval 0: the previous wait, at least 5 s", 0, 0, 5_000],
  ])("%s", (_name, previous, asked, expected) => {
    expect(nextPollWait(previous, asked)).toBe(expected);
  });
});
