import { useQuery } from "@tanstack/react-query";
import { memo } from "react";
import { useToken } from "../auth/contexts";
import { useTranslation } from "../i18n";
import { errorText, pathId } from "../api/request";
import { formatDateTime } from "../shared/dates";
import { parseAnswer } from "../api/schema";
import { catalogRequestWithin } from "../api/catalogRequest";
import { announcementsAnswerSchema } from "./catalogSchema";
import type { CatalogServer } from "./types";

export const ANNOUNCEMENTS_REFRESH_MS = 15_000;
export const ANNOUNCEMENTS_SHOWN = 50;

export function shownAnnouncements<T>(list: T[], compact: boolean): T[] {
  return list.slice(0, compact ? 1 : ANNOUNCEMENTS_SHOWN);
}

async function loadAnnouncements(token: string, slug: string, signal: AbortSignal) {
  const answer = await catalogRequestWithin(token, `/servers/${pathId(slug)}/announcements`, signal);
  return parseAnswer(announcementsAnswerSchema, answer).announcements;
}

export const ServerAnnouncements = memo(function ServerAnnouncements({ server, compact = false }: { server: CatalogServer; compact?: boolean }) {
  const { t, language } = useTranslation();
  const token = useToken();
  const slug = server.slug;
  const query = useQuery({
    queryKey: ["announcements", token, slug],
    queryFn: ({ signal }) => loadAnnouncements(token, slug, signal),
    refetchInterval: ANNOUNCEMENTS_REFRESH_MS,
  });
  const loading = query.isPending;
  const error = query.isError ? errorText(query.error) : "";
  const list = query.data ?? [];

  return (
    <div className="wd-announcements">
      {loading ? <p role="status">{t("Loading…")}</p> : null}
      {error ? <p role="alert">{error}</p> : null}
      {!loading && !error && list.length === 0 ? <p>{t("No updates published yet.")}</p> : null}
      {shownAnnouncements(list, compact).map((item) => (
        <article key={item.id} className="panel wd-announcement">
          <h3>{item.title}</h3>
          <time dateTime={item.createdAt ?? ""}>{formatDateTime(item.createdAt, language)}</time>
          <p>{item.body}</p>
        </article>
      ))}
    </div>
  );
});
