// "/cases": the player's support tickets and player reports.
import { accountByToken } from "../world.mjs";
import { bearerToken, json } from "../http.mjs";

const MAX_ATTACHMENT_TEXT = 1_500_000;

// What the player may see of a case: the owning account stays on the stand-in's side.
function visible(item) {
  const { account: _account, ...rest } = item;
  return rest;
}

function now() {
  return new Date().toISOString().slice(0, 16).replace("T", " ");
}

export function registerCases(router, state) {
  const community = () => state.world.community;
  const signedIn = (request) => accountByToken(state.world, bearerToken(request));
  const unauthorized = () => json(401, { error: "Unauthorized" });
  const text = (value) => (typeof value === "string" ? value : "");
  let counter = 2000;

  router.add("GET", "/api/v1/cases/tickets", ({ request }) => {
    const account = signedIn(request);
    if (!account) return unauthorized();
    return json(200, { items: community().tickets.filter((item) => item.account === account.id).map(visible) });
  });

  router.add("POST", "/api/v1/cases/tickets", ({ request, body }) => {
    const account = signedIn(request);
    if (!account) return unauthorized();
    const attachment = text(body?.attachment);
    if (attachment.length > MAX_ATTACHMENT_TEXT) return json(413, { error: "Attachment too large." });
    const message = { author: account.username, at: now(), internal: false, text: text(body?.text) };
    if (attachment) {
      message.attachment = attachment;
      message.filename = text(body?.filename) || "attachment";
    }
    if (body?.action === "create") {
      if (!text(body.subject).trim() || !message.text.trim()) return json(400, { error: "Subject and message are required." });
      const ticket = {
        id: `T-${counter++}`,
        account: account.id,
        subject: body.subject,
        category: text(body.category),
        player: account.username,
        status: "OPEN",
        punishment: text(body.punishment),
        messages: [message],
      };
      community().tickets.unshift(ticket);
      return json(200, visible(ticket));
    }
    if (body?.action === "reply") {
      const ticket = community().tickets.find((item) => item.id === body.id && item.account === account.id);
      if (!ticket) return json(404, { error: "Ticket not found." });
      if (ticket.status === "CLOSED") return json(409, { error: "Ticket is closed." });
      if (!message.text.trim()) return json(400, { error: "Message is required." });
      ticket.messages.push(message);
      ticket.status = "WAITING FOR SUPPORT";
      return json(200, visible(ticket));
    }
    return json(400, { error: "Unknown action." });
  });

  router.add("GET", "/api/v1/cases/reports", ({ request }) => {
    const account = signedIn(request);
    if (!account) return unauthorized();
    return json(200, { items: community().reports.filter((item) => item.account === account.id).map(visible) });
  });

  router.add("POST", "/api/v1/cases/reports", ({ request, body }) => {
    const account = signedIn(request);
    if (!account) return unauthorized();
    if (body?.action !== "create") return json(400, { error: "Unknown action." });
    if (!text(body.target).trim() || !text(body.text).trim()) return json(400, { error: "Target and description are required." });
    const attachment = text(body.attachment);
    if (attachment.length > MAX_ATTACHMENT_TEXT) return json(413, { error: "Attachment too large." });
    const report = {
      id: `R-${counter++}`,
      account: account.id,
      target: body.target,
      category: text(body.category),
      status: "OPEN",
      created: now(),
      description: body.text,
      evidence: attachment,
      result: "",
    };
    community().reports.unshift(report);
    return json(200, visible(report));
  });
}
