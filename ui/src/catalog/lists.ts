// The favourite and recently played lists, and which server counts as selected.
import type { CatalogServer } from "./types";
import { OWN_SERVER_SLUG } from "../config/constants";

export const RECENT_LIMIT = 20;

// Removes the slug when present, else appends it at the end.
export function toggleFavorite(favorites: string[], slug: string): string[] {
  return favorites.includes(slug) ? favorites.filter((item) => item !== slug) : [...favorites, slug];
}

// The slug played last comes first, once; the list keeps the newest twenty.
export function pushRecent(recent: string[], slug: string): string[] {
  return [slug, ...recent.filter((item) => item !== slug)].slice(0, RECENT_LIMIT);
}

// The stored choice when the catalog has it, else the maker's own server, else the first one. The stored
// slug is not rewritten, so the choice comes back when the server returns to the catalog.
export function resolveSelected(servers: CatalogServer[], slug: string): CatalogServer | null {
  return (
    servers.find((server) => server.slug === slug) ??
    servers.find((server) => server.slug === OWN_SERVER_SLUG) ??
    servers[0] ??
    null
  );
}
