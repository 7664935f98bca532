// The news module's requests to the Core API's "/news" group.
import { apiRequest, answerError, isSuccess, readJson } from "../api/request";

export const NEWS_TIMEOUT_MS = 10_000;

export interface Article {
  id: string;
  title: string;
  body: string;
  kind: string;
  status: string;
  date?: string;
  publishedAt?: string;
  featured: boolean;
  hasImage: boolean;
  updatedAt?: unknown;
}

// GET "/news" plus `suffix`; a failure carries the answer's `error` text, or "API " and the status.
export async function newsRequest<T = unknown>(token: string, suffix: string, signal?: AbortSignal): Promise<T> {
  const response = await apiRequest(`/news${suffix}`, { token, timeoutMs: NEWS_TIMEOUT_MS, signal });
  if (isSuccess(response)) return readJson<T>(response);
  let answer: unknown;
  try {
    answer = await readJson(response);
  } catch {
    answer = {};
  }
  throw new Error(answerError(answer) ?? `API ${response.status}`);
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function optionalText(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

export function toArticle(value: unknown): Article | null {
  if (!value || typeof value !== "object") return null;
  const raw = value as Record<string, unknown>;
  if (typeof raw.id !== "string") return null;
  return {
    id: raw.id,
    title: text(raw.title),
    body: text(raw.body),
    kind: text(raw.kind),
    status: text(raw.status),
    date: optionalText(raw.date),
    publishedAt: optionalText(raw.publishedAt),
    featured: raw.featured === true,
    hasImage: raw.hasImage === true,
    updatedAt: raw.updatedAt,
  };
}

export async function loadArticles(token: string): Promise<Article[]> {
  const answer = await newsRequest<{ articles?: unknown } | null>(token, "");
  const list = Array.isArray(answer?.articles) ? answer.articles : [];
  return list.map(toArticle).filter((article): article is Article => article !== null);
}
