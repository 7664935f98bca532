import { useState } from "react";
import { useTranslation } from "../i18n";
import { localDateTime } from "../shared/dates";
import { recordState } from "./moderation";
import type { PlayerRecord } from "./types";

// The player's penalties on the profile page, each with an appeal through a ticket.
export function ModerationHistory({
  data,
  error,
  onAppeal,
}: {
  data: PlayerRecord | null;
  error: string;
  onAppeal: (punishmentId: string) => void;
}) {
  const { t, language } = useTranslation();
  const records = data && Array.isArray(data.records) ? data.records : [];
  // Whether a penalty still runs is judged against the moment the history was first shown.
  const [now] = useState(() => Date.now());
  return (
    <section className="panel moderation-history">
      <h3>{t("Moderation history")}</h3>
      {error ? <p role="alert">{error}</p> : null}
      {data?.mute ? <p>{t("Active chat mute")}</p> : null}
      {data && records.length === 0 ? <p className="muted">{t("No penalties.")}</p> : null}
      {records.map((record) => (
        <article key={record.id} className="moderation-record">
          <strong>
            {record.type} · {record.punishmentId}
          </strong>
          <p>{record.reason}</p>
          <small>
            {record.author} · {record.duration} · {t(recordState(record, now))}
          </small>
          <small>{localDateTime(record.issuedAt, language)}</small>
          <button type="button" className="secondary-button" onClick={() => onAppeal(String(record.punishmentId ?? ""))}>
            {t("Appeal with a ticket")}
          </button>
        </article>
      ))}
    </section>
  );
}
