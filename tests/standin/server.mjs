// Local stand-in of the Core API on 127.0.0.1 (HTTP + the push channel), with a seeded world, a request
// log and per-test overrides. `node server.mjs` serves on $PORT (default 3000), signing launch
// documents with the PEM key in $STANDIN_LAUNCH_KEY_FILE when set; tests use createStandin().
import { createPrivateKey } from "node:crypto";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { fileURLToPath } from "node:url";
import { WebSocketServer } from "ws";
import { createWorld, seedSessions } from "./world.mjs";
import { DEFAULT_ALLOWED_ORIGINS, Overrides, Router, corsHeaders, readBody } from "./http.mjs";
import { registerControl } from "./control.mjs";
import { registerAuth } from "./api/auth.mjs";
import { registerPlayer } from "./api/player.mjs";
import { registerGame } from "./api/game.mjs";
import { registerWendrel } from "./api/wendrel.mjs";
import { registerCommunication } from "./api/communication.mjs";
import { registerNews } from "./api/news.mjs";
import { registerCases } from "./api/cases.mjs";
import { registerWorkflow } from "./api/workflow.mjs";

// API groups; later features add theirs here.
const groups = [registerAuth, registerPlayer, registerGame, registerWendrel, registerCommunication, registerNews, registerCases, registerWorkflow];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// `launchDocumentKey`: the Ed25519 private key (PEM text or KeyObject) launch documents are signed
// with; without it the servers' signed launch answers are refused with 503.
export async function createStandin({ port = 0, host = "127.0.0.1", allowedOrigins = [], launchDocumentKey = null } = {}) {
  const state = {
    launchDocumentKey: typeof launchDocumentKey === "string" ? createPrivateKey(launchDocumentKey) : launchDocumentKey,
    world: seedSessions(createWorld()),
    log: [],
    overrides: new Overrides(),
    sockets: new Set(),
    // Texts the push-channel sockets sent (the sign-in hello), oldest first.
    socketMessages: [],
    allowedOrigins: [...DEFAULT_ALLOWED_ORIGINS, ...allowedOrigins],
  };
  const router = new Router();
  registerControl(router, state);
  for (const register of groups) register(router, state);

  const server = createServer(async (request, response) => {
    const url = new URL(request.url ?? "/", "http://standin.invalid");
    const path = url.pathname;
    const cors = corsHeaders(request.headers.origin, state.allowedOrigins);
    const control = path.startsWith("/__control/");
    try {
      const raw = await readBody(request);
      const text = raw.toString("utf8");
      let body = null;
      if (text !== "") {
        try {
          body = JSON.parse(text);
        } catch {
          body = undefined;
        }
      }
      if (!control) {
        state.log.push({
          time: Date.now(),
          method: request.method,
          path,
          query: url.search,
          authorization: request.headers.authorization ?? null,
          contentType: request.headers["content-type"] ?? null,
          origin: request.headers.origin ?? null,
          body: body === undefined ? text : body,
        });
      }
      if (request.method === "OPTIONS") {
        response.writeHead(204, cors);
        response.end();
        return;
      }
      const override = control ? null : state.overrides.find(request.method, path);
      if (override?.delayMs) await sleep(override.delayMs);
      if (override?.hold) await state.overrides.hold(override.id);
      if (override?.drop) {
        request.socket.destroy();
        return;
      }
      let answer;
      if (override && !override.passThrough) {
        answer = override;
      } else {
        const found = router.match(request.method, path);
        if (!found) answer = { status: 404, body: { error: "Not found." } };
        else if (body === undefined) answer = { status: 400, body: { error: "Body is not JSON." } };
        else answer = await found.handler({ request, body, params: found.params, url });
      }
      const status = answer.status ?? 200;
      if (answer.empty || status === 204) {
        response.writeHead(status, cors);
        response.end();
      } else if (answer.raw !== undefined) {
        response.writeHead(status, { ...cors, "Content-Type": answer.type ?? "text/plain; charset=utf-8" });
        response.end(answer.raw);
      } else {
        response.writeHead(status, { ...cors, "Content-Type": "application/json; charset=utf-8" });
        const text = JSON.stringify(answer.body ?? null);
        if (answer.stallMs) {
          // The head and the first byte go out at once; the rest only after the stall.
          response.write(text.slice(0, 1));
          await sleep(answer.stallMs);
          if (!response.destroyed) response.end(text.slice(1));
        } else {
          response.end(text);
        }
      }
    } catch (error) {
      if (!response.headersSent) response.writeHead(500, { ...cors, "Content-Type": "application/json" });
      response.end(JSON.stringify({ error: String(error) }));
    }
  });

  const sockets = new WebSocketServer({ noServer: true });
  server.on("upgrade", (request, socket, head) => {
    const url = new URL(request.url ?? "/", "http://standin.invalid");
    if (url.pathname !== "/ws" || state.world.community?.chat.refuseSockets) {
      socket.destroy();
      return;
    }
    sockets.handleUpgrade(request, socket, head, (client) => {
      state.sockets.add(client);
      client.on("message", (data) => state.socketMessages.push(String(data)));
      client.on("close", () => state.sockets.delete(client));
    });
  });

  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, resolve);
  });
  const address = server.address();
  const origin = `http://${host}:${address.port}`;
  return {
    origin,
    port: address.port,
    state,
    async close() {
      state.overrides.release();
      for (const client of state.sockets) client.terminate();
      sockets.close();
      server.closeAllConnections?.();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const port = Number(process.env.PORT ?? 3000);
  const extra = (process.env.STANDIN_ALLOWED_ORIGINS ?? "").split(",").filter(Boolean);
  const keyFile = process.env.STANDIN_LAUNCH_KEY_FILE;
  const launchDocumentKey = keyFile ? readFileSync(keyFile, "utf8") : null;
  const standin = await createStandin({ port, allowedOrigins: extra, launchDocumentKey });
  console.log(`Core API stand-in on ${standin.origin}`);
  const stop = () => standin.close().then(() => process.exit(0));
  process.on("SIGINT", stop);
  process.on("SIGTERM", stop);
}
