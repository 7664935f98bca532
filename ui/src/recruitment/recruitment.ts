// Staff recruitment: the one "/workflow/recruitment" endpoint, its records, and the choice lists.
import { apiRequest, isSuccess, readJsonOrNull } from "../api/request";
import { field, fieldOr, listOf, parseAnswer, record, v } from "../api/schema";

export const RECRUITMENT_POLL_MS = 5_000;
export const YES = "Ano";
export const NO = "Ne";

const questionSchema = record({
  id: v.string(),
  label: fieldOr(v.string(), ""),
  kind: fieldOr(v.string(), ""),
  required: fieldOr(v.boolean(), false),
  options: fieldOr(v.string(), ""),
});

const positionSchema = record({
  id: v.string(),
  title: fieldOr(v.string(), ""),
  description: fieldOr(v.string(), ""),
  open: fieldOr(v.boolean(), false),
  questions: fieldOr(listOf(questionSchema), []),
});

const applicationSchema = record({
  id: v.string(),
  title: fieldOr(v.string(), ""),
  status: fieldOr(v.string(), ""),
  answers: fieldOr(listOf(record({ label: fieldOr(v.string(), ""), value: fieldOr(v.string(), "") })), []),
  messages: fieldOr(listOf(record({ author: fieldOr(v.string(), ""), text: fieldOr(v.string(), "") })), []),
});

// A missing list is empty; a list that is not a list fails the load.
const recruitmentSchema = record({
  positions: v.optional(listOf(positionSchema), []),
  applications: v.optional(listOf(applicationSchema), []),
});

export type Question = v.InferOutput<typeof questionSchema>;
export type Position = v.InferOutput<typeof positionSchema>;
export type Application = v.InferOutput<typeof applicationSchema>;
export type Recruitment = v.InferOutput<typeof recruitmentSchema>;

export const EMPTY_RECRUITMENT: Recruitment = { positions: [], applications: [] };

// A hanging request ends after this long, so the poll (which never overlaps itself) goes on.
export const RECRUITMENT_TIMEOUT_MS = 15_000;

// `signal` cancels with the page. An empty answer reads as null.
export async function recruitmentRequest(token: string, body?: unknown, signal?: AbortSignal): Promise<unknown> {
  const response = await apiRequest("/workflow/recruitment", {
    method: body === undefined ? "GET" : "POST",
    token,
    body,
    signal,
    timeoutMs: RECRUITMENT_TIMEOUT_MS,
  });
  if (!isSuccess(response)) throw new Error(`API ${response.status}`);
  return readJsonOrNull(response);
}

// What the page reads of an action's answer: the new application's id.
export const actionAnswerSchema = record({ id: field(v.string()) });

// An empty answer has no lists; any other answer must fit the schema.
export function toRecruitment(value: unknown): Recruitment {
  if (value === null || value === undefined) return EMPTY_RECRUITMENT;
  return parseAnswer(recruitmentSchema, value);
}

// The choices of a "choice" question: one per line, trimmed, empty lines dropped.
export function choiceOptions(options: string): string[] {
  return options
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "");
}
