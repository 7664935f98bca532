import { Flag, Heart, Star } from "lucide-react";
import { useTranslation } from "../i18n";
import { cssUrl } from "../shell/parts";
import { serverImage } from "./serverImage";
import { ServerStatusBadge } from "./ServerStatusBadge";
import type { CatalogServer, CatalogState } from "./types";
import { formatCountdown, secondsUntilVote } from "./voteClock";

export interface ServerCardProps {
  server: CatalogServer;
  catalog: CatalogState;
  onReport: (server: CatalogServer) => void;
}

export function ServerCard({ server, catalog, onReport }: ServerCardProps) {
  const { t, language } = useTranslation();
  const current = catalog.selected?.slug === server.slug;
  const art = serverImage(server, "artwork");
  const seconds = secondsUntilVote(server, catalog.clock);
  const counting = seconds > 0;
  const countdown = formatCountdown(seconds);
  const favorite = catalog.favorites.includes(server.slug);
  const votes = new Intl.NumberFormat(language).format(typeof server.votes === "number" ? server.votes : 0);
  const voteName = counting ? `${t("Next vote")} ${countdown}` : t("Vote for server");

  return (
    <article className={`wd-card${current ? " current" : ""}`}>
      <button type="button" className="wd-card-select" aria-pressed={current} onClick={() => catalog.select(server.slug)}>
        <div className="wd-art" style={art ? { backgroundImage: cssUrl(art) } : undefined}>
          <ServerStatusBadge server={server} />
          <span className="wd-type">{String(server.kind ?? "").toUpperCase()}</span>
        </div>
        <div className="wd-card-body">
          <div className="wd-logo">{server.logo ? <img src={server.logo} alt="" /> : String(server.name ?? "").charAt(0)}</div>
          <div className="wd-card-text">
            <h3>{server.name}</h3>
            <p>{server.shortDescription}</p>
          </div>
        </div>
      </button>
      <div className="wd-card-actions">
        <button
          type="button"
          className={`wd-vote${counting ? " voted" : ""}`}
          disabled={!server.canVote || counting || catalog.pending.includes(server.slug)}
          title={counting ? countdown : t("Vote for server")}
          aria-label={voteName}
          onClick={() => catalog.vote(server)}
        >
          <Heart size={18} fill={counting ? "currentColor" : "none"} />
          {votes}
          {counting ? <small>{countdown}</small> : null}
        </button>
        <button
          type="button"
          className="wd-favorite"
          aria-pressed={favorite}
          aria-label={t("Favorites")}
          title={t("Favorites")}
          onClick={() => catalog.favorite(server.slug)}
        >
          <Star size={18} fill={favorite ? "currentColor" : "none"} />
        </button>
        <button
          type="button"
          className="wd-report-button"
          aria-label="Report server"
          title="Report server"
          disabled={!server.canVote}
          onClick={() => onReport(server)}
        >
          <Flag size={16} />
        </button>
      </div>
    </article>
  );
}
