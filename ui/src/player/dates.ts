import { NO_DATE, parseDate } from "../shared/dates";
import { dateFormat } from "../api/formats";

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
  const date = parseDate(value);
  if (!date) return NO_DATE;
  try {
    return dateFormat(language, LOCAL_DATE_TIME).format(date);
  } catch {
    return date.toISOString();
  }
}
