import { ChartColumn } from "lucide-react";
import { useTranslation } from "../i18n";

export type { ServerStatistics } from "./partnerSchema";
import type { ServerStatistics } from "./partnerSchema";

// Bar heights in per cent of the chart; a bar never drops below 3 %, so an empty day still shows.
export function barHeights(history: { votes: number }[]): number[] {
  const largest = Math.max(1, ...history.map((entry) => (Number.isFinite(entry.votes) ? entry.votes : 0)));
  return history.map((entry) => Math.max(3, (100 * (Number.isFinite(entry.votes) ? entry.votes : 0)) / largest));
}

export function StatisticsPanel({ statistics }: { statistics: ServerStatistics | null }) {
  const { t } = useTranslation();
  const history = Array.isArray(statistics?.history) ? statistics.history : [];
  const heights = barHeights(history);
  return (
    <section className="panel wd-statistics">
      <h3>
        <ChartColumn size={18} /> {t("Voting statistics")}
      </h3>
      {statistics ? (
        <>
          <div className="wd-portal-grid">
            {[
              [t("Total votes"), statistics.total],
              ["24 h", statistics.last24h],
              ["7 d", statistics.last7d],
              ["30 d", statistics.last30d],
              [t("Catalog position"), statistics.position === null || statistics.position === undefined ? "—" : statistics.position],
            ].map(([caption, number]) => (
              <div className="wd-tile" key={String(caption)}>
                <small>{caption}</small>
                <strong>{number}</strong>
              </div>
            ))}
          </div>
          <h3>{t("Vote history")}</h3>
          <div className="wd-chart" role="img" aria-label={t("Vote history")}>
            {history.map((entry, index) => (
              <span key={`${entry.day}-${index}`} title={`${entry.day} · ${entry.votes}`} style={{ height: `${heights[index]}%` }} />
            ))}
          </div>
          {history.length === 0 ? <p>{t("No votes yet.")}</p> : null}
        </>
      ) : null}
    </section>
  );
}
