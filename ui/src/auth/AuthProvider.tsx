import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { beginSession, endSession } from "../api/sessionLifetime";
import { useTranslation } from "../i18n";
import { VERSION } from "../config/constants";
import { AccountContext, TokenContext, type Account, type AccountProfile } from "./contexts";
import {
  UnauthorizedError,
  authRequest,
  endServerSession,
  fetchProfile,
  forgetStoredSession,
  loadStoredSession,
  saveStoredSession,
} from "./authApi";
import { DeviceCodeSignIn } from "./DeviceCodeSignIn";
import { useLatest } from "../shared/useLatest";

type Phase = "loading" | "retry" | "done";
type Notice = "storage" | "logout" | "server" | null;
interface Session {
  profile: AccountProfile;
  token: string;
}

export const HEARTBEAT_MS = 30_000;

export function AuthProvider({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const [session, setSession] = useState<Session | null>(null);
  const [phase, setPhase] = useState<Phase>("loading");
  const [keepSignedIn, setKeepSignedIn] = useState(true);
  const [notice, setNotice] = useState<Notice>(null);
  const [busy, setBusy] = useState(false);
  const mounted = useRef(true);
  const sessionRef = useLatest(session);
  const busyRef = useRef(false);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // Restore at start and on "Try again".
  useEffect(() => {
    if (phase !== "loading") return;
    let live = true;
    const still = () => live && mounted.current;
    (async () => {
      let token: string | null;
      try {
        token = await loadStoredSession();
      } catch {
        if (still()) setPhase("retry");
        return;
      }
      if (!still()) return;
      if (typeof token !== "string") {
        setPhase("done");
        return;
      }
      try {
        const profile = await fetchProfile(token);
        if (!still()) return;
        beginSession(token);
        setSession({ profile, token });
        setPhase("done");
      } catch (failure) {
        if (!still()) return;
        if (failure instanceof UnauthorizedError) {
          forgetStoredSession(token).catch(() => undefined);
          setPhase("done");
        } else {
          setPhase("retry");
        }
      }
    })();
    return () => {
      live = false;
    };
  }, [phase]);

  // Heartbeat: a 401 ends the sign-in, provided the session still holds the token that was checked.
  const token = session?.token ?? "";
  useEffect(() => {
    if (!token) return;
    const timer = setInterval(() => {
      authRequest("/me", token)
        .then((response) => {
          if (response.status !== 401 || !mounted.current) return;
          if (sessionRef.current?.token !== token) return;
          forgetStoredSession(token).catch(() => undefined);
          endSession(token);
          setSession((current) => (current?.token === token ? null : current));
        })
        .catch(() => undefined);
    }, HEARTBEAT_MS);
    return () => clearInterval(timer);
  }, [token, sessionRef]);

  const signedIn = useCallback(
    async (newToken: string) => {
      let profile: AccountProfile;
      try {
        profile = await fetchProfile(newToken);
      } catch (failure) {
        endServerSession(newToken).catch(() => undefined);
        throw failure;
      }
      if (!mounted.current) return;
      setNotice(null);
      try {
        await saveStoredSession(keepSignedIn ? newToken : null);
      } catch {
        if (mounted.current) setNotice("storage");
      }
      if (!mounted.current) return;
      beginSession(newToken);
      setSession({ profile, token: newToken });
    },
    [keepSignedIn],
  );

  const logout = useCallback(async () => {
    const current = sessionRef.current;
    if (!current || busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    const [forgot, ended] = await Promise.allSettled([
      forgetStoredSession(current.token),
      endServerSession(current.token),
    ]);
    busyRef.current = false;
    if (!mounted.current) return;
    if (forgot.status === "rejected" && ended.status === "rejected") {
      setNotice("logout");
    } else {
      setNotice(ended.status === "rejected" ? "server" : null);
      if (sessionRef.current?.token === current.token) endSession(current.token);
      setSession((s) => (s?.token === current.token ? null : s));
    }
    setBusy(false);
  }, [sessionRef]);

  const account = useMemo<Account | null>(
    () => (session ? { ...session.profile, logout, busy } : null),
    [session, logout, busy],
  );

  if (session) {
    return (
      <TokenContext.Provider value={session.token}>
        <AccountContext.Provider value={account}>
          {notice === "storage" || notice === "logout" ? (
            <div role="alert" className="floating-notice" style={floatingNoticeStyle}>
              {notice === "storage" ? t("Could not change saved sign-in on this device.") : t("Could not sign out. Try again.")}{" "}
              <button type="button" onClick={() => setNotice(null)}>
                {t("Close")}
              </button>
            </div>
          ) : null}
          {children}
        </AccountContext.Provider>
      </TokenContext.Provider>
    );
  }

  return (
    <div className="sign-in-screen" style={screenStyle}>
      <div className="sign-in-card" style={cardStyle}>
        <h1 style={{ margin: 0, letterSpacing: 3 }}>WENDREL VESK</h1>
        <p style={{ margin: 0, color: "#aaa4be" }}>One launcher. Endless worlds.</p>
        {phase === "loading" ? <p role="status" style={{ margin: 0 }}>{t("Restoring your sign-in…")}</p> : null}
        {phase === "retry" ? (
          <>
            <p role="alert" style={{ margin: 0 }}>
              {t("Could not restore your sign-in.")}
            </p>
            <button type="button" className="secondary-button" onClick={() => setPhase("loading")}>
              {t("Try again")}
            </button>
            <button type="button" className="secondary-button" onClick={() => setPhase("done")}>
              {t("Sign in with Microsoft")}
            </button>
          </>
        ) : null}
        {phase === "done" ? (
          <>
            <p style={{ margin: 0 }}>{t("Sign in to WENDREL")}</p>
            <DeviceCodeSignIn signedIn={signedIn} />
            <label style={{ display: "flex", gap: 8, alignItems: "center" }}>
              <input
                type="checkbox"
                checked={keepSignedIn}
                onChange={(event) => setKeepSignedIn(event.target.checked)}
                style={{ padding: 0 }}
              />
              {t("Keep me signed in on this device")}
            </label>
          </>
        ) : null}
        {notice === "server" ? (
          <p role="alert" style={{ margin: 0 }}>
            {t("Signed out on this device. The server could not end the session.")}
          </p>
        ) : null}
        <small style={{ color: "#aaa4be" }}>{VERSION} · Core API</small>
      </div>
    </div>
  );
}

const screenStyle = {
  position: "fixed",
  inset: 0,
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  overflow: "auto",
  background: "radial-gradient(ellipse at top, #382653, #100e18 70%)",
  color: "#eee",
  fontFamily: "system-ui, sans-serif",
} as const;

const cardStyle = {
  width: 360,
  maxWidth: "90%",
  padding: 32,
  background: "#211a30",
  border: "1px solid #574375",
  borderRadius: 16,
  display: "flex",
  flexDirection: "column",
  gap: 16,
  margin: "auto",
} as const;

const floatingNoticeStyle = {
  position: "fixed",
  top: 12,
  left: "50%",
  transform: "translateX(-50%)",
  zIndex: 1000,
  background: "#211a30",
  color: "#f3efff",
  border: "1px solid #7850b5",
  borderRadius: 8,
  padding: 12,
} as const;
