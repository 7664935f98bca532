// The interface languages. Their order fixes the columns of the translation table: every language after
// the first has one column, in this order.
export const languages = [
  { code: "en-GB", flag: "🇬🇧", name: "English (UK)" },
  { code: "cs-CZ", flag: "🇨🇿", name: "Čeština" },
  { code: "sk-SK", flag: "🇸🇰", name: "Slovenčina" },
  { code: "ru-RU", flag: "🇷🇺", name: "Русский" },
  { code: "uk-UA", flag: "🇺🇦", name: "Українська" },
  { code: "ja-JP", flag: "🇯🇵", name: "日本語" },
] as const;

export type Language = (typeof languages)[number];
export type LanguageCode = Language["code"];

export const defaultLanguage: LanguageCode = "en-GB";

export function isSupportedLanguage(code: unknown): code is LanguageCode {
  return typeof code === "string" && languages.some((language) => language.code === code);
}

export function languageIndex(code: string): number {
  return languages.findIndex((language) => language.code === code);
}
