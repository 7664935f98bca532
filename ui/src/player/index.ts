// Game account link, preferences, player record and the moderation views.
import "./player.css";

export { fetchAvatar, toAvatarJpeg } from "../shared/avatar";
export { formatPlayTime } from "./formatPlayTime";
export { MinecraftLinkPanel } from "./MinecraftLinkPanel";
export { ModerationHistory } from "./ModerationHistory";
export { PunishmentScreen } from "./PunishmentScreen";
export { SuspendedPlayButton } from "./SuspendedPlayButton";
export { usePlayerData } from "./usePlayerData";
export { usePreferences, type PreferencesState } from "./usePreferences";
export type { Ban, LinkedMinecraftAccount, ModerationRecord, PlayerDataState, PlayerRecord } from "./types";
