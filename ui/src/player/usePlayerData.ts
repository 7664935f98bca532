// The player record, fetched at once and every 5 s for as long as the signed-in view lives; a poll
// tick is skipped while the previous request is still open.
import { useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { apiRequest, errorText, isSuccess, readJson } from "../api/request";
import { parseAnswer } from "../api/schema";
import { useToken } from "../auth/contexts";
import { playerRecordSchema } from "./playerSchema";
import type { PlayerDataState, PlayerRecord } from "./types";

export const PLAYER_POLL_MS = 5_000;
const PLAYER_TIMEOUT_MS = 7_000;

export async function fetchPlayerRecord(token: string, signal?: AbortSignal): Promise<PlayerRecord> {
  const response = await apiRequest("/player/me", { token, timeoutMs: PLAYER_TIMEOUT_MS, signal });
  if (!isSuccess(response)) throw new Error(`HTTP ${response.status}`);
  return parseAnswer(playerRecordSchema, await readJson(response));
}

export function usePlayerData(): PlayerDataState {
  const token = useToken();
  const query = useQuery({
    queryKey: ["player", token],
    queryFn: ({ signal }) => fetchPlayerRecord(token, signal),
    refetchInterval: PLAYER_POLL_MS,
  });
  // A failed read clears the record until the next one succeeds.
  const error = query.isError ? errorText(query.error) : "";
  const data = query.isError ? null : (query.data ?? null);
  return useMemo(() => ({ data, error }), [data, error]);
}
