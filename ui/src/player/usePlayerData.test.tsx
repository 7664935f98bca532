// The player record poll: every 5 s, no second request while one is open, a failure clears the record.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { TokenContext } from "../auth/contexts";
import { usePlayerData } from "./usePlayerData";
import { TestQueries, resetTestQueries } from "../api/queryTesting";
import type { PlayerDataState } from "./types";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let player!: PlayerDataState;
let answer: () => Promise<Response>;
const fetchMock = vi.fn(() => answer());

function Probe() {
  player = usePlayerData();
  return null;
}

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  fetchMock.mockClear();
  resetTestQueries();
  vi.stubGlobal("fetch", fetchMock);
  root = createRoot(document.createElement("div"));
});

afterEach(() => {
  act(() => root.unmount());
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

it("fetches at once and every 5 s, skips while a request is open, and a failure clears the record", async () => {
  let release!: () => void;
  answer = () =>
    new Promise((resolve) => {
      release = () => resolve(new Response(JSON.stringify({ rank: "VIP", records: [] }), { status: 200 }));
    });
  await act(async () =>
    root.render(
      <TestQueries>
        <TokenContext.Provider value={"a".repeat(64)}>
          <Probe />
        </TokenContext.Provider>
      </TestQueries>,
    ),
  );
  expect(fetchMock).toHaveBeenCalledTimes(1);
  await advance(12_000);
  expect(fetchMock).toHaveBeenCalledTimes(1);
  release();
  await advance(0);
  expect(player).toEqual({ data: { rank: "VIP", records: [] }, error: "" });
  answer = async () => new Response("{}", { status: 502 });
  // The next tick comes a full period after the answer, never sooner.
  await advance(4_900);
  expect(fetchMock).toHaveBeenCalledTimes(1);
  await advance(100);
  expect(fetchMock).toHaveBeenCalledTimes(2);
  await advance(10);
  expect(player).toEqual({ data: null, error: "Error: HTTP 502" });
});
