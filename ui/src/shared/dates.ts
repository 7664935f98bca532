// The date helpers of every view. Dates from the Core API come as text or numbers; one that does not parse
// is shown as a dash, never thrown at a view.
import { dateFormat } from "../api/formats";

export function parseDate(value: unknown): Date | null {
  if (value instanceof Date) return Number.isFinite(value.getTime()) ? value : null;
  if (typeof value !== "string" && typeof value !== "number") return null;
  if (typeof value === "string" && value.trim() === "") return null;
  const date = new Date(value);
  return Number.isFinite(date.getTime()) ? date : null;
}

export const NO_DATE = "—";

export function formatDateTime(
  value: unknown,
  language: string,
  options: Intl.DateTimeFormatOptions = { dateStyle: "short", timeStyle: "short" },
): string {
  const date = parseDate(value);
  if (!date) return NO_DATE;
  try {
    return dateFormat(language, options).format(date);
  } catch {
    return date.toISOString();
  }
}

// ISO text for a <time dateTime>; empty when the value does not parse.
export function isoDate(value: unknown): string {
  const date = parseDate(value);
  return date ? date.toISOString() : "";
}

// The fields toLocaleString shows.
export const LOCAL_DATE_TIME: Intl.DateTimeFormatOptions = {
  year: "numeric",
  month: "numeric",
  day: "numeric",
  hour: "numeric",
  minute: "numeric",
  second: "numeric",
};

// Date and time in the language's default form (what toLocaleString gives); "—" when it does not parse.
export function localDateTime(value: unknown, language: string): string {
  return formatDateTime(value, language, LOCAL_DATE_TIME);
}
