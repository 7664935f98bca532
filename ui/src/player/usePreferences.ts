// The player's stored preferences (language and profile photo): loaded per token, saved one at a time,
// and the stored photo turned into a picture for the shell.
import { useCallback, useEffect, useRef, useState } from "react";
import { apiRequest, isSuccess, readJson } from "../api/request";
import { sessionSignal } from "../api/sessionLifetime";
import { useToken } from "../auth/contexts";
import { isSupportedLanguage, useTranslation, type LanguageCode } from "../i18n";
import { fetchAvatar, toAvatarJpeg } from "../shared/avatar";

export interface Preferences {
  language: LanguageCode;
  avatarId?: string;
}

export interface PreferencesState {
  avatar: string;
  ready: boolean;
  saving: boolean;
  saveLanguage: (code: string) => Promise<void>;
  saveAvatar: (file: File) => Promise<void>;
}

const LOAD_TIMEOUT_MS = 7_000;
const SAVE_TIMEOUT_MS = 7_500;

// An answer with a language outside the six is not taken at all, its photo included.
function validPreferences(answer: unknown): Preferences | null {
  if (!answer || typeof answer !== "object") return null;
  const { language, avatarId } = answer as { language?: unknown; avatarId?: unknown };
  if (!isSupportedLanguage(language)) return null;
  return typeof avatarId === "string" && avatarId !== "" ? { language, avatarId } : { language };
}

export function usePreferences(): PreferencesState {
  const token = useToken();
  const { setLanguage } = useTranslation();
  const [taken, setTaken] = useState<Preferences | null>(null);
  // The picture's object address with the token and id it was fetched for.
  const [picture, setPicture] = useState({ of: "", address: "" });
  const [ready, setReady] = useState(false);
  const [saving, setSaving] = useState(false);
  const readyRef = useRef(false);
  const saveGuard = useRef(false);

  // Another token starts with nothing taken and the saves closed until its own load ends.
  const [loadFor, setLoadFor] = useState(token);
  if (token !== loadFor) {
    setLoadFor(token);
    setTaken(null);
    setReady(false);
  }

  useEffect(() => {
    const controller = new AbortController();
    readyRef.current = false;
    (async () => {
      try {
        const response = await apiRequest("/player/preferences", { token, timeoutMs: LOAD_TIMEOUT_MS, signal: controller.signal });
        if (!isSuccess(response)) return;
        const preferences = validPreferences(await readJson(response));
        if (!preferences || controller.signal.aborted) return;
        setTaken(preferences);
        setLanguage(preferences.language);
      } catch {
        // The local language choice stays; no picture.
      } finally {
        if (!controller.signal.aborted) {
          readyRef.current = true;
          setReady(true);
        }
      }
    })();
    return () => controller.abort();
  }, [token, setLanguage]);

  const avatarId = taken?.avatarId ?? "";
  const pictureOf = `${token}\n${avatarId}`;
  useEffect(() => {
    if (!avatarId) return;
    const controller = new AbortController();
    let held = "";
    fetchAvatar(token, avatarId, controller.signal).then((address) => {
      if (!address) return;
      if (controller.signal.aborted) {
        URL.revokeObjectURL(address);
        return;
      }
      held = address;
      setPicture({ of: pictureOf, address });
    });
    return () => {
      controller.abort();
      if (held) URL.revokeObjectURL(held);
      setPicture((current) => (current.of === pictureOf ? { of: "", address: "" } : current));
    };
  }, [token, avatarId, pictureOf]);
  const avatar = picture.of === pictureOf ? picture.address : "";

  const save = useCallback(
    async (body: () => Promise<Record<string, string>>) => {
      if (!readyRef.current || saveGuard.current) throw new Error("Preferences busy");
      saveGuard.current = true;
      setSaving(true);
      try {
        const response = await apiRequest("/player/preferences", {
          method: "PUT",
          token,
          body: await body(),
          timeoutMs: SAVE_TIMEOUT_MS,
        });
        if (!isSuccess(response)) throw new Error("Saving preferences failed");
        const preferences = validPreferences(await readJson(response));
        if (!preferences) throw new Error("Invalid language");
        // The language outlives the signed-in view: an answer read as the session ended is not applied.
        if (sessionSignal(token)?.aborted) return;
        setTaken(preferences);
        setLanguage(preferences.language);
      } finally {
        saveGuard.current = false;
        setSaving(false);
      }
    },
    [token, setLanguage],
  );

  const saveLanguage = useCallback((code: string) => save(async () => ({ language: code })), [save]);
  const saveAvatar = useCallback((file: File) => save(async () => ({ avatar: await toAvatarJpeg(file) })), [save]);

  return { avatar, ready, saving, saveLanguage, saveAvatar };
}
