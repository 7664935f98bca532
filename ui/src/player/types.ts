// The player record's shapes come from its schema.
export type { Ban, LinkedMinecraftAccount, ModerationRecord, PlayerRecord } from "./playerSchema";
import type { PlayerRecord } from "./playerSchema";

export interface PlayerDataState {
  data: PlayerRecord | null;
  error: string;
}
