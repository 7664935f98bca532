export { languages, isSupportedLanguage, type LanguageCode } from "./languages";
export { translations } from "./translations";
export { translate, translateLabel } from "./translate";
export { LanguageContext, LanguageProvider } from "./LanguageContext";
export { useTranslation } from "./useTranslation";
export { LanguageLabel } from "./LanguageLabel";
export { LanguagePicker } from "./LanguagePicker";
