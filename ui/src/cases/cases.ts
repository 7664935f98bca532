// Tickets and reports: their request routines, status labels, filters, and the checks of chosen files.
import { apiRequest, isSuccess, readJson } from "../api/request";
import { fieldOr, listOf, readAnswer, record, v } from "../api/schema";

export const CASES_TIMEOUT_MS = 10_000;
export const CASES_POLL_MS = 5_000;
export const MAX_FILE_BYTES = 1_048_576;
export const ALL_STATUSES = "ALL";

// Texts that are absent, empty or of the wrong type read as "" (or as absent where optional).
const textOr = () => fieldOr(v.string(), "");
const optionalText = () => v.fallback(v.pipe(v.optional(v.string()), v.transform((value) => value || undefined)), undefined);

const ticketMessageSchema = record({
  author: textOr(),
  at: textOr(),
  internal: fieldOr(v.boolean(), false),
  text: textOr(),
  attachment: optionalText(),
  filename: optionalText(),
});

export const ticketSchema = record({
  id: v.string(),
  subject: textOr(),
  player: textOr(),
  status: textOr(),
  punishment: optionalText(),
  messages: fieldOr(listOf(ticketMessageSchema), []),
});

export const reportSchema = record({
  id: v.string(),
  target: textOr(),
  category: textOr(),
  status: textOr(),
  created: textOr(),
  description: textOr(),
  evidence: optionalText(),
  result: optionalText(),
});

// A list answer: `items` that is not a list fails the load; a missing one is empty.
export const caseListSchema = record({ items: v.optional(v.array(v.unknown()), []) });

export type TicketMessage = v.InferOutput<typeof ticketMessageSchema>;
export type Ticket = v.InferOutput<typeof ticketSchema>;
export type Report = v.InferOutput<typeof reportSchema>;

const STATUS_LABELS: Record<string, string> = {
  OPEN: "Open",
  "IN PROGRESS": "In progress",
  "WAITING FOR PLAYER": "Waiting for player",
  "WAITING FOR SUPPORT": "Waiting for support",
  INVESTIGATING: "Investigating",
  RESOLVED: "Resolved",
  CLOSED: "Closed",
  DISMISSED: "Dismissed",
};

// The text key of a status code; any other value (report categories too) is its own key.
export function caseStatusLabel(code: string): string {
  return Object.prototype.hasOwnProperty.call(STATUS_LABELS, code) ? STATUS_LABELS[code] : code;
}

export const TICKET_STATUSES = ["OPEN", "IN PROGRESS", "WAITING FOR PLAYER", "WAITING FOR SUPPORT", "RESOLVED", "CLOSED"];
export const REPORT_STATUSES = ["OPEN", "INVESTIGATING", "RESOLVED", "DISMISSED"];
export const APPEAL_CATEGORY = "Punishment appeal";
export const TICKET_CATEGORIES = ["Technical support", APPEAL_CATEGORY, "Account", "Payments", "Other"];
export const REPORT_CATEGORIES = ["Cheating", "Harassment", "Griefing", "Scam", "Other"];
export const REPORT_IMAGE_TYPES = ["image/png", "image/jpeg", "image/webp"];

export type CaseRequest = (token: string, body?: unknown, signal?: AbortSignal) => Promise<unknown>;

// GET without a body, POST with one; a failed status is "API HTTP " and the number.
function casesRequest(path: string): CaseRequest {
  return async (token: string, body?: unknown, signal?: AbortSignal): Promise<unknown> => {
    const response = await apiRequest(path, {
      method: body === undefined ? "GET" : "POST",
      token,
      body,
      timeoutMs: CASES_TIMEOUT_MS,
      signal,
    });
    if (!isSuccess(response)) throw new Error(`API HTTP ${response.status}`);
    return readJson(response);
  };
}

export const ticketRequest = casesRequest("/cases/tickets");
export const reportRequest = casesRequest("/cases/reports");

export function toTicket(value: unknown): Ticket | null {
  return readAnswer(ticketSchema, value);
}

export function toReport(value: unknown): Report | null {
  return readAnswer(reportSchema, value);
}

function matches(status: string, filter: string, haystack: string, search: string): boolean {
  return (filter === ALL_STATUSES || status === filter) && haystack.toLowerCase().includes(search.toLowerCase());
}

export function filterTickets(items: readonly Ticket[], filter: string, search: string): Ticket[] {
  return items.filter((item) => matches(item.status, filter, `${item.id} ${item.subject} ${item.player}`, search));
}

// Reports match on the category code as stored, not on its translated label.
export function filterReports(items: readonly Report[], filter: string, search: string): Report[] {
  return items.filter((item) => matches(item.status, filter, `${item.id} ${item.target} ${item.category}`, search));
}

// The case an action answered goes to the top, replacing its older entry.
export function putFirst<T extends { id: string }>(items: readonly T[], item: T): T[] {
  return [item, ...items.filter((entry) => entry.id !== item.id)];
}

export function ticketFileTooLarge(size: number): boolean {
  return size > MAX_FILE_BYTES;
}

export function reportFileRefused(size: number, type: string): boolean {
  return size > MAX_FILE_BYTES || !REPORT_IMAGE_TYPES.includes(type);
}

// Only addresses that open as a file are offered as links; a script address from an answer is not.
export function safeFileAddress(address: string | undefined): string | null {
  if (!address) return null;
  try {
    const protocol = new URL(address, window.location.href).protocol;
    return ["data:", "https:", "http:", "blob:"].includes(protocol) ? address : null;
  } catch {
    return null;
  }
}

export function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === "string" ? resolve(reader.result) : reject(new Error("Unreadable file")));
    reader.onerror = () => reject(reader.error ?? new Error("Unreadable file"));
    reader.readAsDataURL(file);
  });
}
