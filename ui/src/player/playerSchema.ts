// The player record of GET "/player/me", as far as the interface reads it.
import { count, field, id, listField, nullableField, record, text, v } from "../api/schema";

export const playerEventSchema = record({
  id: field(id()),
  kind: field(text()),
  time: field(v.union([v.string(), count()])),
});

export const linkedMinecraftSchema = record({
  uuid: field(text()),
  name: field(text()),
  playedSeconds: field(count()),
  metrics: nullableField(v.record(v.string(), v.unknown())),
  events: listField(playerEventSchema),
});

export const banSchema = record({
  punishmentId: field(id()),
  reason: field(text()),
  duration: field(text()),
  // null for a permanent ban.
  expiresAt: nullableField(v.union([v.string(), count()])),
});

export const moderationRecordSchema = record({
  id: id(),
  type: field(text()),
  punishmentId: field(id()),
  reason: field(text()),
  author: field(text()),
  duration: field(text()),
  issuedAt: field(v.union([v.string(), count()])),
  // Milliseconds since the epoch, or null.
  expiresAt: nullableField(count()),
  revokedAt: nullableField(v.union([v.string(), count()])),
});

export const playerRecordSchema = record({
  rank: field(text()),
  ban: nullableField(banSchema),
  mute: field(v.unknown()),
  records: listField(moderationRecordSchema),
  minecraft: nullableField(linkedMinecraftSchema),
});

export type LinkedMinecraftAccount = v.InferOutput<typeof linkedMinecraftSchema>;
export type Ban = v.InferOutput<typeof banSchema>;
export type ModerationRecord = v.InferOutput<typeof moderationRecordSchema>;
export type PlayerRecord = v.InferOutput<typeof playerRecordSchema>;
