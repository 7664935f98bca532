// The list and actions of a cases page: loaded at once and every 5 s, one action at a time, and one
// error line. A load that lands while an action runs is dropped so it cannot overwrite the action's answer.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../api/request";
import { CASES_POLL_MS, putFirst, type CaseRequest } from "./cases";

export function useCases<T extends { id: string }>(request: CaseRequest, token: string, convert: (value: unknown) => T | null) {
  const [items, setItems] = useState<T[]>([]);
  const [error, setError] = useState("");
  const acting = useRef(false);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    let current = true;
    const load = async () => {
      try {
        const answer = await request<{ items?: unknown } | null>(token);
        if (!current || acting.current) return;
        const list = Array.isArray(answer?.items) ? answer.items : [];
        setItems(list.map(convert).filter((item): item is T => item !== null));
      } catch (failure) {
        if (current) setError(errorText(failure));
      }
    };
    void load();
    const timer = setInterval(() => void load(), CASES_POLL_MS);
    return () => {
      current = false;
      alive.current = false;
      clearInterval(timer);
    };
  }, [request, token, convert]);

  // Gives back the answered case, or null on failure or when another action is in flight.
  const act = useCallback(
    async (body: Record<string, unknown>): Promise<T | null> => {
      if (acting.current) return null;
      acting.current = true;
      try {
        const item = convert(await request<unknown>(token, body));
        if (!item) throw new Error("Invalid answer");
        if (alive.current) {
          setItems((list) => putFirst(list, item));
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
    [request, token, convert],
  );

  return { items, error, setError, act };
}
