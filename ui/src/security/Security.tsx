// The account's sign-in sessions, with revocation of any but the current one, and its security history.
import "./Security.css";
import { useQuery } from "@tanstack/react-query";
import { useCallback, useContext, useEffect, useRef, useState } from "react";
import { errorText } from "../api/request";
import { TokenContext } from "../auth/contexts";
import { useTranslation } from "../i18n";
import { localDateTime } from "../shared/dates";
import type { PageModuleProps } from "../shared/pageModule";
import {
  loadSecurity,
  revocable,
  revokeOtherSessions,
  revokeSession,
  sessionKey,
} from "./securityApi";

export const SECURITY_REFRESH_MS = 10_000;

export default function SecurityPage(_props: PageModuleProps) {
  const token = useContext(TokenContext);
  const { label, language } = useTranslation();
  const [message, setMessage] = useState("");
  const [busy, setBusy] = useState(false);
  const alive = useRef(true);

  // Loaded at once and every 10 s on the query layer. The tick is skipped while a refresh is open, so a
  // hanging refresh reaches its own time-out and shows it instead of being overtaken by the next tick.
  const query = useQuery({
    queryKey: ["security", token],
    queryFn: ({ signal }) => loadSecurity(token, signal),
    refetchInterval: SECURITY_REFRESH_MS,
  });
  const sessions = query.isError ? null : (query.data?.sessions ?? null);
  const events = query.isError ? null : (query.data?.events ?? null);
  const currentSession = query.isError ? "" : (query.data?.currentSession ?? "");
  // A successful refresh clears the message; a failed one shows its text.
  const failure = query.isError ? errorText(query.error) : "";
  const { dataUpdatedAt, errorUpdatedAt, refetch } = query;
  const [loadShown, setLoadShown] = useState(0);
  if (dataUpdatedAt && dataUpdatedAt !== loadShown) {
    setLoadShown(dataUpdatedAt);
    setMessage("");
  }
  const failed = failure ? `${errorUpdatedAt}\n${failure}` : "";
  const [failureShown, setFailureShown] = useState("");
  if (failed && failed !== failureShown) {
    setFailureShown(failed);
    setMessage(failure);
  }

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // After a change the lists are read again at once; that read supersedes one still open.
  const refresh = useCallback(async () => {
    await refetch();
  }, [refetch]);

  const revoke = async (send: () => Promise<void>) => {
    setBusy(true);
    try {
      await send();
      if (alive.current) await refresh();
    } catch (failure) {
      if (alive.current) setMessage(errorText(failure));
    } finally {
      if (alive.current) setBusy(false);
    }
  };

  const revokeOthers = () => {
    if (!window.confirm(label("Revoke other sessions in this application?", "Ukončit ostatní relace v této aplikaci?"))) return;
    void revoke(() => revokeOtherSessions(token));
  };

  const hasOthers = sessions !== null && sessions.some((session) => sessionKey(session.id) !== currentSession);

  return (
    <section className="security-module">
      <h2>{label("Account and security", "Účet a zabezpečení")}</h2>
      {message ? <p role="alert">{message}</p> : null}
      <h3>{label("Devices & sessions", "Zařízení a relace")}</h3>
      <button type="button" disabled={busy || !hasOthers} onClick={revokeOthers}>
        {label("Revoke other sessions", "Ukončit ostatní relace")}
      </button>
      {sessions === null ? (
        <p>{label("Unavailable", "Nedostupné")}</p>
      ) : (
        sessions.map((session) => {
          const current = sessionKey(session.id) === currentSession;
          return (
            <article key={sessionKey(session.id)}>
              <strong>{session.device_name}</strong>
              <small>
                {localDateTime(session.created_at, language)} · {current ? label("Current", "Aktuální") : label("Active", "Aktivní")}
              </small>
              {!revocable(session, currentSession) ? null : (
                <button type="button" disabled={busy} onClick={() => void revoke(() => revokeSession(token, session.id))}>
                  {label("Revoke", "Ukončit")}
                </button>
              )}
            </article>
          );
        })
      )}
      <h3>{label("Account security history", "Historie zabezpečení účtu")}</h3>
      {events === null ? (
        <p>{label("Unavailable", "Nedostupné")}</p>
      ) : events.length === 0 ? (
        <p>{label("No events", "Žádné události")}</p>
      ) : (
        events.map((event) => (
          <small key={event.id}>
            {localDateTime(event.created_at, language)} · {event.action}
          </small>
        ))
      )}
    </section>
  );
}
