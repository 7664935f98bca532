import { NO_DATE, parseDate } from "../api/dates";

// Date and time in the language's default form (what toLocaleString gives); "—" when it does not parse.
export function localDateTime(value: unknown, language: string): string {
  const date = parseDate(value);
  if (!date) return NO_DATE;
  try {
    return date.toLocaleString(language);
  } catch {
    return date.toISOString();
  }
}
