// Staff recruitment: the one "/workflow/recruitment" endpoint, its records, and the choice lists.
import { apiRequest, isSuccess, readJson } from "../api/request";

export const RECRUITMENT_POLL_MS = 5_000;
export const YES = "Ano";
export const NO = "Ne";

export interface Question {
  id: string;
  label: string;
  kind: string;
  required: boolean;
  options: string;
}

export interface Position {
  id: string;
  title: string;
  description: string;
  open: boolean;
  questions: Question[];
}

export interface Application {
  id: string;
  title: string;
  status: string;
  answers: { label: string; value: string }[];
  messages: { author: string; text: string }[];
}

export interface Recruitment {
  positions: Position[];
  applications: Application[];
}

export const EMPTY_RECRUITMENT: Recruitment = { positions: [], applications: [] };

// No time-out: the page keeps polling while a request hangs. `signal` only cancels with the page.
export async function recruitmentRequest<T = unknown>(token: string, body?: unknown, signal?: AbortSignal): Promise<T> {
  const response = await apiRequest("/workflow/recruitment", { method: body === undefined ? "GET" : "POST", token, body, signal });
  if (!isSuccess(response)) throw new Error(`API ${response.status}`);
  return readJson<T>(response);
}

const text = (value: unknown) => (typeof value === "string" ? value : "");
const records = (value: unknown) =>
  (Array.isArray(value) ? value : []).filter((item): item is Record<string, unknown> => Boolean(item) && typeof item === "object");

export function toRecruitment(value: unknown): Recruitment {
  const raw = value && typeof value === "object" ? (value as Record<string, unknown>) : {};
  return {
    positions: records(raw.positions)
      .filter((item) => typeof item.id === "string")
      .map((item) => ({
        id: item.id as string,
        title: text(item.title),
        description: text(item.description),
        open: item.open === true,
        questions: records(item.questions)
          .filter((question) => typeof question.id === "string")
          .map((question) => ({
            id: question.id as string,
            label: text(question.label),
            kind: text(question.kind),
            required: question.required === true,
            options: text(question.options),
          })),
      })),
    applications: records(raw.applications)
      .filter((item) => typeof item.id === "string")
      .map((item) => ({
        id: item.id as string,
        title: text(item.title),
        status: text(item.status),
        answers: records(item.answers).map((answer) => ({ label: text(answer.label), value: text(answer.value) })),
        messages: records(item.messages).map((message) => ({ author: text(message.author), text: text(message.text) })),
      })),
  };
}

// The choices of a "choice" question: one per line, trimmed, empty lines dropped.
export function choiceOptions(options: string): string[] {
  return options
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "");
}
