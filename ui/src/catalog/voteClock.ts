// The vote cool-down counts down to `nextVoteAt` on the Core API's clock, so a wrong local clock does not
// change it.
import type { CatalogServer } from "./types";

// Whole seconds left; 0 without a cool-down or when a date does not parse.
export function secondsUntilVote(server: CatalogServer, clock: number): number {
  if (server.nextVoteAt === undefined || server.nextVoteAt === null || server.nextVoteAt === "") return 0;
  const end = Date.parse(String(server.nextVoteAt));
  const seconds = Math.ceil((end - clock) / 1000);
  return Number.isFinite(seconds) ? Math.max(0, seconds) : 0;
}

const two = (value: number) => String(value).padStart(2, "0");

// HH:MM:SS; hours are not capped at two digits.
export function formatCountdown(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${two(Math.floor(whole / 3600))}:${two(Math.floor(whole / 60) % 60)}:${two(whole % 60)}`;
}

// Server time minus local time, from an answer's `serverTime`; NaN when it does not parse.
export function clockOffset(serverTime: unknown, localNow: number): number {
  return Date.parse(String(serverTime)) - localNow;
}
