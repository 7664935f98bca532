import { useTranslation } from "../i18n";
import type { CatalogServer } from "./types";

const KNOWN_STATES = ["online", "offline", "maintenance", "unavailable"] as const;

export function serverState(server: CatalogServer): (typeof KNOWN_STATES)[number] {
  const state = server.status?.state;
  return KNOWN_STATES.find((known) => known === state) ?? "unavailable";
}

export function ServerStatusBadge({ server }: { server: CatalogServer }) {
  const { t } = useTranslation();
  const state = serverState(server);
  const word = { online: t("Online"), offline: t("Offline"), maintenance: t("Maintenance"), unavailable: t("Unavailable") }[state];
  const online = server.status?.onlinePlayers;
  return (
    <span className={`wd-status ${state}`}>
      <span className="wd-status-dot" aria-hidden="true" />
      {word}
      {state === "online" && online !== null && online !== undefined ? ` · ${online}/${server.status?.maxPlayers ?? ""}` : null}
    </span>
  );
}
