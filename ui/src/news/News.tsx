// The own server's articles: the latest one on the home page (compact) and all of them with search,
// kind filter and expandable cards on the Updates page. Both views load at once and every 5 s.
import "./News.css";
import { useQuery } from "@tanstack/react-query";
import { useCallback, useContext, useEffect, useMemo, useState } from "react";
import { formatDateTime } from "../shared/dates";
import { useFailureText } from "../api/useFailureText";
import { TokenContext } from "../auth/contexts";
import { useTranslation } from "../i18n";
import type { PageModuleProps } from "../shared/pageModule";
import { VirtualRows } from "../shared/VirtualRows";
import { loadArticleImage, loadArticles, type Article } from "./newsApi";
import { ALL, KINDS, NEWS_POLL_MS, cardDate, excerpt, filterArticles, kindLabel, latestArticle } from "./newsLogic";

const DATE_ONLY: Intl.DateTimeFormatOptions = { year: "numeric", month: "numeric", day: "numeric" };
const DATE_AND_TIME: Intl.DateTimeFormatOptions = {
  year: "numeric",
  month: "numeric",
  day: "numeric",
  hour: "numeric",
  minute: "2-digit",
};

// The article's picture, fetched again only when its id, picture flag, change time or the token changes.
export function NewsImage({ article, token }: { article: Article; token: string }) {
  const { t } = useTranslation();
  const { id, hasImage } = article;
  const changed = JSON.stringify(article.updatedAt ?? null);
  const query = useQuery({
    queryKey: ["news-image", token, id, changed],
    queryFn: ({ signal }) => loadArticleImage(token, id, signal),
    enabled: hasImage,
    staleTime: Infinity,
  });

  if (!hasImage) return null;
  if (query.isError || (query.isSuccess && query.data === "")) return <small>{t("Image unavailable")}</small>;
  if (!query.isSuccess) return null;
  return <img className="news-image" src={query.data} alt={article.title} />;
}

// The articles of the view, loaded at once and every 5 s. A poll never overlaps the load in flight, so
// a slow Core API still gets every answer shown. A failure empties the list and puts its text on
// screen, where it stays until the player refreshes or the view is shown anew.
function useArticles(token: string) {
  const query = useQuery({
    queryKey: ["news", token],
    queryFn: ({ signal }) => loadArticles(token, signal),
    refetchInterval: NEWS_POLL_MS,
  });
  const [error, setError] = useFailureText(query);
  useEffect(() => setError(""), [token, setError]);

  const { refetch } = query;
  const refresh = useCallback(() => {
    setError("");
    void refetch();
  }, [refetch, setError]);

  const articles = useMemo(() => (query.isError ? [] : (query.data ?? [])), [query.isError, query.data]);
  return { articles, loaded: query.isFetched, error, refresh };
}

export function News({ compact = false }: { compact?: boolean }) {
  const token = useContext(TokenContext);
  const { t, language } = useTranslation();
  const { articles, loaded, error, refresh } = useArticles(token);
  const [expanded, setExpanded] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const [kind, setKind] = useState<string>(ALL);

  // Another account starts with every article folded.
  const [expandedFor, setExpandedFor] = useState(token);
  if (token !== expandedFor) {
    setExpandedFor(token);
    setExpanded(null);
  }

  const emptyText = loaded ? t("No updates published yet.") : t("Loading…");

  if (compact) {
    const latest = latestArticle(articles);
    return (
      <section className="news-module news-compact">
        {error ? <p role="alert">{error}</p> : null}
        {latest ? (
          <article className="news-card">
            <NewsImage article={latest} token={token} />
            <small>
              {kindLabel(latest.kind, t)} · {latest.publishedAt ? formatDateTime(latest.publishedAt, language, DATE_ONLY) : ""}
            </small>
            <h2>{latest.title}</h2>
            <p>{excerpt(latest.body)}</p>
          </article>
        ) : (
          <p>{emptyText}</p>
        )}
      </section>
    );
  }

  const shown = filterArticles(articles, kind, search);
  return (
    <section className="news-module">
      {error ? (
        <p role="alert">
          {error}{" "}
          <button type="button" onClick={refresh}>
            OK / Refresh
          </button>
        </p>
      ) : null}
      <div className="news-tools">
        <input
          type="search"
          value={search}
          placeholder={t("Search news")}
          aria-label={t("Search news")}
          onChange={(event) => setSearch(event.target.value)}
        />
        <select value={kind} onChange={(event) => setKind(event.target.value)}>
          {[ALL, ...KINDS].map((value) => (
            <option key={value} value={value}>
              {t(value)}
            </option>
          ))}
        </select>
        <button type="button" onClick={refresh}>
          {t("Refresh")}
        </button>
      </div>
      {shown.length === 0 ? <p>{emptyText}</p> : null}
      <VirtualRows
        items={shown}
        itemKey={(article) => article.id}
        estimatedHeight={170}
        gap={14}
        renderItem={(article) => {
          const open = expanded === article.id;
          const date = cardDate(article);
          return (
            <article className="news-card">
              <small>
                {kindLabel(article.kind, t)}
                {article.featured ? " · ★" : ""}
                {date ? ` · ${formatDateTime(date, language, DATE_AND_TIME)}` : ""}
              </small>
              <h2>{article.title}</h2>
              <p>{open ? article.body : excerpt(article.body)}</p>
              {open ? <NewsImage article={article} token={token} /> : null}
              <div className="news-tools">
                <button type="button" onClick={() => setExpanded(open ? null : article.id)}>
                  {open ? t("Close") : t("Read more")}
                </button>
              </div>
            </article>
          );
        }}
      />
    </section>
  );
}

export default function NewsPage({ compact }: PageModuleProps) {
  return <News compact={compact === true} />;
}
