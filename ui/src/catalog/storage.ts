// The catalog's three keys in local storage. Storage failures and malformed values never reach the
// catalog: reading gives the empty value, a failed write leaves storage as it was.

export const SELECTED_KEY = "wendrel:selected";
export const FAVORITES_KEY = "wendrel:favorites";
export const RECENT_KEY = "wendrel:recent";

export function readText(key: string): string {
  try {
    return window.localStorage.getItem(key) ?? "";
  } catch {
    return "";
  }
}

export function writeText(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // storage full or unavailable: the in-memory state is what counts
  }
}

// A list value: a JSON array; anything else is empty, and elements that are not strings are dropped.
export function parseSlugList(raw: string | null): string[] {
  if (raw === null || raw === "") return [];
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value.filter((item): item is string => typeof item === "string");
}

export function readSlugList(key: string): string[] {
  return parseSlugList(readText(key));
}

export function writeSlugList(key: string, slugs: string[]): void {
  writeText(key, JSON.stringify(slugs));
}
