// The control endpoint tests drive the stand-in with (never reachable from the page: no CORS).
import { createWorld, seedSessions } from "./world.mjs";
import { json } from "./http.mjs";

function mergeInto(target, patch) {
  for (const [key, value] of Object.entries(patch)) {
    const current = target[key];
    if (value && typeof value === "object" && !Array.isArray(value) && current && typeof current === "object" && !Array.isArray(current) && !(current instanceof Map)) {
      mergeInto(current, value);
    } else {
      target[key] = value;
    }
  }
}

export function registerControl(router, state) {
  router.add("GET", "/__control/log", () => json(200, state.log));
  router.add("DELETE", "/__control/log", () => {
    state.log.length = 0;
    return json(200, { ok: true });
  });
  router.add("POST", "/__control/override", ({ body }) => json(200, { id: state.overrides.add(body ?? {}) }));
  router.add("POST", "/__control/clear-overrides", () => {
    state.overrides.clear();
    return json(200, { ok: true });
  });
  router.add("POST", "/__control/release", ({ body }) => json(200, { released: state.overrides.release(body?.id) }));
  router.add("GET", "/__control/held", ({ url }) => json(200, { count: state.overrides.heldCount(url.searchParams.get("id") ?? undefined) }));
  router.add("POST", "/__control/reset", () => {
    state.overrides.clear();
    state.log.length = 0;
    state.world = seedSessions(createWorld());
    return json(200, { ok: true });
  });
  // Deep-merges plain objects into the world; arrays and other values replace.
  router.add("POST", "/__control/world", ({ body }) => {
    mergeInto(state.world, body ?? {});
    return json(200, { ok: true });
  });
  router.add("POST", "/__control/approve", () => {
    for (const attempt of state.world.tickets.values()) attempt.state = "approved";
    return json(200, { ok: true });
  });
  router.add("POST", "/__control/revoke", ({ body }) => json(200, { revoked: state.world.sessions.delete(body?.token) }));
  router.add("POST", "/__control/push", ({ body }) => {
    let sent = 0;
    for (const client of state.sockets) {
      client.send(JSON.stringify(body ?? {}));
      sent += 1;
    }
    return json(200, { sent });
  });
}
