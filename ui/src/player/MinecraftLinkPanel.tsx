// "Minecraft account" on the Settings page: links the game account through the Core API's Microsoft
// device-code verification, renews and removes the link. A generation counter ends all earlier
// answers at every token change, cancel and unlink.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../api/request";
import { useToken } from "../auth/contexts";
import { openUrl } from "../bridge";
import { useTranslation } from "../i18n";
import { localDateTime } from "../shared/dates";
import {
  loadMinecraftLink,
  minecraftAction,
  pollVerification,
  nextPollWait,
  startVerification,
  type MinecraftProfile,
  type PendingVerification,
} from "./minecraftApi";
import { useLatest } from "../shared/useLatest";

export function MinecraftLinkPanel() {
  const token = useToken();
  const { t, language } = useTranslation();
  const [profile, setProfile] = useState<MinecraftProfile | null>(null);
  const [configured, setConfigured] = useState<boolean | null>(null);
  const [pending, setPending] = useState<PendingVerification | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [copied, setCopied] = useState(false);
  const guard = useRef(false);
  const generation = useRef(0);
  const mounted = useRef(true);
  // The poll reads the current language's text without restarting on a language change.
  const expiredText = useLatest(t("Verification expired. Start again."));

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      generation.current += 1;
    };
  }, []);

  // Another token starts with nothing of the previous one's link shown. A start of the previous token no
  // longer clears its busy state; the new token starts idle.
  const [linkFor, setLinkFor] = useState(token);
  if (token !== linkFor) {
    setLinkFor(token);
    setPending(null);
    setProfile(null);
    setConfigured(null);
    setBusy(false);
  }

  // Raises the generation and reads the link; answers of an older generation are dropped.
  const load = useCallback(() => {
    const mine = ++generation.current;
    return loadMinecraftLink(token).then(
      (answer) => {
        if (generation.current !== mine) return;
        setConfigured(typeof answer.configured === "boolean" ? answer.configured : null);
        setProfile(answer.profile ?? null);
        setPending(answer.pending ?? null);
        setError("");
      },
      (failure: unknown) => {
        if (generation.current !== mine) return;
        setConfigured(null);
        throw failure;
      },
    );
  }, [token]);

  useEffect(() => {
    load().catch((failure: unknown) => {
      if (mounted.current) setError(errorText(failure));
    });
  }, [load]);

  // Polls a verification in progress; a new `pending` or token cancels the waiting poll.
  useEffect(() => {
    if (!pending) return;
    const mine = generation.current;
    let cancelled = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const wait = (ms: number) => {
      timer = setTimeout(() => void poll(ms), ms);
    };
    const poll = async (waited: number) => {
      if (cancelled || generation.current !== mine) return;
      if (Date.now() >= pending.expiresAt) {
        setPending(null);
        setError(expiredText.current);
        return;
      }
      try {
        const answer = await pollVerification(token);
        if (cancelled || generation.current !== mine) return;
        if (answer?.state === "linked") {
          setProfile(answer.profile ?? null);
          setPending(null);
          setError("");
          return;
        }
        wait(nextPollWait(waited, answer?.interval));
      } catch (failure) {
        if (cancelled || generation.current !== mine) return;
        setPending(null);
        setError(errorText(failure));
      }
    };
    wait(pending.interval);
    return () => {
      cancelled = true;
      clearTimeout(timer);
    };
  }, [pending, token, expiredText]);

  const start = async () => {
    if (guard.current) return;
    guard.current = true;
    setBusy(true);
    setError("");
    setCopied(false);
    // A start ends every earlier answer: a Refresh still on its way must not wipe the new code.
    const mine = ++generation.current;
    try {
      const pending = await startVerification(token);
      if (generation.current === mine) setPending(pending);
    } catch (failure) {
      if (generation.current === mine) setError(errorText(failure));
    } finally {
      guard.current = false;
      if (generation.current === mine) setBusy(false);
    }
  };

  // Cancel and unlink: end the earlier answers first, then send, then read the link again.
  const endAndReload = async (action: "cancel" | "unlink") => {
    generation.current += 1;
    setPending(null);
    if (action === "cancel") setCopied(false);
    setBusy(true);
    try {
      await minecraftAction(token, action);
      await load();
    } catch (failure) {
      if (mounted.current) setError(errorText(failure));
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  const unlink = () => {
    if (!window.confirm(t("Disconnect Minecraft from POLTARU?"))) return;
    void endAndReload("unlink");
  };

  const open = (address: string) => {
    openUrl(address).catch(() => setError(`${t("Open Microsoft")} · ${address}`));
  };

  const copy = async (code: string) => {
    try {
      await navigator.clipboard.writeText(code);
      setCopied(true);
    } catch {
      setError(`${t("Copy code")} · ${code}`);
    }
  };

  return (
    <section className="panel settings-panel minecraft-link">
      <h3>{t("Minecraft account")}</h3>
      <p className="muted">{t("Enter your password only on the Microsoft website.")}</p>
      {error ? <p role="alert">{error}</p> : null}
      {pending ? (
        <>
          <p>{t("Enter this one-time code on Microsoft.")}</p>
          <strong className="minecraft-link-code">{pending.userCode}</strong>
          <p className="muted">{t("Waiting for Minecraft Java Edition verification.")}</p>
          <div className="button-row">
            <button type="button" className="primary-button" onClick={() => open(pending.verificationUri)}>
              {t("Open Microsoft")}
            </button>
            <button type="button" className="secondary-button" onClick={() => void copy(pending.userCode)}>
              {copied ? t("Copied") : t("Copy code")}
            </button>
            <button type="button" className="secondary-button" onClick={() => void endAndReload("cancel")}>
              {t("Cancel")}
            </button>
          </div>
          <p className="muted">{pending.verificationUri}</p>
        </>
      ) : profile ? (
        <>
          <div className="data-row">
            <span>{t("Minecraft name")}</span>
            <strong>{profile.name}</strong>
          </div>
          <div className="data-row">
            <span>Minecraft UUID</span>
            <strong>{profile.uuid}</strong>
          </div>
          <div className="data-row">
            <span>{t("Verified")}</span>
            <strong>{localDateTime(profile.verifiedAt, language)}</strong>
          </div>
          <div className="button-row">
            <button type="button" className="primary-button" disabled={busy || configured !== true} onClick={() => void start()}>
              {t("Renew verification")}
            </button>
            <button type="button" className="secondary-button" disabled={busy} onClick={unlink}>
              {t("Disconnect account")}
            </button>
          </div>
        </>
      ) : (
        <>
          <p>{configured === true ? t("Minecraft account not linked") : t("Unavailable")}</p>
          <div className="button-row">
            <button type="button" className="primary-button" disabled={busy || configured !== true} onClick={() => void start()}>
              {busy ? t("Connecting…") : t("Connect Microsoft account")}
            </button>
            <button
              type="button"
              className="secondary-button"
              disabled={busy}
              onClick={() =>
                load().catch((failure: unknown) => {
                  if (mounted.current) setError(errorText(failure));
                })
              }
            >
              {t("Refresh")}
            </button>
          </div>
        </>
      )}
    </section>
  );
}
