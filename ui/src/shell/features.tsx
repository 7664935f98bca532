// What the shell takes from the feature modules that are built on top of it: the catalog, the
// launcher runtime, the player data and preferences, and the page modules. Until a feature lands,
// its entry here is neutral: no server selected, no runtime activity, no player data, and nothing
// rendered in its place.

// The catalog (server list, selection, favourites, votes) and its views.
export type { CatalogServer, CatalogState } from "../catalog/types";
export { useCatalog } from "../catalog/useCatalog";
export { ServerGrid } from "../catalog/ServerGrid";
export { ServerStatusBadge } from "../catalog/ServerStatusBadge";
export { ServerSocialLinks } from "../catalog/ServerSocialLinks";
export { ServerAnnouncements } from "../catalog/ServerAnnouncements";
export { serverImage } from "../catalog/serverImage";

// The launcher runtime and its views.
export type { Runtime as RuntimeState } from "../launcher/types";
export { GameSettingsPanel, InstallProgressView, PlayArea, useRuntime } from "../launcher";

// The player's preferences, record and game-account link, and the moderation views.
export type { PreferencesState } from "../player/usePreferences";
export type { LinkedMinecraftAccount, PlayerDataState, PlayerRecord } from "../player/types";
export {
  formatPlayTime,
  MinecraftLinkPanel,
  ModerationHistory,
  PunishmentScreen,
  SuspendedPlayButton,
  usePlayerData,
  usePreferences,
} from "../player";

// The partner portal and platform administration.
export { PartnerModePortal } from "../partner/PartnerModePortal";
export { AdminPortal } from "../admin/AdminPortal";

export interface AppealProps {
  onAppeal: (punishmentId: string) => void;
}

// The chat's unread counter in the community bar.
export { ChatUnreadBadge } from "../chat/ChatUnreadBadge";
