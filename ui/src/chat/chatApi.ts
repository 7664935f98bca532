// The chat's Core API calls: the public channel, sending, hearts, the unread summary and the read mark.
import { apiRequest, isSuccess, readJsonOrNull } from "../api/request";
import { count, field, fieldOr, listOf, parseAnswer, readAnswer, record, v } from "../api/schema";

const chatReplySchema = record({ id: v.string(), author: fieldOr(v.string(), ""), text: fieldOr(v.string(), "") });

// Keeps the fields the page reads; an entry without an id cannot be keyed and is left out.
const chatMessageSchema = v.pipe(
  record({
    id: v.pipe(v.string(), v.nonEmpty()),
    time: fieldOr(v.string(), ""),
    author: fieldOr(v.string(), ""),
    avatarId: field(v.string()),
    text: fieldOr(v.string(), ""),
    own: fieldOr(v.boolean(), false),
    hearted: field(v.boolean()),
    hearts: field(count()),
    reply: field(chatReplySchema),
    replyUnavailable: field(v.literal(true)),
  }),
  v.transform(({ reply, replyUnavailable, ...rest }) => ({
    ...rest,
    ...(reply ? { reply } : {}),
    ...(replyUnavailable ? { replyUnavailable } : {}),
  })),
);

// The channel answer: `public` must be a list.
const channelSchema = record({ public: listOf(chatMessageSchema), interactions: field(v.unknown()) });
const unreadSchema = record({ unread: field(count()) });

export type ChatReply = v.InferOutput<typeof chatReplySchema>;
export type ChatMessage = v.InferOutput<typeof chatMessageSchema>;

export interface ChatChannel {
  messages: ChatMessage[];
  // Replies and hearts are on only when the answer says exactly true.
  interactions: boolean;
}

export const READ_TIMEOUT_MS = 7_000;
export const SEND_TIMEOUT_MS = 8_000;
export const BADGE_TIMEOUT_MS = 5_000;

const PATH = "/communication";

export function toChatMessage(value: unknown): ChatMessage | null {
  return readAnswer(chatMessageSchema, value);
}

export async function readChannel(token: string, signal?: AbortSignal): Promise<ChatChannel> {
  const response = await apiRequest(`${PATH}?channel=public`, { token, timeoutMs: READ_TIMEOUT_MS, signal });
  if (!isSuccess(response)) throw new Error(`API ${response.status}`);
  const answer = parseAnswer(channelSchema, await readJsonOrNull(response), "Invalid chat answer");
  return { messages: answer.public, interactions: answer.interactions === true };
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
  return readAnswer(unreadSchema, await readJsonOrNull(response))?.unread ?? null;
}
