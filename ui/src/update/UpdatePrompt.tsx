import { useEffect, useRef, useState } from "react";
import { offeredVersionSchema } from "../api/bridgeSchemas";
import { invoke, invokeChecked } from "../bridge";
import { errorMessage } from "../api/request";
import { useTranslation } from "../i18n";

export const UPDATE_CHECK_MS = 900_000;

// The offered version, or null for nothing on offer. Any other answer (an empty text, an object, a
// number) fails like a failed check, so the version shown stays as it was.
function checkForUpdate(): Promise<string | null> {
  return invokeChecked("check_vesk_update", offeredVersionSchema);
}

export function UpdatePrompt() {
  const { t } = useTranslation();
  const [offered, setOffered] = useState<string | null>(null);
  const [installing, setInstalling] = useState(false);
  const [message, setMessage] = useState("");
  const mounted = useRef(true);
  const installingRef = useRef(false);

  useEffect(() => {
    mounted.current = true;
    const check = () => {
      checkForUpdate().then(
        (version) => {
          if (mounted.current) setOffered(version);
        },
        () => undefined,
      );
    };
    check();
    const timer = setInterval(check, UPDATE_CHECK_MS);
    return () => {
      mounted.current = false;
      clearInterval(timer);
    };
  }, []);

  // The message goes with the bar when it hides.
  const [offerShown, setOfferShown] = useState(offered);
  if (offered !== offerShown) {
    setOfferShown(offered);
    if (offered === null) setMessage("");
  }

  const install = async () => {
    if (offered === null || installingRef.current) return;
    installingRef.current = true;
    setInstalling(true);
    setMessage("");
    try {
      await invoke("install_vesk_update", { expectedVersion: offered });
    } catch (failure) {
      const text = errorMessage(failure);
      if (text === "runtime_busy") {
        if (mounted.current) setMessage(t("Close Minecraft before updating Wendrel Vesk."));
      } else if (text === "update_changed") {
        try {
          const version = await checkForUpdate();
          if (mounted.current) setOffered(version);
        } catch {
          // Keep the version shown.
        }
        if (mounted.current) setMessage(t("The available Vesk update changed. Try again."));
      } else if (mounted.current) {
        setMessage(`${t("Could not update Wendrel Vesk.")} ${text}`);
      }
    } finally {
      installingRef.current = false;
      if (mounted.current) setInstalling(false);
    }
  };

  if (offered === null) return null;
  return (
    <aside aria-label={t("Wendrel Vesk update available")} className="update-prompt" style={barStyle}>
      <div style={rowStyle}>
        <span>
          {t("Wendrel Vesk update available")} <strong>{offered}</strong>
        </span>
        <button type="button" onClick={install} disabled={installing} style={buttonStyle}>
          {installing ? t("Updating…") : t("Update and restart Vesk")}
        </button>
      </div>
      {message ? (
        <p role="alert" style={messageStyle}>
          {message}
        </p>
      ) : null}
    </aside>
  );
}

const barStyle = {
  position: "fixed",
  bottom: 20,
  left: "50%",
  transform: "translateX(-50%)",
  zIndex: 1000,
  width: "max-content",
  maxWidth: "calc(100vw - 32px)",
  padding: 16,
  border: "1px solid #6b5489",
  borderRadius: 12,
  background: "#231b33",
  color: "#f3efff",
} as const;

const rowStyle = { display: "flex", flexWrap: "wrap", gap: 12, alignItems: "center" } as const;

const buttonStyle = {
  padding: "8px 12px",
  border: "none",
  borderRadius: 8,
  color: "#fff",
  background: "#7850b5",
} as const;

const messageStyle = { maxWidth: 420, overflowWrap: "anywhere", color: "#ffaaaa", margin: "12px 0 0" } as const;
