import { useEffect, useState } from "react";
import { useToken } from "../auth/contexts";
import { useTranslation } from "../i18n";
import { errorText, pathId } from "../api/request";
import { formatDateTime, isoDate } from "../api/dates";
import { catalogRequestWithin } from "./catalogRequest";
import type { Announcement, CatalogServer } from "./types";

export const ANNOUNCEMENTS_REFRESH_MS = 15_000;
export const ANNOUNCEMENTS_SHOWN = 50;

export function shownAnnouncements(list: Announcement[], compact: boolean): Announcement[] {
  return list.slice(0, compact ? 1 : ANNOUNCEMENTS_SHOWN);
}

export function ServerAnnouncements({ server, compact = false }: { server: CatalogServer; compact?: boolean }) {
  const { t, language } = useTranslation();
  const token = useToken();
  const slug = server.slug;
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState("");
  const [list, setList] = useState<Announcement[]>([]);

  useEffect(() => {
    const lifetime = new AbortController();
    setLoading(true);
    setError("");
    setList([]);
    const load = () => {
      catalogRequestWithin<{ announcements?: Announcement[] }>(token, `/servers/${pathId(slug)}/announcements`, lifetime.signal).then(
        (answer) => {
          if (lifetime.signal.aborted) return;
          setList(Array.isArray(answer?.announcements) ? answer.announcements : []);
          setError("");
          setLoading(false);
        },
        (failure: unknown) => {
          if (lifetime.signal.aborted) return;
          setError(errorText(failure));
          setLoading(false);
        },
      );
    };
    load();
    const timer = window.setInterval(load, ANNOUNCEMENTS_REFRESH_MS);
    return () => {
      window.clearInterval(timer);
      lifetime.abort();
    };
  }, [slug, token]);

  return (
    <div className="wd-announcements">
      {loading ? <p role="status">{t("Loading…")}</p> : null}
      {error ? <p role="alert">{error}</p> : null}
      {!loading && !error && list.length === 0 ? <p>{t("No updates published yet.")}</p> : null}
      {shownAnnouncements(list, compact).map((item) => (
        <article key={item.id} className="panel wd-announcement">
          <h3>{item.title}</h3>
          <time dateTime={typeof item.createdAt === "string" ? item.createdAt : isoDate(item.createdAt)}>{formatDateTime(item.createdAt, language)}</time>
          <p>{item.body}</p>
        </article>
      ))}
    </div>
  );
}
