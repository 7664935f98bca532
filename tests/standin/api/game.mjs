// "/game" and the game side of the Core API: the public release document and game-server status
// (no sign-in), the Cindral pack manifests, the servers' launch answers (the own server's address,
// or a document signed with the stand-in's launch-document key) and the player's game session.
import { sign } from "node:crypto";
import { accountByToken, OWN_SERVER_SLUG } from "../world.mjs";
import { bearerToken, json } from "../http.mjs";

// Launch documents expire this long after they are issued (the launcher takes at most ten minutes).
const LAUNCH_DOCUMENT_LIFETIME_MS = 5 * 60_000;

export function registerGame(router, state) {
  const world = () => state.world;
  const signedIn = (request) => accountByToken(state.world, bearerToken(request));

  router.add("GET", "/api/v1/game/release", () => json(200, world().release));
  router.add("GET", "/api/v1/game/server", () => json(200, world().gameServer));

  router.add("GET", "/api/v1/game/cindral-pack/current", () =>
    world().game.cindralPack ? json(200, world().game.cindralPack) : json(404, { error: "No pack." }),
  );
  router.add("GET", "/poltaru/downloads/cindral/pack-1.0.4.json", () =>
    world().game.baselinePack ? json(200, world().game.baselinePack) : json(404, { error: "No pack." }),
  );

  router.add("GET", "/api/v1/wendrel/servers/:slug/launch", ({ request, params }) => {
    if (!signedIn(request)) return json(401, { error: "Unauthorized" });
    const server = world().servers.find((item) => item.slug === params.slug);
    if (!server) return json(404, { error: "Server not found." });
    if (server.slug === OWN_SERVER_SLUG && world().game.ownServerOfficial) {
      return json(200, { official: true, slug: server.slug, minecraftVersion: "26.3", host: server.host, port: server.port });
    }
    if (!state.launchDocumentKey) return json(503, { error: "Launch documents are not signed here." });
    const modded = server.kind === "modded";
    const document = JSON.stringify({
      slug: server.slug,
      host: server.host,
      port: server.port,
      kind: modded ? "modded" : "vanilla",
      minecraftVersion: "26.3",
      loader: modded ? "fabric" : null,
      loaderVersion: modded ? "0.20.1" : null,
      version: server.releaseVersion ?? "1",
      files: modded ? world().game.serverPackFiles[server.slug] ?? [] : [],
      expiresAt: Date.now() + LAUNCH_DOCUMENT_LIFETIME_MS,
    });
    const signature = sign(null, Buffer.from(document, "utf8"), state.launchDocumentKey).toString("base64");
    return json(200, { document, signature });
  });
}

// The game session ("POST /player/minecraft" with the action "launch"): the credentials a launch
// passes to the game, for a linked game account only.
export function gameSessionAnswer(world, account) {
  if (world.players[account.id]?.ban) return json(403, { error: "Game access is suspended." });
  const profile = world.minecraftLink.profiles[account.id];
  if (!profile) return json(409, { error: "Link a Minecraft account first." });
  return json(200, {
    uuid: profile.uuid.replaceAll("-", ""),
    name: profile.name,
    accessToken: world.game.accessToken,
    xuid: "2535400000000000",
    clientId: "0f8fad5b-d9cb-469f-a165-70867728950e",
  });
}
