// "/wendrel": the server catalog (votes, reports, announcements), the partner portal with its image
// upload, and platform administration.
import { accountByToken } from "../world.mjs";
import { bearerToken, json } from "../http.mjs";

const ASSET_ORIGIN = "https://assets.wendrel.test";
const MAX_ASSET_BYTES = 1_000_000;

export function registerWendrel(router, state) {
  const world = () => state.world;
  const wendrel = () => state.world.wendrel;
  const signedIn = (request) => accountByToken(state.world, bearerToken(request));
  const newId = (prefix) => `${prefix}-${wendrel().nextId++}`;
  const unauthorized = () => json(401, { error: "Unauthorized" });

  // Routes that need a signed-in account get it as their first argument.
  const add = (method, path, handler) =>
    router.add(method, `/api/v1/wendrel${path}`, (input) => {
      const account = signedIn(input.request);
      if (!account) return unauthorized();
      return handler(account, input);
    });

  const nextVoteAt = (account, slug) => wendrel().voteTimes[account.id]?.[slug] ?? null;

  // Catalog

  add("GET", "/servers", (account) =>
    json(200, {
      servers: world().servers.map((server) => ({ ...server, nextVoteAt: nextVoteAt(account, server.slug) ?? server.nextVoteAt ?? null })),
      admin: Boolean(account.admin),
      serverTime: new Date().toISOString(),
    }),
  );

  add("POST", "/servers/:slug/vote", (account, { params }) => {
    const server = world().servers.find((item) => item.slug === params.slug);
    if (!server) return json(404, { error: "Server not found." });
    const now = Date.now();
    const next = nextVoteAt(account, server.slug);
    if (next && Date.parse(next) > now) {
      return json(409, { error: "You have already voted for this server.", nextVoteAt: next, serverTime: new Date(now).toISOString() });
    }
    const until = new Date(now + wendrel().voteCooldownMs).toISOString();
    wendrel().voteTimes[account.id] = { ...(wendrel().voteTimes[account.id] ?? {}), [server.slug]: until };
    server.votes = (server.votes ?? 0) + 1;
    return json(200, { votes: server.votes, nextVoteAt: until, serverTime: new Date(now).toISOString() });
  });

  add("POST", "/servers/:slug/report", (account, { params, body }) => {
    if (!world().servers.some((item) => item.slug === params.slug)) return json(404, { error: "Server not found." });
    if (typeof body?.reason !== "string" || body.reason.trim() === "") return json(400, { error: "A reason is required." });
    wendrel().reports.push({ id: newId("rep"), slug: params.slug, reason: body.reason, state: "open", accountId: account.id });
    return json(201, { ok: true });
  });

  add("GET", "/servers/:slug/announcements", (_account, { params }) => {
    if (!world().servers.some((server) => server.slug === params.slug)) return json(404, { error: "Server not found." });
    return json(200, { announcements: world().announcements[params.slug] ?? [] });
  });

  // Partner portal

  const partnerServer = (account, slug) => {
    const server = wendrel().partnerServers.find((item) => item.slug === slug);
    if (!server) return null;
    const member = (wendrel().team[slug] ?? []).some((item) => item.accountId === account.id && item.acceptedAt);
    return server.ownerId === account.id || member || account.admin ? server : null;
  };
  const withServer = (method, path, handler) =>
    add(method, `/partner/servers/:slug${path}`, (account, input) => {
      const server = partnerServer(account, input.params.slug);
      if (!server) return json(404, { error: "Server not found." });
      return handler(server, account, input);
    });
  const publicRecord = ({ ownerId: _owner, featured: _featured, ...rest }) => rest;

  add("GET", "/partner/servers", (account) =>
    json(200, {
      servers: wendrel()
        .partnerServers.filter((server) => partnerServer(account, server.slug) && (server.ownerId === account.id || !account.admin))
        .map(publicRecord),
      invitations: wendrel().invitations[account.id] ?? [],
    }),
  );

  add("POST", "/partner/servers", (account, { body }) => {
    const slug = typeof body?.slug === "string" ? body.slug.trim() : "";
    if (!/^[a-z0-9-]{3,32}$/.test(slug)) return json(400, { error: "The slug may hold 3 to 32 lower-case letters, digits and dashes." });
    if (wendrel().partnerServers.some((item) => item.slug === slug) || world().servers.some((item) => item.slug === slug)) {
      return json(409, { error: "This slug is already taken." });
    }
    const server = {
      ...body,
      slug,
      state: "draft",
      verifiedAt: null,
      verificationToken: `${slug}-${wendrel().nextId++}`,
      official: false,
      ownerId: account.id,
      ownerName: account.username,
      featured: false,
    };
    wendrel().partnerServers.push(server);
    wendrel().statistics[slug] = { total: 0, last24h: 0, last7d: 0, last30d: 0, position: null, history: [] };
    return json(201, publicRecord(server));
  });

  withServer("PUT", "", (server, _account, { body }) => {
    if (typeof body?.name !== "string" || body.name.trim() === "") return json(400, { error: "A server name is required." });
    const { slug: _slug, state: _state, verifiedAt: _verified, verificationToken: _token, official: _official, ownerId: _owner, ...changes } = body;
    Object.assign(server, changes);
    return json(200, publicRecord(server));
  });

  withServer("GET", "/statistics", (server) => json(200, wendrel().statistics[server.slug] ?? { total: 0, last24h: 0, last7d: 0, last30d: 0, position: null, history: [] }));
  withServer("GET", "/releases", (server) =>
    json(200, { releases: (wendrel().releases[server.slug] ?? []).map(({ id, version, name, state: st, securityState }) => ({ id, version, name, state: st, securityState })) }),
  );
  withServer("GET", "/team", (server) =>
    json(200, { members: (wendrel().team[server.slug] ?? []).map(({ accountId: _id, ...member }) => member) }),
  );

  withServer("POST", "/probe", (server) =>
    json(200, { state: "online", onlinePlayers: 3, maxPlayers: 50, minecraftVersion: server.minecraftVersion ?? "26.3" }),
  );
  withServer("POST", "/verify", (server) => {
    if (wendrel().verifyRefusal) return json(409, { error: wendrel().verifyRefusal });
    server.verifiedAt = new Date().toISOString();
    return json(200, { verifiedAt: server.verifiedAt });
  });
  withServer("POST", "/publish", (server) => {
    if (!server.verifiedAt) return json(409, { error: "Verify ownership before publishing." });
    server.state = "published";
    return json(200, { state: server.state });
  });

  add("POST", "/partner/invitations/:slug", (account, { params, body }) => {
    const list = wendrel().invitations[account.id] ?? [];
    const invitation = list.find((item) => item.slug === params.slug);
    if (!invitation) return json(404, { error: "Invitation not found." });
    if (body?.action !== "accept" && body?.action !== "decline") return json(400, { error: "Unknown action." });
    wendrel().invitations[account.id] = list.filter((item) => item !== invitation);
    return json(200, { ok: true });
  });

  withServer("POST", "/modrinth", (server, _account, { body }) => {
    if (server.official || server.kind !== "modded") return json(409, { error: "Imports are for modded partner servers." });
    if (typeof body?.project !== "string" || !body.project.includes("/modpack/")) return json(400, { error: "Not a Modrinth modpack address." });
    if (body.versionId === undefined) return json(200, { versions: wendrel().modrinth.versions });
    const version = wendrel().modrinth.versions.find((item) => item.id === body.versionId);
    if (!version) return json(404, { error: "Version not found." });
    return json(200, { name: version.name, version: version.version, files: wendrel().modrinth.files });
  });

  withServer("POST", "/releases", (server, _account, { body }) => {
    if (server.official) return json(409, { error: "Official releases are managed elsewhere." });
    if (!body || typeof body.version !== "string" || body.version === "") return json(400, { error: "A version is required." });
    if (!body.manifest || typeof body.manifest !== "object" || Array.isArray(body.manifest)) {
      return json(400, { error: "The manifest must be an object with files." });
    }
    const release = {
      id: newId("rel"),
      version: body.version,
      name: body.name,
      changelog: body.changelog,
      source: body.source,
      state: "draft",
      securityState: "pending",
      manifest: body.manifest,
    };
    wendrel().releases[server.slug] = [...(wendrel().releases[server.slug] ?? []), release];
    return json(201, { id: release.id });
  });

  withServer("POST", "/releases/:id", (server, _account, { params, body }) => {
    const release = (wendrel().releases[server.slug] ?? []).find((item) => item.id === params.id);
    if (!release) return json(404, { error: "Release not found." });
    if (!["testing", "published", "archived"].includes(body?.action)) return json(400, { error: "Unknown action." });
    if (body.action === "published" && release.securityState !== "approved") return json(409, { error: "The release is not approved." });
    release.state = body.action;
    return json(200, { state: release.state });
  });

  withServer("POST", "/team", (server, _account, { body }) => {
    if (typeof body?.username !== "string" || body.username.trim() === "") return json(400, { error: "A username is required." });
    if (!["manager", "editor"].includes(body.role)) return json(400, { error: "Unknown role." });
    const member = { id: newId("mem"), username: body.username, role: body.role, acceptedAt: null, accountId: null };
    wendrel().team[server.slug] = [...(wendrel().team[server.slug] ?? []), member];
    return json(201, { id: member.id });
  });

  withServer("DELETE", "/team/:id", (server, _account, { params }) => {
    const before = wendrel().team[server.slug] ?? [];
    const after = before.filter((item) => item.id !== params.id);
    if (after.length === before.length) return json(404, { error: "Member not found." });
    wendrel().team[server.slug] = after;
    return json(200, { ok: true });
  });

  withServer("POST", "/announcements", (server, _account, { body }) => {
    if (typeof body?.title !== "string" || body.title.trim() === "" || typeof body?.body !== "string") {
      return json(400, { error: "A title and a message are required." });
    }
    const item = { id: newId("an"), title: body.title, body: body.body, createdAt: new Date().toISOString() };
    world().announcements[server.slug] = [item, ...(world().announcements[server.slug] ?? [])];
    return json(201, item);
  });

  add("POST", "/partner/assets", (account, { body }) => {
    if (!["logo", "artwork", "background"].includes(body?.kind)) return json(400, { error: "Unknown picture kind." });
    const match = /^data:(image\/png|image\/jpeg);base64,([A-Za-z0-9+/=]+)$/.exec(typeof body?.image === "string" ? body.image : "");
    if (!match) return json(400, { error: "The picture must be a PNG or JPEG data URL." });
    const bytes = Buffer.from(match[2], "base64");
    if (bytes.length === 0 || bytes.length > MAX_ASSET_BYTES) return json(413, { error: "The picture is too large." });
    const id = newId("asset");
    const extension = match[1] === "image/png" ? "png" : "jpg";
    const url = `${ASSET_ORIGIN}/${body.kind}/${id}.${extension}`;
    wendrel().assets.push({ id, url, kind: body.kind, type: match[1], size: bytes.length, accountId: account.id });
    return json(201, { url });
  });

  // Platform administration

  const adminOnly = (method, path, handler) =>
    add(method, `/admin${path}`, (account, input) => {
      if (!account.admin) return json(403, { error: "Administrator access required." });
      const answer = handler(account, input);
      return answer;
    });
  const audit = (action, target) => wendrel().audit.unshift({ time: new Date().toISOString(), action, target });
  const allReleases = () =>
    Object.entries(wendrel().releases).flatMap(([slug, list]) =>
      list.map(({ id, version, securityState, manifest }) => ({ id, slug, version, securityState, manifest: manifest ?? null })),
    );

  adminOnly("GET", "", () => {
    const servers = wendrel().partnerServers;
    return json(200, {
      stats: {
        servers: servers.length,
        owners: new Set(servers.map((server) => server.ownerId).filter(Boolean)).size,
        votes: world().servers.reduce((sum, server) => sum + (server.votes ?? 0), 0),
      },
      servers: servers.map(({ slug, name, state: st, verifiedAt, ownerName }) => ({ slug, name, state: st, verifiedAt, ownerName: ownerName ?? null })),
      releases: allReleases(),
      reports: wendrel().reports.map(({ id, slug, reason, state: st }) => ({ id, slug, reason, state: st })),
      audit: wendrel().audit,
    });
  });

  adminOnly("POST", "/servers/:slug", (_account, { params, body }) => {
    const server = wendrel().partnerServers.find((item) => item.slug === params.slug);
    if (!server) return json(404, { error: "Server not found." });
    const states = { suspend: "suspended", archive: "archived", restore: "draft" };
    if (body?.action in states) server.state = states[body.action];
    else if (body?.action === "feature" || body?.action === "unfeature") server.featured = body.action === "feature";
    else if (body?.action === "owner") {
      const owner = world().accounts.find((item) => item.username === body.username);
      if (!owner) return json(404, { error: "No player with that username." });
      server.ownerId = owner.id;
      server.ownerName = owner.username;
    } else return json(400, { error: "Unknown action." });
    audit(body.action, server.slug);
    return json(200, { ok: true });
  });

  adminOnly("POST", "/releases/:id", (_account, { params, body }) => {
    const release = Object.values(wendrel().releases).flat().find((item) => item.id === params.id);
    if (!release) return json(404, { error: "Release not found." });
    if (body?.state !== "approved" && body?.state !== "blocked") return json(400, { error: "Unknown state." });
    release.securityState = body.state;
    audit(body.state === "approved" ? "approve" : "block", release.id);
    return json(200, { ok: true });
  });

  adminOnly("POST", "/reports/:id", (_account, { params }) => {
    const report = wendrel().reports.find((item) => item.id === params.id);
    if (!report) return json(404, { error: "Report not found." });
    report.state = "resolved";
    audit("resolve", report.id);
    return json(200, { ok: true });
  });
}
