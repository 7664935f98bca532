// The vote cool-down counts down to `nextVoteAt` on the Core API's clock, so a wrong local clock does not
// change it.
import { useSyncExternalStore } from "react";
import type { CatalogServer } from "./types";

export const CLOCK_TICK_MS = 1_000;

// Whole seconds left; 0 without a cool-down or when a date does not parse.
export function secondsUntilVote(server: Pick<CatalogServer, "nextVoteAt">, clock: number): number {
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

// One 1 s ticker shared by every card that counts down; it runs only while one listens.
const listeners = new Set<() => void>();
let timer: ReturnType<typeof setInterval> | null = null;
let now = Date.now();

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  if (timer === null) {
    now = Date.now();
    timer = setInterval(() => {
      now = Date.now();
      for (const each of [...listeners]) each();
    }, CLOCK_TICK_MS);
  }
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0 && timer !== null) {
      clearInterval(timer);
      timer = null;
    }
  };
}

const noSubscription = () => () => undefined;
// Before the ticker runs, the time to the whole second, so two reads in one render agree.
const snapshot = () => (timer === null ? Math.floor(Date.now() / 1000) * 1000 : now);

// Seconds left of one server's cool-down. Only a card with a cool-down listens to the ticker, so the
// others do not render again every second.
export function useVoteSeconds(nextVoteAt: string | null | undefined, offset: number): number {
  const counting = typeof nextVoteAt === "string" && nextVoteAt !== "" && Number.isFinite(offset);
  const tick = useSyncExternalStore(counting ? subscribe : noSubscription, counting ? snapshot : () => 0);
  if (!counting) return 0;
  return secondsUntilVote({ nextVoteAt }, tick + offset);
}
