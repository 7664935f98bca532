// The list and actions of a cases page: loaded at once and every 5 s (a tick is skipped while a load is
// open, and the load ends with the page), one action at a time, and one error line. A load that lands
// while an action runs is dropped so it cannot overwrite the action's answer.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef } from "react";
import { errorText } from "../api/request";
import { parseAnswer } from "../api/schema";
import { useFailureText } from "../api/useFailureText";
import { CASES_POLL_MS, caseListSchema, putFirst, type CaseRequest } from "./cases";

export function useCases<T extends { id: string }>(
  name: string,
  request: CaseRequest,
  token: string,
  convert: (value: unknown) => T | null,
) {
  const client = useQueryClient();
  const key = ["cases", name, token];
  const acting = useRef(false);
  const alive = useRef(true);

  const query = useQuery({
    queryKey: key,
    queryFn: async ({ signal }) => {
      const answer = parseAnswer(caseListSchema, (await request(token, undefined, signal)) ?? {});
      const list = answer.items.map(convert).filter((item): item is T => item !== null);
      if (acting.current) return client.getQueryData<T[]>(key) ?? [];
      return list;
    },
    refetchInterval: CASES_POLL_MS,
  });
  const [error, setError] = useFailureText(query);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // Gives back the answered case, or null on failure or when another action is in flight.
  const keyText = JSON.stringify(key);
  const act = useCallback(
    async (body: Record<string, unknown>): Promise<T | null> => {
      if (acting.current) return null;
      acting.current = true;
      try {
        const item = convert(await request(token, body));
        if (!item) throw new Error("Invalid answer");
        if (alive.current) {
          client.setQueryData<T[]>(JSON.parse(keyText), (list) => putFirst(list ?? [], item));
          setError("");
        }
        return alive.current ? item : null;
      } catch (failure) {
        if (alive.current) setError(errorText(failure));
        return null;
      } finally {
        acting.current = false;
      }
    },
    [request, token, convert, client, keyText, setError],
  );

  return { items: query.data ?? [], error, setError, act };
}
