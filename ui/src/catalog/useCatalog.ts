// The one catalog state of the application: the server list with its refresh, the player's selection,
// favourites and recently played servers, and votes with their cool-down on the Core API's clock.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useToken } from "../auth/contexts";
import { errorText, pathId } from "../api/request";
import { sameValue } from "../api/sameValue";
import { CatalogRequestError, catalogRequestWithin } from "./catalogRequest";
import { pushRecent, resolveSelected, toggleFavorite } from "./lists";
import { FAVORITES_KEY, RECENT_KEY, SELECTED_KEY, readSlugList, readText, writeSlugList, writeText } from "./storage";
import type { CatalogAnswer, CatalogServer, CatalogState } from "./types";
import { clockOffset, secondsUntilVote } from "./voteClock";

export const CATALOG_REFRESH_MS = 15_000;
export const CLOCK_TICK_MS = 1_000;

export function useCatalog(): CatalogState {
  const token = useToken();
  const [servers, setServers] = useState<CatalogServer[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState("");
  const [selectedSlug, setSelectedSlug] = useState(() => readText(SELECTED_KEY));
  const [favorites, setFavorites] = useState(() => readSlugList(FAVORITES_KEY));
  const [recent, setRecent] = useState(() => readSlugList(RECENT_KEY));
  const [admin, setAdmin] = useState(false);
  const [now, setNow] = useState(() => Date.now());
  const [offset, setOffset] = useState(0);
  const [pending, setPending] = useState<string[]>([]);
  const [voteError, setVoteError] = useState("");

  const generation = useRef(0);
  const pendingSet = useRef(new Set<string>());
  // Ends the requests of this token's lifetime when the token changes or the shell goes away.
  const lifetime = useRef(new AbortController());
  const tokenRef = useRef(token);
  tokenRef.current = token;
  // A server time that did not parse leaves the clock unknown (NaN), so no countdown runs.
  const clockRef = useRef(0);
  clockRef.current = now + offset;

  const load = useCallback(() => {
    const mine = ++generation.current;
    const signal = lifetime.current.signal;
    catalogRequestWithin<CatalogAnswer>(tokenRef.current, "/servers", signal).then(
      (answer) => {
        if (generation.current !== mine) return;
        const next = Array.isArray(answer?.servers) ? answer.servers : [];
        setServers((held) => (sameValue(held, next) ? held : next));
        setAdmin(Boolean(answer?.admin));
        setNow(Date.now());
        setOffset(clockOffset(answer?.serverTime, Date.now()));
        setError("");
        setLoading(false);
      },
      (failure: unknown) => {
        if (generation.current !== mine) return;
        setError(errorText(failure));
        setLoading(false);
      },
    );
  }, []);

  useEffect(() => {
    lifetime.current = new AbortController();
    load();
    const timer = window.setInterval(load, CATALOG_REFRESH_MS);
    return () => {
      generation.current += 1;
      window.clearInterval(timer);
      lifetime.current.abort();
    };
  }, [token, load]);

  // The clock drives the vote countdowns only: it ticks while one runs or is still shown, so an idle
  // catalog does not redraw the shell every second.
  const serversRef = useRef(servers);
  serversRef.current = servers;
  const offsetRef = useRef(offset);
  offsetRef.current = offset;
  useEffect(() => {
    const timer = window.setInterval(() => {
      const local = Date.now();
      const counting = (clock: number) => serversRef.current.some((server) => secondsUntilVote(server, clock) > 0);
      if (counting(clockRef.current) || counting(local + offsetRef.current)) setNow(local);
    }, CLOCK_TICK_MS);
    return () => window.clearInterval(timer);
  }, []);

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

  // Merges a vote answer (or a 409 that carries the next vote time) into the server's record.
  const applyVoteAnswer = useCallback(
    (slug: string, answer: unknown) => {
      generation.current += 1;
      const record = answer && typeof answer === "object" && !Array.isArray(answer) ? (answer as Record<string, unknown>) : {};
      setServers((current) => current.map((server) => (server.slug === slug ? { ...server, ...record } : server)));
      setNow(Date.now());
      if ("serverTime" in record) setOffset(clockOffset(record.serverTime, Date.now()));
      load();
    },
    [load],
  );

  const vote = useCallback(
    (server: CatalogServer) => {
      const slug = server.slug;
      if (!server.canVote || pendingSet.current.has(slug) || secondsUntilVote(server, clockRef.current) > 0) return;
      pendingSet.current.add(slug);
      setPending([...pendingSet.current]);
      setVoteError("");
      const signal = lifetime.current.signal;
      catalogRequestWithin(tokenRef.current, `/servers/${pathId(slug)}/vote`, signal, { method: "POST" })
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
    [applyVoteAnswer],
  );

  const selected = useMemo(() => resolveSelected(servers, selectedSlug), [servers, selectedSlug]);

  return {
    servers,
    selected,
    select,
    favorites,
    favorite,
    recent,
    played,
    admin,
    loading,
    error,
    refresh: load,
    clock: clockRef.current,
    pending,
    vote,
    voteError,
  };
}
