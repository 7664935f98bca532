// The frame shared by partner mode and administration: requests under the page's lifetime, one action at a
// time with its notice and reload, the notice line and the action buttons.
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "../i18n";
import { errorText } from "../api/request";
import { catalogRequestWithin } from "../api/catalogRequest";
import "./portal.css";
import { useLatest } from "./useLatest";

// Answers are unchecked: callers pass them through a schema.
export type PortalRequest = (path: string, method?: string, body?: unknown) => Promise<unknown>;

// A request ended because its page went away; nobody is left to tell.
class PageGone extends Error {}

export type SuccessText = string | ((answer: unknown, t: (key: string) => string) => string);

export interface PortalFrame {
  busy: boolean;
  error: string;
  notice: string;
  setError: (text: string) => void;
  clearMessages: () => void;
  portalRequest: PortalRequest;
  // `reloadAfter` is asked at the start of the action for what to reload once it succeeds.
  // The success text is a text key, or made from the action's answer.
  runPortalAction: (action: () => Promise<unknown>, successText?: SuccessText) => Promise<void>;
  failed: (failure: unknown) => void;
}

export function usePortalFrame(token: string, reloadAfter: () => () => Promise<void>): PortalFrame {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [notice, setNotice] = useState("");
  const busyRef = useRef(false);
  const lifetime = useRef(new AbortController());
  const tokenRef = useLatest(token);
  const reloadRef = useLatest(reloadAfter);
  const tRef = useLatest(t);

  useEffect(() => {
    const controller = new AbortController();
    lifetime.current = controller;
    return () => controller.abort();
  }, []);

  const portalRequest: PortalRequest = useCallback((path: string, method = "GET", body?: unknown) => {
    const signal = lifetime.current.signal;
    return catalogRequestWithin(tokenRef.current, path, signal, {
      method,
      body: body === undefined ? undefined : JSON.stringify(body),
    }).catch((failure: unknown) => {
      throw signal.aborted ? new PageGone() : failure;
    });
  }, [tokenRef]);

  const failed = useCallback((failure: unknown) => {
    if (!(failure instanceof PageGone) && !lifetime.current.signal.aborted) setError(errorText(failure));
  }, []);

  const runPortalAction = useCallback(
    async (action: () => Promise<unknown>, successText: SuccessText = "Saved") => {
      if (busyRef.current) return;
      busyRef.current = true;
      setBusy(true);
      setError("");
      setNotice("");
      const reload = reloadRef.current();
      try {
        const answer = await action();
        if (lifetime.current.signal.aborted) return;
        setNotice(typeof successText === "string" ? tRef.current(successText) : successText(answer, tRef.current));
        await reload();
      } catch (failure) {
        failed(failure);
      } finally {
        busyRef.current = false;
        setBusy(false);
      }
    },
    [failed, reloadRef, tRef],
  );

  const clearMessages = useCallback(() => {
    setError("");
    setNotice("");
  }, []);

  return { busy, error, notice, setError, clearMessages, portalRequest, runPortalAction, failed };
}

export function NoticeLine({ error, notice }: { error: string; notice: string }) {
  if (error) {
    return (
      <p className="wd-portal-error" role="alert">
        {error}
      </p>
    );
  }
  if (notice) {
    return (
      <p className="wd-portal-notice" role="status">
        {notice}
      </p>
    );
  }
  return null;
}

export interface ActionButtonProps {
  label: string;
  busy: boolean;
  primary?: boolean;
  onClick: () => void;
  disabled?: boolean;
}

// Labels are English text keys, looked up at display.
export function ActionButton({ label, busy, primary = false, onClick, disabled = false }: ActionButtonProps) {
  const { t } = useTranslation();
  return (
    <button type="button" className={primary ? "primary-button" : "secondary-button"} disabled={busy || disabled} onClick={onClick}>
      {t(label)}
    </button>
  );
}
