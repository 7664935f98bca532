// The own server's articles: the latest one on the home page (compact) and all of them with search,
// kind filter and expandable cards on the Updates page. Both views load at once and every 5 s.
import "./News.css";
import { useCallback, useContext, useEffect, useRef, useState } from "react";
import { formatDateTime } from "../api/dates";
import { errorText, pathId } from "../api/request";
import { TokenContext } from "../auth/contexts";
import { useTranslation } from "../i18n";
import type { PageModuleProps } from "../shell/features";
import { loadArticles, newsRequest, type Article } from "./newsApi";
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
  const [image, setImage] = useState("");
  const [failed, setFailed] = useState(false);
  const { id, hasImage } = article;
  const changed = JSON.stringify(article.updatedAt ?? null);

  useEffect(() => {
    setImage("");
    setFailed(false);
    if (!hasImage) return;
    const controller = new AbortController();
    newsRequest<{ image?: unknown } | null>(token, `/${pathId(id)}/image`, controller.signal).then(
      (answer) => {
        if (controller.signal.aborted) return;
        if (typeof answer?.image === "string" && answer.image !== "") setImage(answer.image);
        else setFailed(true);
      },
      () => {
        if (!controller.signal.aborted) setFailed(true);
      },
    );
    return () => controller.abort();
  }, [id, hasImage, changed, token]);

  if (!hasImage) return null;
  if (failed) return <small>{t("Image unavailable")}</small>;
  if (!image) return null;
  return <img className="news-image" src={image} alt={article.title} />;
}

function useArticles(token: string) {
  const [articles, setArticles] = useState<Article[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [error, setError] = useState("");
  // Only the newest load is applied; unmounting makes a load in flight stale.
  const counter = useRef(0);

  const load = useCallback(async () => {
    const mine = ++counter.current;
    try {
      const list = await loadArticles(token);
      if (counter.current !== mine) return;
      setArticles(list);
      setLoaded(true);
    } catch (failure) {
      if (counter.current !== mine) return;
      setError(errorText(failure));
      setLoaded(true);
      setArticles([]);
    }
  }, [token]);

  return { articles, loaded, error, setError, load, setArticles, setLoaded, counter };
}

export function News({ compact = false }: { compact?: boolean }) {
  const token = useContext(TokenContext);
  const { t, language } = useTranslation();
  const { articles, loaded, error, setError, load, setArticles, setLoaded, counter } = useArticles(token);
  const [expanded, setExpanded] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const [kind, setKind] = useState<string>(ALL);

  useEffect(() => {
    setArticles([]);
    setLoaded(false);
    setExpanded(null);
    setError("");
    void load();
    const timer = setInterval(() => void load(), NEWS_POLL_MS);
    return () => {
      clearInterval(timer);
      counter.current += 1;
    };
  }, [load, setArticles, setLoaded, setError, counter]);

  const refresh = () => {
    setError("");
    void load();
  };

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
      {shown.map((article) => {
        const open = expanded === article.id;
        const date = cardDate(article);
        return (
          <article key={article.id} className="news-card">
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
      })}
    </section>
  );
}

export default function NewsPage({ compact }: PageModuleProps) {
  return <News compact={compact === true} />;
}
