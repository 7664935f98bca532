// Checks a device-code challenge before the player is sent anywhere or any poll goes out.
import { MICROSOFT_SIGN_IN_HOSTS } from "../config/constants";

export interface DeviceCodeChallenge {
  verificationUri: string;
  userCode: string;
  ticket: string;
  interval: number;
  expiresAt: number;
}

const TICKET_FORM = /^[0-9a-f]{64}$/;
export const MIN_POLL_WAIT_MS = 5_000;

// The URL parser drops a default port, so an explicit port is looked for in the text itself.
function hasExplicitPortOrUserinfo(text: string): boolean {
  const authority = /^[a-zA-Z][a-zA-Z0-9+.-]*:\/\/([^/?#\\]*)/.exec(text.trim());
  return authority !== null && /[:@]/.test(authority[1]);
}

export function acceptChallenge(answer: Record<string, unknown>, hosts: readonly string[] = MICROSOFT_SIGN_IN_HOSTS): DeviceCodeChallenge | null {
  const { verificationUri, ticket } = answer;
  if (typeof verificationUri !== "string" || typeof ticket !== "string") return null;
  let url: URL;
  try {
    url = new URL(verificationUri);
  } catch {
    return null;
  }
  if (url.protocol !== "https:" || !hosts.includes(url.hostname)) return null;
  if (url.username !== "" || url.password !== "" || url.port !== "" || hasExplicitPortOrUserinfo(verificationUri)) return null;
  if (!TICKET_FORM.test(ticket)) return null;
  return {
    verificationUri,
    userCode: typeof answer.userCode === "string" ? answer.userCode : String(answer.userCode ?? ""),
    ticket,
    interval: typeof answer.interval === "number" ? answer.interval : Number.NaN,
    expiresAt: typeof answer.expiresAt === "number" ? answer.expiresAt : Number.NaN,
  };
}

// Never shorter than five seconds; a missing or broken interval waits the minimum.
export function pollWait(interval: number): number {
  return Number.isFinite(interval) ? Math.max(MIN_POLL_WAIT_MS, interval) : MIN_POLL_WAIT_MS;
}

// The wait after a poll answer: its own non-zero interval, else the challenge's.
export function nextPollWait(answerInterval: unknown, challengeInterval: number): number {
  const own = typeof answerInterval === "number" && answerInterval !== 0 && Number.isFinite(answerInterval);
  return pollWait(own ? (answerInterval as number) : challengeInterval);
}

export function hasExpired(challenge: DeviceCodeChallenge, now: number): boolean {
  return Number.isFinite(challenge.expiresAt) && now >= challenge.expiresAt;
}
