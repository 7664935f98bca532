// The player record of GET "/player/me", as far as the interface reads it.

export interface LinkedMinecraftAccount {
  uuid?: string;
  name?: string;
  playedSeconds?: number;
  metrics?: Record<string, unknown> | null;
  events?: { id?: string; kind?: string; time?: unknown }[];
}

export interface Ban {
  punishmentId?: string;
  reason?: string;
  duration?: string;
  // null for a permanent ban.
  expiresAt?: unknown;
}

export interface ModerationRecord {
  id: string;
  type?: string;
  punishmentId?: string;
  reason?: string;
  author?: string;
  duration?: string;
  issuedAt?: unknown;
  // Milliseconds since the epoch, or null.
  expiresAt?: number | null;
  revokedAt?: unknown;
}

export interface PlayerRecord {
  rank?: string;
  ban?: Ban | null;
  mute?: unknown;
  records?: ModerationRecord[];
  minecraft?: LinkedMinecraftAccount | null;
}

export interface PlayerDataState {
  data: PlayerRecord | null;
  error: string;
}
