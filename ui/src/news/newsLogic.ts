// The news views' choices: the latest article, the collapsed excerpt, the filter and the card's date.
import { parseDate } from "../shared/dates";
import type { Article } from "./newsApi";

export const EXCERPT_LENGTH = 160;
export const NEWS_POLL_MS = 5_000;
export const KINDS = ["News", "Changelog", "Announcement"] as const;
export const ALL = "All";

// The first 160 UTF-16 code units, with "…" only when something was cut.
export function excerpt(body: string): string {
  return body.length > EXCERPT_LENGTH ? `${body.slice(0, EXCERPT_LENGTH)}…` : body;
}

function publishedTime(article: Article): number {
  return parseDate(article.publishedAt)?.getTime() ?? 0;
}

// The greatest publication time wins; a missing one counts as 1970, and a tie keeps the earlier article.
export function latestArticle(articles: readonly Article[]): Article | null {
  let best: Article | null = null;
  let bestTime = -Infinity;
  for (const article of articles) {
    const time = publishedTime(article);
    if (time > bestTime) {
      best = article;
      bestTime = time;
    }
  }
  return best;
}

export function filterArticles(articles: readonly Article[], kind: string, search: string): Article[] {
  const needle = search.toLowerCase();
  return articles.filter(
    (article) => (kind === ALL || article.kind === kind) && `${article.title} ${article.body}`.toLowerCase().includes(needle),
  );
}

// A scheduled article with a planned date shows that date; otherwise its publication time, when set.
export function cardDate(article: Article): string | undefined {
  if (article.status === "Scheduled" && article.date) return article.date;
  return article.publishedAt || undefined;
}

export function kindLabel(kind: string, t: (key: string) => string): string {
  return (KINDS as readonly string[]).includes(kind) ? t(kind) : kind;
}
