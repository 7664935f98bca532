// The player record, fetched at once and every 5 s for as long as the signed-in view lives.
import { useEffect, useState } from "react";
import { apiRequest, errorText, isSuccess, readJson } from "../api/request";
import { useToken } from "../auth/contexts";
import { sameValue } from "../api/sameValue";
import type { PlayerDataState, PlayerRecord } from "./types";

export const PLAYER_POLL_MS = 5_000;
const PLAYER_TIMEOUT_MS = 7_000;

export async function fetchPlayerRecord(token: string, signal?: AbortSignal): Promise<PlayerRecord> {
  const response = await apiRequest("/player/me", { token, timeoutMs: PLAYER_TIMEOUT_MS, signal });
  if (!isSuccess(response)) throw new Error(`HTTP ${response.status}`);
  return readJson<PlayerRecord>(response);
}

export function usePlayerData(): PlayerDataState {
  const token = useToken();
  const [state, setState] = useState<PlayerDataState>({ data: null, error: "" });

  useEffect(() => {
    const controller = new AbortController();
    let waiting = false;
    setState({ data: null, error: "" });
    const tick = () => {
      // A slow answer is not overtaken by a second request.
      if (waiting) return;
      waiting = true;
      fetchPlayerRecord(token, controller.signal).then(
        (data) => {
          if (!controller.signal.aborted)
            setState((held) => (held.error === "" && sameValue(held.data, data) ? held : { data, error: "" }));
        },
        (error: unknown) => {
          if (!controller.signal.aborted) setState({ data: null, error: errorText(error) });
        },
      ).finally(() => {
        waiting = false;
      });
    };
    tick();
    const timer = setInterval(tick, PLAYER_POLL_MS);
    return () => {
      controller.abort();
      clearInterval(timer);
    };
  }, [token]);

  return state;
}
