// "/wendrel": the server catalog and announcements.
import { accountByToken } from "../world.mjs";
import { bearerToken, json } from "../http.mjs";

export function registerWendrel(router, state) {
  router.add("GET", "/api/v1/wendrel/servers", ({ request }) => {
    const account = accountByToken(state.world, bearerToken(request));
    if (!account) return json(401, { error: "Unauthorized" });
    return json(200, { servers: state.world.servers, admin: Boolean(account.admin), serverTime: new Date().toISOString() });
  });

  router.add("GET", "/api/v1/wendrel/servers/:slug/announcements", ({ request, params }) => {
    if (!accountByToken(state.world, bearerToken(request))) return json(401, { error: "Unauthorized" });
    if (!state.world.servers.some((server) => server.slug === params.slug)) return json(404, { error: "Server not found." });
    return json(200, { announcements: state.world.announcements[params.slug] ?? [] });
  });
}
