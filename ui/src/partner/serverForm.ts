// The record of the server form: registration steps and settings sections edit it, and it is the body
// of the create and save calls.

export type ServerKind = "vanilla" | "modded";

export interface ServerForm {
  slug: string;
  name: string;
  shortDescription: string;
  description: string;
  category: string;
  keywords: string[];
  host: string;
  port: number;
  kind: ServerKind;
  minecraftVersion: string;
  loader: string | null;
  loaderVersion: string | null;
  logo: string | null;
  artwork: string | null;
  background: string | null;
  links: Record<string, string>;
  maintenance: boolean;
  whitelist: boolean;
  private: boolean;
  language: string;
  languages: string[];
  supportedVersions: string[];
  ramMb: number;
  requirements: string;
  [other: string]: unknown;
}

// The game and loader versions the launcher installs.
export const DEFAULT_MINECRAFT_VERSION = "26.3";
export const DEFAULT_FABRIC_VERSION = "0.20.1";

export const serverFormDefaults: Readonly<ServerForm> = Object.freeze({
  slug: "",
  name: "",
  shortDescription: "",
  description: "",
  category: "Survival",
  keywords: [],
  host: "",
  port: 25565,
  kind: "vanilla",
  minecraftVersion: DEFAULT_MINECRAFT_VERSION,
  loader: null,
  loaderVersion: null,
  logo: null,
  artwork: null,
  background: null,
  links: {},
  maintenance: false,
  whitelist: false,
  private: false,
  language: "en",
  languages: [],
  supportedVersions: [],
  ramMb: 4096,
  requirements: "",
});

// A fresh form with its own lists and map, so no edit reaches the defaults.
export function newServerForm(): ServerForm {
  return { ...serverFormDefaults, keywords: [], links: {}, languages: [], supportedVersions: [] };
}

// The defaults overlaid with every key of the server's record: a save sends its other keys back unchanged.
// A key the record does not carry (or carried with the wrong type) keeps its default.
export function formFromServer(record: Record<string, unknown>): ServerForm {
  const present = Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined));
  return { ...newServerForm(), ...present };
}

export const partnerLinkFields: readonly { key: string; label: string }[] = [
  { key: "website", label: "Website URL" },
  { key: "discord", label: "Discord URL" },
  { key: "instagram", label: "Instagram URL" },
  { key: "youtube", label: "YouTube URL" },
  { key: "tiktok", label: "TikTok URL" },
  { key: "twitch", label: "Twitch URL" },
  { key: "kick", label: "Kick URL" },
];

export const registrationSteps = ["Basic information", "Connection", "Modpack", "Links", "Verify ownership", "Review & publish"] as const;

export const portalSections = [
  "Overview",
  "Server settings",
  "Appearance",
  "Modpacks",
  "Updates",
  "Announcements",
  "Statistics",
  "Team",
  "Links",
  "Verify ownership",
  "Review & publish",
] as const;
export type PortalSection = (typeof portalSections)[number];

export const LOADERS = ["fabric", "forge", "neoforge", "quilt"] as const;

// A vanilla server has no Modpack step during registration.
export function nextRegistrationStep(step: number, kind: ServerKind): number {
  if (step === 1) return kind === "vanilla" ? 3 : 2;
  return Math.min(3, step + 1);
}

export function previousRegistrationStep(step: number, kind: ServerKind): number {
  if (step === 3 && kind === "vanilla") return 1;
  return Math.max(0, step - 1);
}

export function stepCounter(step: number): string {
  return `${step + 1} / ${registrationSteps.length}`;
}

// A list field's text: split at commas, pieces trimmed, empty pieces dropped.
export function parseListText(text: string): string[] {
  return text
    .split(",")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

// Choosing the type also sets the loader the launcher installs, or clears it.
export function withKind(form: ServerForm, kind: ServerKind): ServerForm {
  return kind === "modded"
    ? { ...form, kind, loader: "fabric", loaderVersion: DEFAULT_FABRIC_VERSION }
    : { ...form, kind, loader: null, loaderVersion: null };
}
