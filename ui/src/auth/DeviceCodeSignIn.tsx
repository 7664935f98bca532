import { useEffect, useRef, useState } from "react";
import { openUrl } from "../bridge";
import { errorMessage } from "../api/request";
import { useTranslation } from "../i18n";
import { SIGN_IN_FAILED, deviceCodeRequest } from "./authApi";
import { acceptChallenge, hasExpired, nextPollWait, pollWait, type DeviceCodeChallenge } from "./challenge";
import { MicrosoftLogo } from "./MicrosoftLogo";
import { useLatest } from "../shared/useLatest";

export interface DeviceCodeSignInProps {
  signedIn: (token: string) => Promise<void>;
}

const errorStyle = { color: "#ffaaaa", margin: 0 } as const;

export function DeviceCodeSignIn({ signedIn }: DeviceCodeSignInProps) {
  const { t, language } = useTranslation();
  const [challenge, setChallenge] = useState<DeviceCodeChallenge | null>(null);
  const [connecting, setConnecting] = useState(false);
  const [error, setError] = useState("");
  const startInFlight = useRef(false);
  const mounted = useRef(true);
  // The sign-in completes with the callback given last.
  const signedInRef = useLatest(signedIn);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const start = async () => {
    if (startInFlight.current) return;
    startInFlight.current = true;
    setConnecting(true);
    setError("");
    try {
      const answer = await deviceCodeRequest("start");
      const accepted = acceptChallenge(answer);
      if (!accepted) throw new Error(t(SIGN_IN_FAILED));
      if (mounted.current) setChallenge(accepted);
    } catch (failure) {
      if (mounted.current) setError(errorMessage(failure));
    } finally {
      startInFlight.current = false;
      if (mounted.current) setConnecting(false);
    }
  };

  // The poll schedule. A redraw (language or callback change) starts it over; leaving or dropping the
  // challenge aborts the poll in flight and the pending wait, without a message.
  useEffect(() => {
    if (!challenge) return;
    const controller = new AbortController();
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const fail = (failure: unknown) => {
      if (stopped) return;
      stopped = true;
      setError(errorMessage(failure));
      setChallenge(null);
    };
    const poll = async () => {
      if (stopped) return;
      if (hasExpired(challenge, Date.now())) {
        fail(t("Verification expired. Start again."));
        return;
      }
      let answer: Record<string, unknown>;
      try {
        answer = await deviceCodeRequest("poll", challenge.ticket, controller.signal);
      } catch (failure) {
        fail(failure);
        return;
      }
      if (stopped) return;
      if (answer.state === "signed_in" && typeof answer.token === "string") {
        try {
          await signedInRef.current(answer.token);
        } catch (failure) {
          fail(failure);
        }
        return;
      }
      timer = setTimeout(poll, nextPollWait(answer.interval, challenge.interval));
    };
    timer = setTimeout(poll, pollWait(challenge.interval));
    return () => {
      stopped = true;
      clearTimeout(timer);
      controller.abort();
    };
    // `language` and `signedIn` are listed so that a redraw restarts the schedule.
  }, [challenge, language, signedIn, signedInRef, t]);

  const cancel = () => {
    const ticket = challenge?.ticket;
    setChallenge(null);
    if (ticket) deviceCodeRequest("cancel", ticket).catch(() => undefined);
  };

  const openSignIn = () => {
    if (!challenge) return;
    openUrl(challenge.verificationUri).catch(() => {
      if (mounted.current) setError(t(SIGN_IN_FAILED));
    });
  };

  return (
    <div className="device-code-sign-in" style={{ display: "flex", flexDirection: "column", gap: 10 }}>
      {challenge ? (
        <>
          <p style={{ margin: 0 }}>{t("Enter this code on the Microsoft website.")}</p>
          <strong
            className="device-code"
            style={{ fontSize: 24, letterSpacing: 3, textAlign: "center", userSelect: "text" }}
          >
            {challenge.userCode}
          </strong>
          <button type="button" className="microsoft-sign-in" onClick={openSignIn}>
            <MicrosoftLogo />
            {t("Open Microsoft sign-in")}
          </button>
          <button type="button" className="secondary-button" onClick={cancel}>
            {t("Cancel")}
          </button>
        </>
      ) : (
        <button type="button" className="microsoft-sign-in" onClick={start} disabled={connecting}>
          <MicrosoftLogo />
          {connecting ? t("Connecting…") : t("Sign in with Microsoft")}
        </button>
      )}
      {error ? (
        <p role="alert" style={errorStyle}>
          {error}
        </p>
      ) : null}
    </div>
  );
}
