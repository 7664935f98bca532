// The chat's decisions that do not need the page: the badge text, day separators, heart display,
// avatar letters, send rules and the failure texts.
import { parseDate } from "../shared/dates";
import type { ChatMessage } from "./chatApi";

export const MAX_MESSAGE_LENGTH = 500;
export const BOTTOM_DISTANCE_PX = 48;
export const INPUT_MAX_HEIGHT_PX = 142;
export const HIGHLIGHT_MS = 1_800;
export const CHANNEL_POLL_MS = 10_000;
export const BADGE_POLL_MS = 2_000;
export const RECONNECT_MS = 2_500;

export const MUTED = "Chat is muted for this account.";
export const SEND_FAILED = "Message could not be sent.";
export const REACTION_FAILED = "Reaction could not be saved.";
export const ORIGINAL_UNAVAILABLE = "Original message unavailable";

// What the badge shows: nothing while the chat is open or nothing is unseen.
export function badgeText(count: number, active: boolean): string | null {
  if (active || count <= 0) return null;
  return count > 99 ? "99+" : String(count);
}

export function isSuccessStatus(status: number): boolean {
  return status >= 200 && status <= 299;
}

export function sendFailureText(status: number, replying: boolean): string {
  if (status === 403) return MUTED;
  if (status === 404 && replying) return ORIGINAL_UNAVAILABLE;
  return SEND_FAILED;
}

export function heartFailureText(status: number): string {
  return status === 403 ? MUTED : REACTION_FAILED;
}

export function canSend(text: string, sending: boolean, replying: boolean, interactions: boolean): boolean {
  return !sending && text.trim() !== "" && !(replying && !interactions);
}

// The pressed state and the count a heart button shows, with a pending request's wish applied.
export function heartView(message: ChatMessage, pending: boolean | undefined): { pressed: boolean; count: number } {
  const hearted = message.hearted === true;
  const pressed = pending ?? hearted;
  const count = (message.hearts ?? 0) + (pressed ? 1 : 0) - (hearted ? 1 : 0);
  return { pressed, count };
}

export function isAtBottom(scrollHeight: number, scrollTop: number, clientHeight: number): boolean {
  return scrollHeight - scrollTop - clientHeight < BOTTOM_DISTANCE_PX;
}

// The first whole character of the author, upper-cased by the interface language's rules.
export function avatarLetter(author: string, language: string): string {
  const first = Array.from(author)[0] ?? "";
  try {
    return first.toLocaleUpperCase(language);
  } catch {
    return first.toUpperCase();
  }
}

// The distinct, non-empty avatar ids, sorted; their comma-joined text decides when loading restarts.
export function avatarIds(messages: readonly ChatMessage[]): string[] {
  const ids = new Set<string>();
  for (const message of messages) if (message.avatarId) ids.add(message.avatarId);
  return [...ids].sort();
}

export interface ChatFormats {
  short: (value: string) => string;
  long: (value: string) => string;
}

const NO_DATE = "—";

const builtFormats = new Map<string, ChatFormats>();

// Built once per interface language; a time that does not parse reads as a dash.
export function chatFormats(language: string): ChatFormats {
  let formats = builtFormats.get(language);
  if (!formats) {
    formats = buildChatFormats(language);
    builtFormats.set(language, formats);
  }
  return formats;
}

function buildChatFormats(language: string): ChatFormats {
  const make = (options: Intl.DateTimeFormatOptions) => {
    let format: Intl.DateTimeFormat;
    try {
      format = new Intl.DateTimeFormat(language, options);
    } catch {
      format = new Intl.DateTimeFormat("en-GB", options);
    }
    return (value: string) => {
      const date = parseDate(value);
      return date ? format.format(date) : NO_DATE;
    };
  };
  return { short: make({ dateStyle: "short", timeStyle: "short" }), long: make({ dateStyle: "long" }) };
}

export interface ChatRow {
  message: ChatMessage;
  // The long date shown above the message, when it starts a new day.
  day: string | null;
}

// A separator before the first message and before each message whose long date differs from the one before.
export function chatRows(messages: readonly ChatMessage[], longDate: (value: string) => string): ChatRow[] {
  let previous: string | null = null;
  return messages.map((message) => {
    const day = longDate(message.time);
    const row = { message, day: day === previous ? null : day };
    previous = day;
    return row;
  });
}
