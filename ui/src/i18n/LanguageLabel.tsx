import { languages } from "./languages";

// A language shown with its flag; the flag is decoration and stays hidden from assistive technology.
export function LanguageLabel({ code }: { code: string }) {
  const language = languages.find((entry) => entry.code === code) ?? languages[0];
  return (
    <span className="language-option" lang={language.code}>
      <span className="language-flag" aria-hidden="true">
        {language.flag}
      </span>{" "}
      {language.name}
    </span>
  );
}
