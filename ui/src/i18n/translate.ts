import { languageIndex } from "./languages";
import { translations } from "./translations";

// Own-property lookup only, so texts such as "constructor" never hit the object prototype.
function entryFor(key: string) {
  return Object.prototype.hasOwnProperty.call(translations, key) ? translations[key] : undefined;
}

// English (the first language) and unknown codes show the key itself; a missing entry or text falls back
// to the key, so a text outside the table reads in English in every language.
export function translate(language: string, key: string): string {
  const position = languageIndex(language) - 1;
  if (position < 0) return key;
  const text = entryFor(key)?.[position];
  return text ? text : key;
}

// A component that carries its own Czech wording: the table wins whenever it knows the English text;
// otherwise only Czech gets the given Czech text and every other language the English one.
export function translateLabel(language: string, english: string, czech: string): string {
  if (entryFor(english) !== undefined) return translate(language, english);
  return language === "cs-CZ" ? czech : english;
}
