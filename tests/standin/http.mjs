// Request plumbing of the stand-in: routing, CORS, JSON bodies, the request log and per-test overrides.

export const DEFAULT_ALLOWED_ORIGINS = [
  // The desktop shell's custom scheme origin.
  "vesk://localhost",
  "vesk://app",
  // Vite's preview and dev servers.
  "http://127.0.0.1:4173",
  "http://localhost:4173",
  "http://127.0.0.1:5173",
  "http://localhost:5173",
];

export class Router {
  constructor() {
    this.routes = [];
  }

  // `pattern` like "/api/v1/wendrel/servers/:slug/vote"; parameters are URL-decoded.
  add(method, pattern, handler) {
    const names = [];
    const source = pattern.replace(/:[a-zA-Z]+/g, (match) => {
      names.push(match.slice(1));
      return "([^/]+)";
    });
    this.routes.push({ method, regex: new RegExp(`^${source}$`), names, handler });
  }

  match(method, path) {
    for (const route of this.routes) {
      if (route.method !== method) continue;
      const found = route.regex.exec(path);
      if (!found) continue;
      const params = {};
      route.names.forEach((name, index) => {
        params[name] = decodeURIComponent(found[index + 1]);
      });
      return { handler: route.handler, params };
    }
    return null;
  }
}

export function readBody(request) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => resolve(Buffer.concat(chunks)));
    request.on("error", reject);
  });
}

export function bearerToken(request) {
  const header = request.headers.authorization ?? "";
  return header.startsWith("Bearer ") ? header.slice(7) : "";
}

// What a handler answers: { status, body } (body JSON-encoded), or { status, raw, type }.
export function json(status, body) {
  return { status, body };
}

export function corsHeaders(origin, allowedOrigins) {
  if (!origin || !allowedOrigins.includes(origin)) return {};
  return {
    "Access-Control-Allow-Origin": origin,
    "Access-Control-Allow-Methods": "GET, POST, PUT, PATCH, DELETE, OPTIONS",
    "Access-Control-Allow-Headers": "Authorization, Content-Type",
    "Access-Control-Max-Age": "600",
    Vary: "Origin",
  };
}

// Overrides replace or delay the answer of matching requests. Fields:
//   method, path (exact, or a RegExp source with `pathPattern`), times (how many requests; default all)
//   status, body (JSON), raw (text sent as is, e.g. non-JSON), empty (no body), delayMs (before the head),
//   stallMs (head and first byte at once, the rest of a JSON body later),
//   hold (the request waits until POST /__control/release {id}), drop (the connection is destroyed),
//   passThrough (only delay/hold, then the real handler answers).
export class Overrides {
  constructor() {
    this.list = [];
    this.nextId = 1;
    this.held = new Map();
  }

  add(rule) {
    const id = rule.id ?? `o${this.nextId++}`;
    this.list.push({ ...rule, id, used: 0 });
    return id;
  }

  find(method, path) {
    for (const override of this.list) {
      if (override.method && override.method !== method) continue;
      if (override.path && override.path !== path) continue;
      if (override.pathPattern && !new RegExp(override.pathPattern).test(path)) continue;
      if (override.times !== undefined && override.used >= override.times) continue;
      override.used += 1;
      return override;
    }
    return null;
  }

  hold(id) {
    return new Promise((resolve) => {
      const waiting = this.held.get(id) ?? [];
      waiting.push(resolve);
      this.held.set(id, waiting);
    });
  }

  // Releases every request held by the override (or all held requests when no id is given).
  release(id) {
    let count = 0;
    for (const [key, waiting] of this.held) {
      if (id && key !== id) continue;
      for (const resolve of waiting) resolve();
      count += waiting.length;
      this.held.delete(key);
    }
    return count;
  }

  heldCount(id) {
    if (id) return this.held.get(id)?.length ?? 0;
    let count = 0;
    for (const waiting of this.held.values()) count += waiting.length;
    return count;
  }

  clear() {
    this.release();
    this.list = [];
  }
}
