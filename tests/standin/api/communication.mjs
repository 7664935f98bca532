// "/communication": the own server's public chat (read, send, hearts, unread summary, read mark), and the
// push channel's signals. Every change is signalled to the open sockets.
import { accountByToken } from "../world.mjs";
import { bearerToken, json } from "../http.mjs";

const MAX_TEXT = 500;

// Sends a change signal to every open push-channel socket.
export function signalChat(state) {
  for (const client of state.sockets) {
    try {
      client.send(JSON.stringify({ type: "chat" }));
    } catch {
      // a closing socket misses the signal; the page's timer reads anyway
    }
  }
}

export function registerCommunication(router, state) {
  const chat = () => state.world.community.chat;
  const signedIn = (request) => accountByToken(state.world, bearerToken(request));
  const unauthorized = () => json(401, { error: "Unauthorized" });

  const view = (account) => {
    const messages = chat().messages;
    const byId = new Map(messages.map((message) => [message.id, message]));
    return messages.map((message) => {
      const item = {
        id: message.id,
        time: message.time,
        author: message.author,
        avatarId: message.avatarId ?? "",
        text: message.text,
        own: message.account === account.id,
        hearted: message.hearts.includes(account.id),
        hearts: message.hearts.length,
      };
      if (message.replyTo) {
        const original = byId.get(message.replyTo);
        if (original) item.reply = { id: original.id, author: original.author, text: original.text };
        else item.replyUnavailable = true;
      }
      return item;
    });
  };

  router.add("GET", "/api/v1/communication", ({ request, url }) => {
    const account = signedIn(request);
    if (!account) return unauthorized();
    if (url.searchParams.get("summary") === "1") {
      const seen = chat().readUpTo[account.id] ?? 0;
      return json(200, { unread: Math.max(0, chat().messages.length - seen) });
    }
    if (url.searchParams.get("channel") !== "public") return json(400, { error: "Unknown channel." });
    return json(200, { public: view(account), interactions: chat().interactions });
  });

  router.add("POST", "/api/v1/communication", ({ request, body }) => {
    const account = signedIn(request);
    if (!account) return unauthorized();
    const action = body?.action;
    if (action === "chat-read") {
      chat().readUpTo[account.id] = chat().messages.length;
      return json(200, { ok: true });
    }
    if (action === "send") {
      if (body.channel !== "public") return json(400, { error: "Unknown channel." });
      if (chat().muted.includes(account.id)) return json(403, { error: "Muted." });
      const text = typeof body.text === "string" ? body.text.trim() : "";
      if (text === "" || text.length > MAX_TEXT) return json(400, { error: "Invalid text." });
      if (body.replyTo !== undefined) {
        if (!chat().interactions) return json(400, { error: "Replies are off." });
        if (!chat().messages.some((message) => message.id === body.replyTo)) return json(404, { error: "Original message unavailable." });
      }
      const message = {
        id: `m-${chat().nextId++}`,
        time: new Date().toISOString(),
        account: account.id,
        author: account.username,
        avatarId: state.world.preferences[account.id]?.avatarId ?? "",
        text,
        hearts: [],
      };
      if (body.replyTo !== undefined) message.replyTo = body.replyTo;
      chat().messages.push(message);
      signalChat(state);
      return json(200, { id: message.id });
    }
    if (action === "heart") {
      if (!chat().interactions) return json(400, { error: "Reactions are off." });
      if (chat().muted.includes(account.id)) return json(403, { error: "Muted." });
      const message = chat().messages.find((item) => item.id === body.id);
      if (!message) return json(404, { error: "Not found." });
      message.hearts = message.hearts.filter((id) => id !== account.id);
      if (body.active === true) message.hearts.push(account.id);
      signalChat(state);
      return json(200, { hearts: message.hearts.length });
    }
    return json(400, { error: "Unknown action." });
  });

  // Test control: the texts the sockets sent, and a signal to every socket.
  router.add("GET", "/__control/socket-messages", () => json(200, { messages: state.socketMessages ?? [], open: state.sockets.size }));
  router.add("POST", "/__control/chat-signal", () => {
    signalChat(state);
    return json(200, { sent: state.sockets.size });
  });
}
