// Search, type and group filters of the catalog grid and its ranking.
import type { CatalogServer, ServerGroup, ServerType } from "./types";

export function queryTokens(query: string): string[] {
  return query
    .trim()
    .toLowerCase()
    .split(/\s+/)
    .filter((token) => token !== "");
}

export function searchText(server: CatalogServer): string {
  const port = typeof server.port === "number" ? String(server.port) : "";
  const host = typeof server.host === "string" ? server.host : "";
  const parts = [
    server.name,
    server.shortDescription,
    server.description,
    server.category,
    host,
    port,
    host !== "" && port !== "" ? `${host}:${port}` : "",
    ...(Array.isArray(server.keywords) ? server.keywords : []),
  ];
  return parts
    .filter((part): part is string => typeof part === "string" && part !== "")
    .join(" ")
    .toLowerCase();
}

// Plain code-unit order, the same in every language.
function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

function inGroup(slug: string, group: ServerGroup, favorites: string[], recent: string[]): boolean {
  if (group === "favorites") return favorites.includes(slug);
  if (group === "recent") return recent.includes(slug);
  return true;
}

export function rankServers(
  servers: CatalogServer[],
  query: string,
  type: ServerType,
  group: ServerGroup,
  favorites: string[],
  recent: string[],
): CatalogServer[] {
  const tokens = queryTokens(query);
  const kept = servers.filter((server) => {
    if (type !== "all" && server.kind !== type) return false;
    if (!inGroup(server.slug, group, favorites, recent)) return false;
    if (tokens.length === 0) return true;
    const text = searchText(server);
    return tokens.every((token) => text.includes(token));
  });
  const votes = (server: CatalogServer) => (typeof server.votes === "number" ? server.votes : 0);
  return kept.sort(
    (a, b) =>
      votes(b) - votes(a) ||
      compareText(String(a.name ?? "").toLowerCase(), String(b.name ?? "").toLowerCase()) ||
      compareText(a.slug, b.slug),
  );
}
