// Records of the catalog as the Core API sends them.

export type ServerState = "online" | "offline" | "maintenance" | "unavailable";

export interface ServerStatus {
  state?: string;
  onlinePlayers?: number | null;
  maxPlayers?: number;
}

export interface ServerLinks {
  discord?: string;
  instagram?: string;
  youtube?: string;
  website?: string;
  [other: string]: unknown;
}

export interface CatalogServer {
  slug: string;
  name: string;
  shortDescription?: string;
  description?: string;
  category?: string;
  keywords?: string[];
  host?: string;
  port?: number;
  kind?: string;
  votes?: number;
  canVote?: boolean;
  nextVoteAt?: string | null;
  status?: ServerStatus | null;
  logo?: string | null;
  artwork?: string | null;
  background?: string | null;
  links?: ServerLinks | null;
  playable?: boolean;
  maintenance?: boolean;
  minecraftVersion?: string;
  loader?: string | null;
  loaderVersion?: string | null;
  releaseVersion?: string | null;
  [other: string]: unknown;
}

export interface CatalogAnswer {
  servers?: CatalogServer[];
  admin?: boolean;
  serverTime?: string;
}

export interface Announcement {
  id: string | number;
  title?: string;
  body?: string;
  createdAt?: string;
}

export type ServerType = "all" | "modded" | "vanilla";
export type ServerGroup = "all" | "favorites" | "recent";

// What `useCatalog` gives the shell and the grid.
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
  clock: number;
  pending: string[];
  vote: (server: CatalogServer) => void;
  voteError: string;
}
