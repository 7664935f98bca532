// @vitest-environment node
// The request layer against the real stand-in Core API on loopback.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { LatestRequest, joinSignals } from "./abort";
import { beginSession, endSession } from "./sessionLifetime";
import { ApiStatusError, INVALID_ID, answerError, apiRequest, checkPath, errorText, pathId, readJson, readJsonOrNull } from "./request";
// @ts-expect-error: plain JavaScript module without types
import { createStandin } from "../../../tests/standin/server.mjs";

let standin: { origin: string; state: any; close(): Promise<void> };
let base: string;
const TOKEN = "a".repeat(64);

beforeAll(async () => {
  standin = await createStandin({ port: 0 });
  base = `${standin.origin}/api/v1`;
});
afterAll(async () => {
  await standin.close();
});
afterEach(() => {
  standin.state.overrides.clear();
  standin.state.log.length = 0;
  vi.restoreAllMocks();
});

const lastLog = () => standin.state.log[standin.state.log.length - 1];

describe("request layer", () => {
  it("sends the bearer only with a token, and a content type only with a body", async () => {
    await apiRequest("/auth/me", { base, token: TOKEN });
    expect(lastLog()).toMatchObject({ authorization: `Bearer ${TOKEN}`, contentType: null });
    await apiRequest("/game/release", { base });
    expect(lastLog()).toMatchObject({ authorization: null, contentType: null });
    await apiRequest("/auth/microsoft", { base, method: "POST", body: { action: "start" } });
    expect(lastLog()).toMatchObject({ authorization: null, contentType: "application/json", body: { action: "start" } });
  });

  it("passes the cache mode, default unless asked", async () => {
    const seen: (RequestCache | undefined)[] = [];
    const real = globalThis.fetch;
    vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
      seen.push(init?.cache);
      const { cache: _cache, ...rest } = init ?? {};
      return real(input, rest);
    });
    await apiRequest("/game/release", { base });
    await apiRequest("/game/release", { base, cache: "no-store" });
    expect(seen).toEqual(["default", "no-store"]);
  });

  it("times out with the time-out's own error and abandons the held request", async () => {
    standin.state.overrides.add({ path: "/api/v1/game/server", hold: true });
    const started = Date.now();
    const failure = await apiRequest("/game/server", { base, timeoutMs: 150 }).catch((error) => error);
    expect(failure).toBeInstanceOf(DOMException);
    expect(failure.name).toBe("TimeoutError");
    expect(errorText(failure)).toBe("TimeoutError: The operation timed out.");
    expect(Date.now() - started).toBeLessThan(5_000);
  });

  it("the time-out also covers a body that stalls after the head", async () => {
    standin.state.overrides.add({ path: "/api/v1/game/server", stallMs: 1_000, status: 200, body: { state: "online" } });
    await expect(apiRequest("/game/server", { base, timeoutMs: 100 })).rejects.toMatchObject({ name: "TimeoutError" });
  });

  it("an outside abort ends the request; a newer request aborts the older", async () => {
    standin.state.overrides.add({ path: "/api/v1/game/server", hold: true, times: 1 });
    const latest = new LatestRequest();
    const older = apiRequest("/game/server", { base, signal: latest.next(), timeoutMs: 10_000 });
    const newer = apiRequest("/game/release", { base, signal: latest.next(), timeoutMs: 10_000 });
    await expect(older).rejects.toMatchObject({ name: "AbortError" });
    expect((await newer).status).toBe(200);
    latest.dispose();
    standin.state.overrides.release();
  });

  it("a session's requests end with it: open ones abort, later ones fail at once, other tokens go on", async () => {
    const ended = "e".repeat(64);
    const other = "f".repeat(64);
    beginSession(ended);
    beginSession(other);
    standin.state.overrides.add({ path: "/api/v1/player/preferences", method: "PUT", hold: true, times: 1 });
    const open = apiRequest("/player/preferences", { base, method: "PUT", token: ended, body: { language: "cs-CZ" } });
    await vi.waitFor(() => expect(lastLog()?.path).toBe("/api/v1/player/preferences"));
    endSession(ended);
    await expect(open).rejects.toMatchObject({ name: "AbortError", message: "The session has ended." });
    standin.state.overrides.release();
    await expect(apiRequest("/auth/me", { base, token: ended })).rejects.toMatchObject({ name: "AbortError" });
    expect((await apiRequest("/game/release", { base, token: other })).status).toBe(200);
    // A token no session was begun with (the sign-in itself) is not tied to any.
    expect((await apiRequest("/game/release", { base, token: "1".repeat(64) })).status).toBe(200);
    // The same token signed in again counts anew.
    beginSession(ended);
    expect((await apiRequest("/game/release", { base, token: ended })).status).toBe(200);
  });

  it("reads an empty 2xx body as null, a 204 too, and refuses a non-JSON body", async () => {
    standin.state.overrides.add({ path: "/api/v1/game/release", times: 1, status: 200, empty: true });
    expect(await readJsonOrNull(await apiRequest("/game/release", { base }))).toBeNull();
    standin.state.overrides.add({ path: "/api/v1/game/release", times: 1, status: 204 });
    const noContent = await apiRequest("/game/release", { base });
    expect(noContent.status).toBe(204);
    expect(await readJsonOrNull(noContent)).toBeNull();
    standin.state.overrides.add({ path: "/api/v1/game/release", times: 1, status: 200, raw: "<html>" });
    await expect(readJson(await apiRequest("/game/release", { base }))).rejects.toBeInstanceOf(SyntaxError);
  });

  it("keeps the status and the answer of a refusal", async () => {
    standin.state.overrides.add({ path: "/api/v1/game/release", times: 1, status: 409, body: { error: "Too soon.", nextVoteAt: 5 } });
    const response = await apiRequest("/game/release", { base });
    const answer = await readJson(response);
    const failure = new ApiStatusError(answerError(answer) ?? "Request failed", response.status, answer);
    expect(failure).toMatchObject({ message: "Too soon.", status: 409, answer: { nextVoteAt: 5 } });
    expect(errorText(failure)).toBe("Error: Too soon.");
    expect(answerError({ error: "" })).toBeNull();
    expect(answerError("text")).toBeNull();
  });

  it("escapes ids put into a path", async () => {
    expect(pathId("a/b?c#d")).toBe("a%2Fb%3Fc%23d");
    expect(pathId(42)).toBe("42");
    const response = await apiRequest(`/wendrel/servers/${pathId("../poltaru")}/announcements`, { base, token: TOKEN });
    expect(response.status).toBe(404);
    expect(lastLog().path).toBe("/api/v1/wendrel/servers/..%2Fpoltaru/announcements");
  });

  it("joined signals: the first to fire wins and releasing clears the timer", async () => {
    const outside = new AbortController();
    const joined = joinSignals(50, outside.signal);
    outside.abort("closed");
    expect(joined.signal.aborted).toBe(true);
    expect(joined.signal.reason).toBe("closed");
    const released = joinSignals(20);
    released.release();
    await new Promise((resolve) => setTimeout(resolve, 60));
    expect(released.signal.aborted).toBe(false);
    const already = new AbortController();
    already.abort("gone");
    expect(joinSignals(undefined, already.signal).signal.reason).toBe("gone");
  });
});

describe("ids in paths", () => {
  it.each([
    ["an empty id", `/admin/releases/${pathId("")}`],
    ["a dot", `/admin/releases/${pathId(".")}`],
    ["two dots", `/admin/releases/${pathId("..")}`],
    ["two dots before more path", `/partner/servers/${pathId("..")}/team`],
    ["two dots before a query", `/news/${pathId("..")}?x=1`],
    ["percent-encoded dots", "/admin/releases/%2E%2e"],
    ["a mixed dot form", "/admin/releases/.%2E"],
  ])("refuses %s before anything is sent", async (_name, path) => {
    expect(() => checkPath(path)).toThrow(INVALID_ID);
    await expect(apiRequest(path, { base })).rejects.toThrow(INVALID_ID);
    expect(standin.state.log).toHaveLength(0);
  });

  it.each([
    ["a plain id", `/admin/releases/${pathId("rel-1")}`],
    ["dots inside an id", `/news/${pathId("a..b")}/image`],
    ["a slash inside an id", `/servers/${pathId("a/..")}/vote`],
    ["a query with dots", "/communication?channel=.."],
  ])("lets %s through", (_name, path) => {
    expect(checkPath(path)).toBe(path);
  });
});
