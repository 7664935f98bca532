import type { ModerationRecord } from "./types";

export type RecordState = "Revoked" | "Recorded" | "Expired" | "Active";

function isSet(value: unknown): boolean {
  return value !== null && value !== undefined && value !== "";
}

// A warning is only recorded; anything else runs until it expires or is revoked.
export function recordState(record: ModerationRecord, now: number): RecordState {
  if (isSet(record.revokedAt)) return "Revoked";
  if (record.type === "WARN") return "Recorded";
  if (typeof record.expiresAt === "number" && record.expiresAt <= now) return "Expired";
  return "Active";
}
