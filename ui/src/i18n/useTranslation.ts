import { useContext, useMemo } from "react";
import { LanguageContext } from "./LanguageContext";
import { translate, translateLabel } from "./translate";

// `t` and `label` are bound to the language of the render that obtained them.
export function useTranslation() {
  const { language, setLanguage } = useContext(LanguageContext);
  return useMemo(
    () => ({
      language,
      setLanguage,
      t: (key: string) => translate(language, key),
      label: (english: string, czech: string) => translateLabel(language, english, czech),
    }),
    [language, setLanguage],
  );
}
