// "/player": the player record, stored preferences with the profile picture, and the game-account link.
import { randomBytes } from "node:crypto";
import { accountByToken } from "../world.mjs";
import { bearerToken, json } from "../http.mjs";
import { gameSessionAnswer } from "./game.mjs";

export function registerPlayer(router, state) {
  const signedIn = (request) => accountByToken(state.world, bearerToken(request));

  router.add("GET", "/api/v1/player/me", ({ request }) => {
    const account = signedIn(request);
    if (!account) return json(401, { error: "Unauthorized" });
    return json(200, state.world.players[account.id] ?? { rank: account.rank, ban: null, records: [] });
  });

  router.add("GET", "/api/v1/player/preferences", ({ request }) => {
    const account = signedIn(request);
    if (!account) return json(401, { error: "Unauthorized" });
    return json(200, state.world.preferences[account.id] ?? {});
  });

  router.add("PUT", "/api/v1/player/preferences", ({ request, body }) => {
    const account = signedIn(request);
    if (!account) return json(401, { error: "Unauthorized" });
    const stored = { ...(state.world.preferences[account.id] ?? {}) };
    if (typeof body?.language === "string") stored.language = body.language;
    if (typeof body?.avatar === "string") {
      const bytes = Buffer.from(body.avatar, "base64");
      // A JPEG starts with FF D8; anything else is refused like the Core API does.
      if (bytes.length < 4 || bytes[0] !== 0xff || bytes[1] !== 0xd8) return json(400, { error: "Invalid avatar." });
      const id = `av-${randomBytes(6).toString("hex")}`;
      state.world.avatars[id] = bytes;
      stored.avatarId = id;
    }
    state.world.preferences[account.id] = stored;
    return json(200, stored);
  });

  // The pictures the preferences point at.
  router.add("GET", "/api/v1/communication/avatar/:id", ({ request, params }) => {
    if (!signedIn(request)) return json(401, { error: "Unauthorized" });
    const bytes = state.world.avatars[params.id];
    if (!bytes) return json(404, { error: "Not found." });
    return { status: 200, raw: bytes, type: "image/jpeg" };
  });

  const link = () => state.world.minecraftLink;
  const pendingAnswer = (pending) => ({
    userCode: pending.userCode,
    verificationUri: pending.verificationUri,
    expiresAt: pending.expiresAt,
    interval: pending.interval,
  });

  router.add("GET", "/api/v1/player/minecraft", ({ request }) => {
    const account = signedIn(request);
    if (!account) return json(401, { error: "Unauthorized" });
    const pending = link().pending[account.id];
    return json(200, {
      configured: link().configured,
      profile: link().profiles[account.id] ?? null,
      pending: pending ? pendingAnswer(pending) : null,
    });
  });

  router.add("POST", "/api/v1/player/minecraft", ({ request, body }) => {
    const account = signedIn(request);
    if (!account) return json(401, { error: "Unauthorized" });
    const links = link();
    const pending = links.pending[account.id];
    switch (body?.action) {
      case "start": {
        if (!links.configured) return json(503, { error: "Minecraft linking is not configured." });
        const code = randomBytes(4).toString("hex").toUpperCase();
        const started = {
          userCode: `${code.slice(0, 4)}-${code.slice(4)}`,
          verificationUri: links.verificationUri,
          expiresAt: Date.now() + links.lifetimeMs,
          interval: links.interval,
          polls: 0,
        };
        links.pending[account.id] = started;
        return json(200, pendingAnswer(started));
      }
      case "poll": {
        if (!pending) return json(404, { error: "No verification in progress." });
        if (Date.now() >= pending.expiresAt) return json(410, { error: "The code expired." });
        pending.polls += 1;
        if (links.approveAfterPolls !== null && pending.polls >= links.approveAfterPolls) {
          const profile = { name: "MiraCraft", uuid: "8d4e2f6a-1c3b-4e5d-9f7a-2b6c8d0e1f3a", verifiedAt: new Date().toISOString() };
          links.profiles[account.id] = profile;
          delete links.pending[account.id];
          return json(200, { state: "linked", profile });
        }
        return json(200, { state: "pending", interval: links.interval });
      }
      case "launch":
        return gameSessionAnswer(state.world, account);
      case "cancel":
        delete links.pending[account.id];
        return json(200, { ok: true });
      case "unlink":
        delete links.profiles[account.id];
        delete links.pending[account.id];
        return json(200, { ok: true });
      default:
        return json(400, { error: "Unknown action." });
    }
  });
}
