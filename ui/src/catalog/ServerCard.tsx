import { Flag, Heart, Star } from "lucide-react";
import { memo } from "react";
import { numberFormat } from "../api/formats";
import { useTranslation } from "../i18n";
import { cssUrl } from "../shared/cssUrl";
import { serverImage } from "./serverImage";
import { ServerStatusBadge } from "./ServerStatusBadge";
import type { CatalogServer } from "./types";
import { formatCountdown, useVoteSeconds } from "./voteClock";

export interface ServerCardProps {
  server: CatalogServer;
  current: boolean;
  favorite: boolean;
  pending: boolean;
  // Core API time minus local time, for the vote cool-down.
  clockOffset: number;
  onSelect: (slug: string) => void;
  onFavorite: (slug: string) => void;
  onVote: (server: CatalogServer) => void;
  onReport: (server: CatalogServer) => void;
}

// One card of the catalog grid. It renders again only when its own props change, or every second while
// its vote cool-down counts down.
export const ServerCard = memo(function ServerCard({
  server,
  current,
  favorite,
  pending,
  clockOffset,
  onSelect,
  onFavorite,
  onVote,
  onReport,
}: ServerCardProps) {
  const { t, language } = useTranslation();
  const art = serverImage(server, "artwork");
  const seconds = useVoteSeconds(server.nextVoteAt, clockOffset);
  const counting = seconds > 0;
  const countdown = formatCountdown(seconds);
  const votes = numberFormat(language).format(typeof server.votes === "number" ? server.votes : 0);
  const voteName = counting ? `${t("Next vote")} ${countdown}` : t("Vote for server");

  return (
    <article className={`wd-card${current ? " current" : ""}`}>
      <button type="button" className="wd-card-select" aria-pressed={current} onClick={() => onSelect(server.slug)}>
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
          disabled={!server.canVote || counting || pending}
          title={counting ? countdown : t("Vote for server")}
          aria-label={voteName}
          onClick={() => onVote(server)}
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
          onClick={() => onFavorite(server.slug)}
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
});
