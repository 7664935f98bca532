import { describe, expect, it } from "vitest";
import { translations } from "./translations";

// Every interface source file's text, tests excluded, gathered by the bundler at test time.
const sources = import.meta.glob<string>(["../**/*.{ts,tsx}", "!../**/*.test.{ts,tsx}"], {
  query: "?raw",
  import: "default",
  eager: true,
});

// Literal arguments of `t(...)`: plain quotes, and backquotes without substitutions.
const literalCall = /(?<![\w$.])t\(\s*(?:"((?:[^"\\\n]|\\.)*)"|'((?:[^'\\\n]|\\.)*)'|`((?:[^`\\$]|\\.)*)`)\s*\)/g;

function unescape(text: string): string {
  return text.replace(/\\(.)/g, "$1");
}

describe("t() literals in the interface", () => {
  it("are all keys of the translation table", () => {
    const unknown: string[] = [];
    let found = 0;
    for (const [file, source] of Object.entries(sources)) {
      for (const match of source.matchAll(literalCall)) {
        found += 1;
        const key = unescape(match[1] ?? match[2] ?? match[3] ?? "");
        if (!Object.prototype.hasOwnProperty.call(translations, key)) unknown.push(`${file}: ${JSON.stringify(key)}`);
      }
    }
    expect(Object.keys(sources)).toContain("./LanguagePicker.tsx");
    expect(found).toBeGreaterThan(0);
    expect(unknown).toEqual([]);
  });
});
