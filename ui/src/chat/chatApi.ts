// The chat's Core API calls: the public channel, sending, hearts, the unread summary and the read mark.
import { apiRequest, isSuccess, readJson } from "../api/request";

export interface ChatReply {
  id: string;
  author: string;
  text: string;
}

export interface ChatMessage {
  id: string;
  time: string;
  author: string;
  avatarId?: string;
  text: string;
  own: boolean;
  hearted?: boolean;
  hearts?: number;
  reply?: ChatReply;
  replyUnavailable?: boolean;
}

export interface ChatChannel {
  messages: ChatMessage[];
  // Replies and hearts are on only when the answer says exactly true.
  interactions: boolean;
}

export const READ_TIMEOUT_MS = 7_000;
export const SEND_TIMEOUT_MS = 8_000;
export const BADGE_TIMEOUT_MS = 5_000;

const PATH = "/communication";

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

// Keeps the fields the page reads; an entry without an id cannot be keyed and is left out.
export function toChatMessage(value: unknown): ChatMessage | null {
  if (!value || typeof value !== "object") return null;
  const raw = value as Record<string, unknown>;
  if (typeof raw.id !== "string" || raw.id === "") return null;
  const message: ChatMessage = {
    id: raw.id,
    time: text(raw.time),
    author: text(raw.author),
    avatarId: text(raw.avatarId),
    text: text(raw.text),
    own: raw.own === true,
    hearted: raw.hearted === true,
    hearts: typeof raw.hearts === "number" && Number.isFinite(raw.hearts) ? raw.hearts : 0,
  };
  const reply = raw.reply as Record<string, unknown> | undefined;
  if (reply && typeof reply === "object" && typeof reply.id === "string") {
    message.reply = { id: reply.id, author: text(reply.author), text: text(reply.text) };
  }
  if (raw.replyUnavailable === true) message.replyUnavailable = true;
  return message;
}

export async function readChannel(token: string, signal?: AbortSignal): Promise<ChatChannel> {
  const response = await apiRequest(`${PATH}?channel=public`, { token, timeoutMs: READ_TIMEOUT_MS, signal });
  if (!isSuccess(response)) throw new Error(`API ${response.status}`);
  const answer = await readJson<Record<string, unknown> | null>(response);
  if (!answer || !Array.isArray(answer.public)) throw new Error("Invalid chat answer");
  const messages = answer.public.map(toChatMessage).filter((message): message is ChatMessage => message !== null);
  return { messages, interactions: answer.interactions === true };
}

// Resolves to the answer's status; network failures and time-outs reject.
export async function sendChatMessage(token: string, body: string, replyTo?: string): Promise<number> {
  const payload: Record<string, string> = { action: "send", channel: "public", text: body };
  if (replyTo !== undefined) payload.replyTo = replyTo;
  const response = await apiRequest(PATH, { method: "POST", token, body: payload, timeoutMs: SEND_TIMEOUT_MS });
  return response.status;
}

export async function sendHeart(token: string, id: string, active: boolean): Promise<number> {
  const response = await apiRequest(PATH, { method: "POST", token, body: { action: "heart", id, active }, timeoutMs: SEND_TIMEOUT_MS });
  return response.status;
}

// Tells the Core API the player is looking at the chat; the status is not looked at.
export async function markChatRead(token: string, signal?: AbortSignal): Promise<void> {
  await apiRequest(PATH, { method: "POST", token, body: { action: "chat-read" }, timeoutMs: BADGE_TIMEOUT_MS, signal });
}

// The number of unseen messages, or null when the answer is not a success or carries no number.
export async function readUnread(token: string, signal?: AbortSignal): Promise<number | null> {
  const response = await apiRequest(`${PATH}?summary=1`, { token, timeoutMs: BADGE_TIMEOUT_MS, signal });
  if (!isSuccess(response)) return null;
  const answer = await readJson<{ unread?: unknown } | null>(response);
  return typeof answer?.unread === "number" && Number.isFinite(answer.unread) ? answer.unread : null;
}
