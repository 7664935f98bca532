// The news module's requests to the Core API's "/news" group.
import { apiRequest, answerError, isSuccess, pathId, readJson } from "../api/request";
import { field, fieldOr, listOf, parseAnswer, pictureUrl, readAnswer, record, v } from "../api/schema";

export const NEWS_TIMEOUT_MS = 10_000;

export const articleSchema = record({
  id: v.string(),
  title: fieldOr(v.string(), ""),
  body: fieldOr(v.string(), ""),
  kind: fieldOr(v.string(), ""),
  status: fieldOr(v.string(), ""),
  date: field(v.string()),
  publishedAt: field(v.string()),
  featured: fieldOr(v.boolean(), false),
  hasImage: fieldOr(v.boolean(), false),
  updatedAt: field(v.unknown()),
});

export type Article = v.InferOutput<typeof articleSchema>;

const articlesAnswerSchema = record({ articles: listOf(articleSchema) });
const imageAnswerSchema = record({ image: field(pictureUrl()) });

// GET "/news" plus `suffix`; a failure carries the answer's `error` text, or "API " and the status.
export async function newsRequest(token: string, suffix: string, signal?: AbortSignal): Promise<unknown> {
  const response = await apiRequest(`/news${suffix}`, { token, timeoutMs: NEWS_TIMEOUT_MS, signal });
  if (isSuccess(response)) return readJson(response);
  let answer: unknown;
  try {
    answer = await readJson(response);
  } catch {
    answer = {};
  }
  throw new Error(answerError(answer) ?? `API ${response.status}`);
}

export function toArticle(value: unknown): Article | null {
  return readAnswer(articleSchema, value);
}

// A list that is not a list fails the load.
export async function loadArticles(token: string, signal?: AbortSignal): Promise<Article[]> {
  const answer = await newsRequest(token, "", signal);
  return parseAnswer(articlesAnswerSchema, answer).articles;
}

// The picture address of an article, or "" when the answer has none the page may load.
export async function loadArticleImage(token: string, id: string, signal?: AbortSignal): Promise<string> {
  const answer = readAnswer(imageAnswerSchema, await newsRequest(token, `/${pathId(id)}/image`, signal));
  return answer?.image ?? "";
}
