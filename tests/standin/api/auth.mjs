// "/auth": device-code sign-in, the session profile, sign-out, the sign-in sessions and the security history.
import { randomBytes } from "node:crypto";
import { accountByToken } from "../world.mjs";
import { bearerToken, json } from "../http.mjs";

function profileOf(account) {
  return { id: account.id, username: account.username, email: account.email, rank: account.rank };
}

function newToken() {
  return randomBytes(32).toString("hex");
}

export function registerAuth(router, state) {
  router.add("POST", "/api/v1/auth/microsoft", ({ body }) => {
    const world = state.world;
    const action = body?.action;
    if (action === "start") {
      const ticket = newToken();
      const flow = world.deviceCode;
      world.tickets.set(ticket, { account: flow.account, polls: 0, expiresAt: Date.now() + flow.lifetimeMs, state: "pending" });
      return json(200, {
        verificationUri: flow.verificationUri,
        userCode: `WV-${ticket.slice(0, 4).toUpperCase()}-${ticket.slice(4, 8).toUpperCase()}`,
        ticket,
        interval: flow.interval,
        expiresAt: Date.now() + flow.lifetimeMs,
      });
    }
    const attempt = world.tickets.get(body?.ticket);
    if (!attempt) return json(404, { error: "Unknown sign-in attempt." });
    if (action === "cancel") {
      world.tickets.delete(body.ticket);
      return json(200, { state: "cancelled" });
    }
    if (action === "poll") {
      if (Date.now() >= attempt.expiresAt) return json(410, { error: "The code expired." });
      attempt.polls += 1;
      const approveAfter = world.deviceCode.approveAfterPolls;
      if (attempt.state === "approved" || (approveAfter !== null && attempt.polls >= approveAfter)) {
        const token = newToken();
        world.sessions.set(token, attempt.account);
        world.tickets.delete(body.ticket);
        return json(200, { state: "signed_in", token });
      }
      return json(200, { state: "pending" });
    }
    return json(400, { error: "Unknown action." });
  });

  router.add("GET", "/api/v1/auth/me", ({ request }) => {
    const account = accountByToken(state.world, bearerToken(request));
    if (!account) return json(401, { error: "Unauthorized" });
    return json(200, profileOf(account));
  });

  // Sign-in sessions of the account; the caller's own one is the current session.
  const sessionsOf = (request) => {
    const token = bearerToken(request);
    const account = accountByToken(state.world, token);
    if (!account) return null;
    const world = state.world;
    if (!world.signInSessions.some((entry) => entry.token === token)) {
      world.signInSessions.push({ id: `s-${newToken().slice(0, 8)}`, account: account.id, token, device_name: "Wendrel Vesk", created_at: new Date().toISOString() });
    }
    return { account, token, list: world.signInSessions.filter((entry) => entry.account === account.id) };
  };
  const ended = (entry) => {
    state.world.signInSessions = state.world.signInSessions.filter((other) => other !== entry);
    state.world.sessions.delete(entry.token);
  };

  router.add("GET", "/api/v1/auth/sessions", ({ request }) => {
    const found = sessionsOf(request);
    if (!found) return json(401, { error: "Unauthorized" });
    const current = found.list.find((entry) => entry.token === found.token);
    return json(200, {
      sessions: found.list.map(({ id, device_name, created_at }) => ({ id, device_name, created_at })),
      currentSession: current.id,
    });
  });

  router.add("GET", "/api/v1/auth/audit", ({ request }) => {
    const account = accountByToken(state.world, bearerToken(request));
    if (!account) return json(401, { error: "Unauthorized" });
    return json(200, { events: state.world.audit[account.id] ?? [] });
  });

  // Registered before "/:id" so that "others" is never taken for a session id.
  router.add("DELETE", "/api/v1/auth/sessions/others", ({ request }) => {
    const found = sessionsOf(request);
    if (!found) return json(401, { error: "Unauthorized" });
    for (const entry of found.list) if (entry.token !== found.token) ended(entry);
    return { status: 204, empty: true };
  });

  router.add("DELETE", "/api/v1/auth/sessions/:id", ({ request, params }) => {
    const found = sessionsOf(request);
    if (!found) return json(401, { error: "Unauthorized" });
    const entry = found.list.find((candidate) => candidate.id === params.id);
    if (!entry) return json(404, { error: "Unknown session." });
    if (entry.token === found.token) return json(409, { error: "Sign out to end the current session." });
    ended(entry);
    return { status: 204, empty: true };
  });

  router.add("POST", "/api/v1/auth/logout", ({ request }) => {
    const token = bearerToken(request);
    if (!state.world.sessions.delete(token)) return json(401, { error: "Unauthorized" });
    return { status: 204, empty: true };
  });
}
