// What the shell takes from the feature modules that are built on top of it: the catalog, the
// launcher runtime, the player data and preferences, and the page modules. Until a feature lands,
// its entry here is neutral: no server selected, no runtime activity, no player data, and nothing
// rendered in its place.
import type { ComponentType, ReactNode } from "react";
import { useTranslation } from "../i18n";

export interface CatalogServer {
  slug: string;
  name: string;
  kind?: string;
  shortDescription?: string;
  logo?: string | null;
  background?: string | null;
  host?: string;
  port?: number;
  playable?: boolean;
  maintenance?: boolean;
  minecraftVersion?: string;
  loader?: string | null;
  loaderVersion?: string | null;
  releaseVersion?: string | null;
  status?: { state?: string } | null;
}

export interface CatalogState {
  selected: CatalogServer | null;
  admin: boolean;
  loading: boolean;
  played: (slug: string) => void;
}

export function useCatalog(): CatalogState {
  return { selected: null, admin: false, loading: false, played: () => undefined };
}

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

export const ServerGrid: Slot<{ catalog: CatalogState; onRegister: () => void }> = empty;
export const ServerStatusBadge: Slot<{ server: CatalogServer }> = empty;
export const ServerSocialLinks: Slot<{ server: CatalogServer }> = empty;
export const ServerAnnouncements: Slot<{ server: CatalogServer; compact?: boolean }> = empty;
export const PunishmentScreen: Slot<{ punishment: PlayerRecord["ban"] } & AppealProps> = empty;
export const SuspendedPlayButton: Slot<{ unavailable: boolean }> = empty;
export const PlayArea: Slot<{ runtime: RuntimeState; onPlay: (slug: string) => void }> = empty;
export const InstallProgressView: Slot<{ runtime: RuntimeState }> = empty;
export const GameSettingsPanel: Slot<{ runtime: RuntimeState }> = empty;
export const MinecraftLinkPanel: Slot<Record<string, never>> = empty;
export const ModerationHistory: Slot<{ data: PlayerRecord | null; error: string } & AppealProps> = empty;
export const ChatUnreadBadge: Slot<{ active: boolean }> = empty;
export const PartnerPortal: Slot<{ mode: "partner" | "admin"; register?: boolean; onBack: () => void }> = empty;

// Fallback image of a server: its own background, the packaged picture for the own server.
export function serverImage(server: CatalogServer | null, ownSlug: string): string | null {
  if (!server) return null;
  if (server.background) return server.background;
  return server.slug === ownSlug ? "backgrounds/background.png" : null;
}

export type PageModuleProps = { children?: ReactNode; punishmentId?: string; appeal?: boolean; compact?: boolean };
