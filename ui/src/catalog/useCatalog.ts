// The one catalog state of the application: the server list with its refresh, the player's selection,
// favourites and recently played servers, and votes with their cool-down on the Core API's clock.
import { keepPreviousData, replaceEqualDeep, useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useToken } from "../auth/contexts";
import { errorText, pathId } from "../api/request";
import { readAnswer, parseAnswer } from "../api/schema";
import { CatalogRequestError, catalogRequestWithin } from "../api/catalogRequest";
import { catalogAnswerSchema, voteAnswerSchema, type CatalogServer } from "./catalogSchema";
import { pushRecent, resolveSelected, toggleFavorite } from "./lists";
import { FAVORITES_KEY, RECENT_KEY, SELECTED_KEY, readSlugList, readText, writeSlugList, writeText } from "./storage";
import type { CatalogState } from "./types";
import { clockOffset, secondsUntilVote } from "./voteClock";
import { useLatest } from "../shared/useLatest";

export const CATALOG_REFRESH_MS = 15_000;
export { CLOCK_TICK_MS } from "./voteClock";

export interface CatalogData {
  servers: CatalogServer[];
  admin: boolean;
  offset: number;
}

// Each answer's clock offset also carries that request's own timing. A new offset this close to the
// held one keeps the held one, so an unchanged catalog leaves the held data as it is and the shell
// draws nothing on a refresh; a real clock change is far larger.
export const OFFSET_TOLERANCE_MS = 250;

export function shareCatalog(held: CatalogData | undefined, next: CatalogData): CatalogData {
  const close = held !== undefined && Math.abs(next.offset - held.offset) < OFFSET_TOLERANCE_MS;
  return replaceEqualDeep(held, close ? { ...next, offset: held.offset } : next);
}

export const catalogKey = (token: string) => ["catalog", token] as const;

async function loadCatalog(token: string, signal: AbortSignal): Promise<CatalogData> {
  const answer = parseAnswer(catalogAnswerSchema, await catalogRequestWithin(token, "/servers", signal));
  return { servers: answer.servers, admin: answer.admin === true, offset: clockOffset(answer.serverTime, Date.now()) };
}

export function useCatalog(): CatalogState {
  const token = useToken();
  const client = useQueryClient();
  const [selectedSlug, setSelectedSlug] = useState(() => readText(SELECTED_KEY));
  const [favorites, setFavorites] = useState(() => readSlugList(FAVORITES_KEY));
  const [recent, setRecent] = useState(() => readSlugList(RECENT_KEY));
  const [pending, setPending] = useState<string[]>([]);
  const [voteError, setVoteError] = useState("");

  const query = useQuery({
    queryKey: catalogKey(token),
    queryFn: ({ signal }) => loadCatalog(token, signal),
    refetchInterval: CATALOG_REFRESH_MS,
    placeholderData: keepPreviousData,
    structuralSharing: (held, next) => shareCatalog(held as CatalogData | undefined, next as CatalogData),
  });

  // Loading is true until the first load ends, and stays false after.
  const [loadedOnce, setLoadedOnce] = useState(false);
  if (query.isFetched && !loadedOnce) setLoadedOnce(true);
  const loading = !loadedOnce && !query.isFetched;

  const pendingSet = useRef(new Set<string>());
  // Ends the votes of this token's lifetime when the token changes or the shell goes away.
  const lifetime = useRef(new AbortController());
  useEffect(() => {
    lifetime.current = new AbortController();
    const ending = lifetime.current;
    return () => ending.abort();
  }, [token]);

  const data = query.data;
  const offset = data?.offset ?? 0;
  const offsetRef = useLatest(offset);

  const { refetch } = query;
  const refresh = useCallback(() => {
    void refetch();
  }, [refetch]);

  const select = useCallback((slug: string) => {
    setSelectedSlug(slug);
    writeText(SELECTED_KEY, slug);
  }, []);

  const favorite = useCallback((slug: string) => {
    setFavorites((current) => {
      const next = toggleFavorite(current, slug);
      writeSlugList(FAVORITES_KEY, next);
      return next;
    });
  }, []);

  const played = useCallback((slug: string) => {
    setRecent((current) => {
      const next = pushRecent(current, slug);
      writeSlugList(RECENT_KEY, next);
      return next;
    });
  }, []);

  // Merges a vote answer (or a 409 that carries the next vote time) into the server's record, and
  // loads the catalog again (a load in flight is superseded).
  const applyVoteAnswer = useCallback(
    (slug: string, answer: unknown) => {
      const record = readAnswer(voteAnswerSchema, answer);
      const key = catalogKey(token);
      if (record) {
        const { serverTime, ...fields } = record;
        const merged = Object.fromEntries(Object.entries(fields).filter(([, value]) => value !== undefined));
        client.setQueryData<CatalogData>(key, (current) =>
          current
            ? {
                admin: current.admin,
                offset: serverTime !== undefined ? clockOffset(serverTime, Date.now()) : current.offset,
                servers: current.servers.map((server) => (server.slug === slug ? { ...server, ...merged } : server)),
              }
            : current,
        );
      }
      void client.invalidateQueries({ queryKey: key, exact: true });
    },
    [client, token],
  );

  const vote = useCallback(
    (server: CatalogServer) => {
      const slug = server.slug;
      if (!server.canVote || pendingSet.current.has(slug) || secondsUntilVote(server, Date.now() + offsetRef.current) > 0) return;
      pendingSet.current.add(slug);
      setPending([...pendingSet.current]);
      setVoteError("");
      const signal = lifetime.current.signal;
      catalogRequestWithin(token, `/servers/${pathId(slug)}/vote`, signal, { method: "POST" })
        .then(
          (answer) => {
            if (!signal.aborted) applyVoteAnswer(slug, answer);
          },
          (failure: unknown) => {
            if (signal.aborted) return;
            const data = failure instanceof CatalogRequestError ? failure.data : null;
            const cooling =
              failure instanceof CatalogRequestError &&
              failure.status === 409 &&
              data !== null &&
              typeof data === "object" &&
              "nextVoteAt" in data;
            if (cooling) applyVoteAnswer(slug, data);
            else setVoteError(errorText(failure));
          },
        )
        .finally(() => {
          pendingSet.current.delete(slug);
          setPending([...pendingSet.current]);
        });
    },
    [applyVoteAnswer, token, offsetRef],
  );

  const servers = useMemo(() => data?.servers ?? [], [data]);
  const selected = useMemo(() => resolveSelected(servers, selectedSlug), [servers, selectedSlug]);
  const error = query.isError ? errorText(query.error) : "";

  return useMemo(
    () => ({
      servers,
      selected,
      select,
      favorites,
      favorite,
      recent,
      played,
      admin: data?.admin ?? false,
      loading,
      error,
      refresh,
      clockOffset: offset,
      pending,
      vote,
      voteError,
    }),
    [servers, selected, select, favorites, favorite, recent, played, data, loading, error, refresh, offset, pending, vote, voteError],
  );
}
