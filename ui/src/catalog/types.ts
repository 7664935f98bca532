// Records of the catalog: the answer shapes come from the schemas, the rest is the catalog's own state.
export type { Announcement, CatalogAnswer, CatalogServer, ServerLinks, ServerStatus } from "./catalogSchema";
import type { CatalogServer } from "./catalogSchema";

export type ServerState = "online" | "offline" | "maintenance" | "unavailable";
export type ServerType = "all" | "modded" | "vanilla";
export type ServerGroup = "all" | "favorites" | "recent";

// What `useCatalog` gives the shell and the grid. The 1 s vote clock lives in the grid itself
// (`useCatalogClock`), so its tick re-renders only the cards that count down.
export interface CatalogState {
  servers: CatalogServer[];
  selected: CatalogServer | null;
  select: (slug: string) => void;
  favorites: string[];
  favorite: (slug: string) => void;
  recent: string[];
  played: (slug: string) => void;
  admin: boolean;
  loading: boolean;
  error: string;
  refresh: () => void;
  // Core API time minus local time, in ms (NaN while the server time is unknown).
  clockOffset: number;
  pending: string[];
  vote: (server: CatalogServer) => void;
  voteError: string;
}
