// Pictures of a server: its own address, else the packaged picture for the maker's own server.
import type { CatalogServer } from "./types";
import { OWN_SERVER_SLUG } from "../config/constants";

export type ServerImageKey = "background" | "artwork";

export const PACKAGED_BACKGROUND = "backgrounds/background.png";

export function serverImage(server: CatalogServer | null | undefined, key: ServerImageKey = "background"): string | null {
  if (!server) return null;
  const own = server[key];
  if (typeof own === "string" && own !== "") return own;
  if (server.slug === OWN_SERVER_SLUG) return new URL(PACKAGED_BACKGROUND, document.baseURI).href;
  return null;
}
