import { createContext, useCallback, useLayoutEffect, useMemo, useState, type ReactNode } from "react";
import { defaultLanguage, isSupportedLanguage, type LanguageCode } from "./languages";

export const languageStorageKey = "poltaru-vesk.language";

export interface LanguageContextValue {
  language: LanguageCode;
  setLanguage: (code: LanguageCode) => void;
}

export const LanguageContext = createContext<LanguageContextValue>({
  language: defaultLanguage,
  setLanguage: () => {},
});

// Storage may be missing or refuse access (private mode, blocked site data): then the page starts in
// English and changes last only as long as the page.
function readStoredLanguage(): LanguageCode {
  try {
    const stored = window.localStorage.getItem(languageStorageKey);
    return isSupportedLanguage(stored) ? stored : defaultLanguage;
  } catch {
    return defaultLanguage;
  }
}

function storeLanguage(code: LanguageCode): void {
  try {
    window.localStorage.setItem(languageStorageKey, code);
  } catch {
    // Not kept across restarts; the current page still uses the new language.
  }
}

export function LanguageProvider({ children }: { children?: ReactNode }) {
  const [language, setCurrent] = useState<LanguageCode>(readStoredLanguage);

  // Layout effect so the document language is right before the first paint.
  useLayoutEffect(() => {
    document.documentElement.lang = language;
  }, [language]);

  const setLanguage = useCallback((code: LanguageCode) => {
    setCurrent(code);
    storeLanguage(code);
  }, []);

  const value = useMemo(() => ({ language, setLanguage }), [language, setLanguage]);
  return <LanguageContext.Provider value={value}>{children}</LanguageContext.Provider>;
}
