// The account's sign-in sessions, with revocation of any but the current one, and its security history.
import "./Security.css";
import { useCallback, useContext, useEffect, useRef, useState } from "react";
import { errorText } from "../api/request";
import { TokenContext } from "../auth/contexts";
import { useTranslation } from "../i18n";
import { localDateTime } from "../player/dates";
import type { PageModuleProps } from "../shell/features";
import {
  loadSecurity,
  revocable,
  revokeOtherSessions,
  revokeSession,
  sessionKey,
  type SecurityEvent,
  type SignInSession,
} from "./securityApi";

export const SECURITY_REFRESH_MS = 10_000;

export default function SecurityPage(_props: PageModuleProps) {
  const token = useContext(TokenContext);
  const { label, language } = useTranslation();
  const [sessions, setSessions] = useState<SignInSession[] | null>(null);
  const [currentSession, setCurrentSession] = useState("");
  const [events, setEvents] = useState<SecurityEvent[] | null>(null);
  const [message, setMessage] = useState("");
  const [busy, setBusy] = useState(false);
  const alive = useRef(true);
  // Only the newest refresh may change the lists.
  const latest = useRef(0);
  // Refreshes still waiting for their answers; the periodic tick waits for them, so a hanging
  // refresh reaches its own time-out and shows it instead of being overtaken by the next tick.
  const open = useRef(0);

  const refresh = useCallback(async () => {
    const mine = ++latest.current;
    open.current += 1;
    try {
      const answer = await loadSecurity(token);
      if (!alive.current || latest.current !== mine) return;
      setSessions(answer.sessions);
      setCurrentSession(answer.currentSession);
      setEvents(answer.events);
      setMessage("");
    } catch (failure) {
      if (!alive.current || latest.current !== mine) return;
      setSessions(null);
      setEvents(null);
      setMessage(errorText(failure));
    } finally {
      open.current -= 1;
    }
  }, [token]);

  useEffect(() => {
    alive.current = true;
    void refresh();
    const timer = setInterval(() => {
      if (open.current === 0) void refresh();
    }, SECURITY_REFRESH_MS);
    return () => {
      alive.current = false;
      clearInterval(timer);
    };
  }, [refresh]);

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
