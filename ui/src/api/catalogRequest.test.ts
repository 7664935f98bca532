import { afterEach, describe, expect, it, vi } from "vitest";
import { CatalogRequestError, catalogRequest, catalogTimeout, catalogUrl } from "./catalogRequest";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

function answer(status: number, text: string) {
  return vi.fn(async (_url: string, _init: RequestInit) => new Response(text, { status }));
}

describe("catalogRequest", () => {
  it.each([
    ["a partner pack import", "/partner/servers/ember/modrinth", 120_000],
    ["a path that only contains /modrinth", "/x/modrinth/versions", 120_000],
    ["a release decision", "/admin/releases/r-1", 120_000],
    ["administration alone", "/admin", 15_000],
    ["the catalog", "/servers", 15_000],
  ])("time-out of %s", (_name, path, ms) => {
    expect(catalogTimeout(path)).toBe(ms);
  });

  it("a caller's own signal replaces the time-out", async () => {
    vi.useFakeTimers();
    let seen: AbortSignal | undefined;
    vi.stubGlobal(
      "fetch",
      vi.fn((_url: string, init: RequestInit) => {
        seen = init.signal ?? undefined;
        return new Promise<Response>(() => undefined);
      }),
    );
    void catalogRequest("", "/admin/releases/r-1", { signal: new AbortController().signal });
    await vi.advanceTimersByTimeAsync(200_000);
    expect(seen?.aborted).toBe(false);
  });

  it("the default time-out aborts a silent call", async () => {
    vi.useFakeTimers();
    vi.stubGlobal(
      "fetch",
      vi.fn(
        (_url: string, init: RequestInit) =>
          new Promise<Response>((_resolve, reject) => init.signal?.addEventListener("abort", () => reject(init.signal?.reason))),
      ),
    );
    const call = catalogRequest("", "/admin");
    const settled = call.catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(((await settled) as DOMException).name).toBe("TimeoutError");
  });

  it("sends the bearer token, JSON type only with a body, caller headers last and no-store", async () => {
    const fetch = answer(200, '{"ok":true}');
    vi.stubGlobal("fetch", fetch);
    await catalogRequest("t".repeat(64), "/servers/a/report", {
      method: "POST",
      body: "{}",
      headers: { "X-Extra": "1", "Content-Type": "application/json; charset=utf-8" },
    });
    const [url, init] = fetch.mock.calls[0];
    expect(url).toBe(catalogUrl("/servers/a/report"));
    expect(url.endsWith("/api/v1/wendrel/servers/a/report")).toBe(true);
    expect(init.cache).toBe("no-store");
    expect(init.headers).toEqual({
      Authorization: `Bearer ${"t".repeat(64)}`,
      "Content-Type": "application/json; charset=utf-8",
      "X-Extra": "1",
    });
    await catalogRequest("", "/servers");
    expect(fetch.mock.calls[1][1].headers).toEqual({});
  });

  it.each([
    ["an error text", 400, '{"error":"Slug taken"}', "Error: Slug taken"],
    ["no error text", 500, '{"message":"x"}', "Error: Request failed"],
    ["an empty body", 502, "", "Error: Request failed"],
  ])("a refusal with %s", async (_name, status, body, text) => {
    vi.stubGlobal("fetch", answer(status, body));
    const error = (await catalogRequest("", "/servers").catch((failure: unknown) => failure)) as CatalogRequestError;
    expect(error).toBeInstanceOf(CatalogRequestError);
    expect(`${error.name}: ${error.message}`).toBe(text);
    expect(error.status).toBe(status);
  });

  it("a refusal keeps the parsed body as data", async () => {
    vi.stubGlobal("fetch", answer(409, '{"error":"Wait","nextVoteAt":"2030-01-01T00:00:00Z"}'));
    const error = (await catalogRequest("", "/servers/a/vote").catch((failure: unknown) => failure)) as CatalogRequestError;
    expect(error.data).toEqual({ error: "Wait", nextVoteAt: "2030-01-01T00:00:00Z" });
  });

  it("an answer that is not JSON fails with the parse error, whatever the status", async () => {
    vi.stubGlobal("fetch", answer(500, "<html>"));
    await expect(catalogRequest("", "/servers")).rejects.toBeInstanceOf(SyntaxError);
    vi.stubGlobal("fetch", answer(200, "oops"));
    await expect(catalogRequest("", "/servers")).rejects.toBeInstanceOf(SyntaxError);
  });
});
