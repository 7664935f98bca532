import { Clock, Plus, Search, Star } from "lucide-react";
import { memo, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useToken } from "../auth/contexts";
import { useTranslation } from "../i18n";
import { errorText, pathId } from "../api/request";
import { catalogRequestWithin } from "../api/catalogRequest";
import { rankServers } from "./ranking";
import { ReportForm } from "./ReportForm";
import { ServerCard } from "./ServerCard";
import type { CatalogServer, CatalogState, ServerGroup, ServerType } from "./types";
import { VirtualCardGrid } from "./VirtualCardGrid";
import "./catalog.css";

export interface ServerGridProps {
  catalog: CatalogState;
  onRegister: () => void;
}

// Up to this many cards the grid is plain; past it only the rows near the view are built.
export const VIRTUAL_GRID_AFTER = 120;

export const ServerGrid = memo(function ServerGrid({ catalog, onRegister }: ServerGridProps) {
  const { t } = useTranslation();
  const token = useToken();
  const [query, setQuery] = useState("");
  const [type, setType] = useState<ServerType>("all");
  const [group, setGroup] = useState<ServerGroup>("all");
  const [reportFor, setReportFor] = useState<CatalogServer | null>(null);
  const [reason, setReason] = useState("");
  const [sending, setSending] = useState(false);
  const [notice, setNotice] = useState("");
  const sendingRef = useRef(false);
  const lifetime = useRef<AbortController | null>(null);

  useEffect(() => {
    const controller = new AbortController();
    lifetime.current = controller;
    return () => controller.abort();
  }, []);

  const ranked = useMemo(
    () => rankServers(catalog.servers, query, type, group, catalog.favorites, catalog.recent),
    [catalog.servers, catalog.favorites, catalog.recent, query, type, group],
  );

  const openReport = useCallback((server: CatalogServer) => {
    setReportFor(server);
    setReason("");
    setNotice("");
  }, []);

  const favorites = useMemo(() => new Set(catalog.favorites), [catalog.favorites]);
  const pending = useMemo(() => new Set(catalog.pending), [catalog.pending]);
  const selectedSlug = catalog.selected?.slug ?? "";
  const { select, favorite, vote, clockOffset } = catalog;
  const card = (server: CatalogServer) => (
    <ServerCard
      key={server.slug}
      server={server}
      current={server.slug === selectedSlug}
      favorite={favorites.has(server.slug)}
      pending={pending.has(server.slug)}
      clockOffset={clockOffset}
      onSelect={select}
      onFavorite={favorite}
      onVote={vote}
      onReport={openReport}
    />
  );

  const send = () => {
    const signal = lifetime.current?.signal;
    if (!reportFor || !signal || sendingRef.current || reason.trim() === "") return;
    sendingRef.current = true;
    setSending(true);
    catalogRequestWithin(token, `/servers/${pathId(reportFor.slug)}/report`, signal, {
      method: "POST",
      body: JSON.stringify({ reason }),
    })
      .then(
        () => {
          if (signal.aborted) return;
          setReportFor(null);
          setReason("");
          setNotice("Report sent.");
        },
        (failure: unknown) => {
          if (!signal.aborted) setNotice(errorText(failure));
        },
      )
      .finally(() => {
        sendingRef.current = false;
        if (!signal.aborted) setSending(false);
      });
  };

  const types: { id: ServerType; name: string }[] = [
    { id: "all", name: t("All") },
    { id: "modded", name: t("Modded") },
    { id: "vanilla", name: t("Vanilla") },
  ];

  return (
    <section className="wd-catalog" aria-label={t("Server catalog")}>
      <div className="wd-divider" />
      <div className="wd-toolbar">
        <label className="wd-search">
          <Search size={18} />
          <input
            type="text"
            placeholder={t("Search servers...")}
            aria-label={t("Search servers...")}
            value={query}
            onChange={(event) => setQuery(event.target.value)}
          />
        </label>
        <div className="wd-filters" role="group" aria-label={t("Server type")}>
          {types.map(({ id, name }) => (
            <button key={id} type="button" aria-pressed={type === id} onClick={() => setType(id)}>
              {name}
            </button>
          ))}
        </div>
        <div className="wd-filters wd-groups" role="group">
          <button type="button" aria-pressed={group === "all"} onClick={() => setGroup("all")}>
            {t("All servers")}
          </button>
          <button type="button" aria-pressed={group === "favorites"} onClick={() => setGroup("favorites")}>
            <Star size={15} />
            {t("Favorites")}
          </button>
          <button type="button" aria-pressed={group === "recent"} onClick={() => setGroup("recent")}>
            <Clock size={15} />
            {t("Recently played")}
          </button>
        </div>
        <button type="button" className="wd-add-server" onClick={onRegister}>
          <Plus size={17} />
          {t("Add server")}
        </button>
      </div>
      {catalog.loading ? <p role="status">{t("Loading…")}</p> : null}
      {catalog.error ? (
        <p role="alert">
          {t("Could not load servers.")}{" "}
          <button type="button" className="text-button wd-retry" onClick={catalog.refresh}>
            {t("Try again")}
          </button>
        </p>
      ) : null}
      {catalog.voteError ? <p role="alert">{catalog.voteError}</p> : null}
      {notice ? <p role="status">{notice}</p> : null}
      {reportFor ? (
        <ReportForm
          server={reportFor}
          reason={reason}
          sending={sending}
          onReason={setReason}
          onCancel={() => {
            setReportFor(null);
            setReason("");
          }}
          onSend={send}
        />
      ) : null}
      {ranked.length > VIRTUAL_GRID_AFTER ? (
        <VirtualCardGrid items={ranked} itemKey={(server) => server.slug} renderItem={card} />
      ) : (
        <div className="wd-grid">{ranked.map(card)}</div>
      )}
      {!catalog.loading && !catalog.error && ranked.length === 0 ? <p className="wd-empty">{t("No matching servers.")}</p> : null}
    </section>
  );
});
