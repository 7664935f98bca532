// "/player": the player record and stored preferences.
import { accountByToken } from "../world.mjs";
import { bearerToken, json } from "../http.mjs";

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
    state.world.preferences[account.id] = stored;
    return json(200, stored);
  });
}
