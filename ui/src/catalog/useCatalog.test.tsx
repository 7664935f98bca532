// The catalog hook with a scripted Core API: answers are released by the test in any order.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TokenContext } from "../auth/contexts";
import type { CatalogState } from "./types";
import { useCatalog } from "./useCatalog";
import { TestQueries, resetTestQueries } from "../api/queryTesting";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

interface Pending {
  url: string;
  method: string;
  signal: AbortSignal | null;
  answer: (status: number, body: unknown) => void;
}

let pending: Pending[] = [];
let root: Root;
let latest: CatalogState;

function Probe() {
  latest = useCatalog();
  return null;
}

function render(token = "a".repeat(64)) {
  act(() =>
    root.render(
      <TestQueries>
        <TokenContext.Provider value={token}>
          <Probe />
        </TokenContext.Provider>
      </TestQueries>,
    ),
  );
}

async function answer(index: number, status: number, body: unknown) {
  const [request] = pending.splice(index, 1);
  await act(async () => {
    request.answer(status, body);
    // The query layer hands results to React on a later task.
    for (let turn = 0; turn < 4; turn += 1) await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

const server = (slug: string, votes: number, extra: Record<string, unknown> = {}) => ({ slug, name: slug, votes, canVote: true, nextVoteAt: null, ...extra });

beforeEach(() => {
  pending = [];
  resetTestQueries();
  window.localStorage.clear();
  vi.stubGlobal(
    "fetch",
    vi.fn(
      (url: string, init: RequestInit) =>
        new Promise<Response>((resolve, reject) => {
          init.signal?.addEventListener("abort", () => reject(init.signal?.reason));
          pending.push({ url, method: init.method ?? "GET", signal: init.signal ?? null, answer: (status, body) => resolve(new Response(JSON.stringify(body), { status })) });
        }),
    ),
  );
  root = createRoot(document.createElement("div"));
});

afterEach(() => {
  act(() => root.unmount());
  vi.unstubAllGlobals();
});

describe("useCatalog", () => {
  it("loads, resolves the selection and stores choices", async () => {
    render();
    expect(latest.loading).toBe(true);
    await answer(0, 200, { servers: [server("ember", 1), server("poltaru", 2)], admin: true, serverTime: new Date().toISOString() });
    expect(latest.loading).toBe(false);
    expect(latest.admin).toBe(true);
    expect(latest.selected?.slug).toBe("poltaru");
    act(() => latest.select("ember"));
    expect(latest.selected?.slug).toBe("ember");
    expect(window.localStorage.getItem("wendrel:selected")).toBe("ember");
    act(() => latest.played("ember"));
    expect(window.localStorage.getItem("wendrel:recent")).toBe('["ember"]');
  });

  it("a vote answer supersedes a load started before it and merges into the record", async () => {
    render();
    await answer(0, 200, { servers: [server("ember", 1)], admin: false, serverTime: new Date().toISOString() });
    act(() => latest.refresh());
    act(() => latest.vote(latest.servers[0]));
    act(() => latest.vote(latest.servers[0]));
    expect(pending.filter((request) => request.method === "POST")).toHaveLength(1);
    expect(latest.pending).toEqual(["ember"]);
    const voteIndex = pending.findIndex((request) => request.method === "POST");
    const next = new Date(Date.now() + 60_000).toISOString();
    await answer(voteIndex, 200, { votes: 2, nextVoteAt: next, serverTime: new Date().toISOString() });
    expect(latest.servers[0]).toMatchObject({ votes: 2, nextVoteAt: next });
    expect(latest.pending).toEqual([]);
    // The load that was in flight before the vote answers with old data: dropped.
    await answer(0, 200, { servers: [server("ember", 1)], admin: false, serverTime: new Date().toISOString() });
    expect(latest.servers[0].votes).toBe(2);
  });

  it("a 409 with nextVoteAt counts as an answer; another failure sets the vote error", async () => {
    render();
    await answer(0, 200, { servers: [server("ember", 1), server("b", 1)], admin: false });
    act(() => latest.vote(latest.servers[0]));
    await answer(0, 409, { error: "wait", nextVoteAt: new Date(Date.now() + 90_000).toISOString() });
    expect(latest.voteError).toBe("");
    expect(latest.servers[0].nextVoteAt).toBeTruthy();
    pending.splice(0);
    act(() => latest.vote(latest.servers[1]));
    await answer(0, 500, { error: "broken" });
    expect(latest.voteError).toBe("Error: broken");
  });

  it("an unreadable server time makes every countdown 0", async () => {
    render();
    await answer(0, 200, { servers: [server("ember", 1, { nextVoteAt: new Date(Date.now() + 60_000).toISOString() })], admin: false, serverTime: "soon" });
    expect(Number.isNaN(latest.clockOffset)).toBe(true);
    act(() => latest.vote(latest.servers[0]));
    expect(pending.filter((request) => request.method === "POST")).toHaveLength(1);
  });

  it("a failed load keeps the list and shows the error until the next success", async () => {
    render();
    await answer(0, 200, { servers: [server("ember", 1)], admin: false });
    act(() => latest.refresh());
    await answer(0, 503, {});
    expect(latest.error).toBe("Error: Request failed");
    expect(latest.servers).toHaveLength(1);
    act(() => latest.refresh());
    await answer(0, 200, { servers: [], admin: false });
    expect(latest.error).toBe("");
    expect(latest.selected).toBeNull();
  });

  it("a token change drops the load in flight and loads again with the new token", async () => {
    render("a".repeat(64));
    const first = pending[0];
    render("b".repeat(64));
    expect(first.signal?.aborted).toBe(true);
    await answer(pending.length - 1, 200, { servers: [server("new", 1)], admin: false });
    expect(latest.servers.map((item) => item.slug)).toEqual(["new"]);
  });
});
