// What the shell takes from the feature modules that are built on top of it: the catalog, the
// launcher runtime, the player data and preferences, and the page modules. Until a feature lands,
// its entry here is neutral: no server selected, no runtime activity, no player data, and nothing
// rendered in its place.
import type { ComponentType, ReactNode } from "react";
import { useTranslation } from "../i18n";

// The catalog (server list, selection, favourites, votes) and its views.
export type { CatalogServer, CatalogState } from "../catalog/types";
export { useCatalog } from "../catalog/useCatalog";
export { ServerGrid } from "../catalog/ServerGrid";
export { ServerStatusBadge } from "../catalog/ServerStatusBadge";
export { ServerSocialLinks } from "../catalog/ServerSocialLinks";
export { ServerAnnouncements } from "../catalog/ServerAnnouncements";
export { serverImage } from "../catalog/serverImage";

export interface RuntimeState {
  installing: boolean;
  sessionActive: boolean;
  busy: boolean;
  play: (slug?: string) => Promise<boolean>;
}

export function useRuntime(): RuntimeState {
  return { installing: false, sessionActive: false, busy: false, play: async () => false };
}

export interface PreferencesState {
  avatar: string;
  ready: boolean;
  saving: boolean;
  saveLanguage: (code: string) => Promise<void>;
  saveAvatar: (file: File) => Promise<void>;
}

const notAvailable = () => Promise.reject(new Error("Unavailable"));

// Until the player's stored preferences are read from the Core API, a language choice is kept on this
// device only; there is no profile photo to save.
export function usePreferences(): PreferencesState {
  const { setLanguage } = useTranslation();
  return {
    avatar: "",
    ready: true,
    saving: false,
    saveLanguage: async (code: string) => setLanguage(code as Parameters<typeof setLanguage>[0]),
    saveAvatar: notAvailable,
  };
}

export interface LinkedMinecraftAccount {
  name?: string;
  uuid?: string;
  metrics?: Record<string, unknown> | null;
  playedSeconds?: number;
  events?: { kind?: string; time?: unknown }[];
}

export interface PlayerRecord {
  rank?: string;
  minecraft?: LinkedMinecraftAccount | null;
  ban?: { punishmentId?: string } | null;
}

export interface PlayerDataState {
  data: PlayerRecord | null;
  error: string;
}

export function usePlayerData(): PlayerDataState {
  return { data: null, error: "" };
}

export function formatPlayTime(seconds: unknown, language: string): string {
  if (typeof seconds !== "number" || !Number.isFinite(seconds)) return "—";
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  const number = new Intl.NumberFormat(language);
  return `${number.format(hours)} h ${number.format(minutes)} min`;
}

// Places of feature views in the frame. Each renders nothing until its feature provides it.
type Slot<P> = ComponentType<P>;
const empty = () => null;

export interface AppealProps {
  onAppeal: (punishmentId: string) => void;
}

export const PunishmentScreen: Slot<{ punishment: PlayerRecord["ban"] } & AppealProps> = empty;
export const SuspendedPlayButton: Slot<{ unavailable: boolean }> = empty;
export const PlayArea: Slot<{ runtime: RuntimeState; onPlay: (slug: string) => void }> = empty;
export const InstallProgressView: Slot<{ runtime: RuntimeState }> = empty;
export const GameSettingsPanel: Slot<{ runtime: RuntimeState }> = empty;
export const MinecraftLinkPanel: Slot<Record<string, never>> = empty;
export const ModerationHistory: Slot<{ data: PlayerRecord | null; error: string } & AppealProps> = empty;
export const ChatUnreadBadge: Slot<{ active: boolean }> = empty;
export const PartnerPortal: Slot<{ mode: "partner" | "admin"; register?: boolean; onBack: () => void }> = empty;

export type PageModuleProps = { children?: ReactNode; punishmentId?: string; appeal?: boolean; compact?: boolean };
