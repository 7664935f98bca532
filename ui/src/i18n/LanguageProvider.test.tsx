import { act, useContext } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LanguageContext, LanguageProvider } from "./LanguageContext";
import { useTranslation } from "./useTranslation";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const storageKey = "poltaru-vesk.language";
let seen: ReturnType<typeof useTranslation> | undefined;
let root: Root | undefined;

function Probe() {
  seen = useTranslation();
  return <span>{seen.t("Overview")}</span>;
}

function mount(children = <Probe />) {
  const container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  act(() => root!.render(<LanguageProvider>{children}</LanguageProvider>));
  return container;
}

beforeEach(() => {
  window.localStorage.clear();
  document.documentElement.lang = "en";
});

afterEach(() => {
  act(() => root?.unmount());
  root = undefined;
  seen = undefined;
  vi.restoreAllMocks();
  document.body.replaceChildren();
});

describe("LanguageProvider start language", () => {
  const cases: [name: string, stored: string | null, expected: string][] = [
    ["nothing stored", null, "en-GB"],
    ["a supported code", "sk-SK", "sk-SK"],
    ["another value", "de-DE", "en-GB"],
    ["a code in the wrong case", "cs-cz", "en-GB"],
  ];
  it.each(cases)("%s", (_name, stored, expected) => {
    if (stored !== null) window.localStorage.setItem(storageKey, stored);
    mount();
    expect(seen?.language).toBe(expected);
    expect(document.documentElement.lang).toBe(expected);
  });

  it("falls back to English when storage throws", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    const container = mount();
    expect(seen?.language).toBe("en-GB");
    expect(container.textContent).toBe("Overview");
  });
});

describe("setLanguage", () => {
  it("switches the texts, writes storage and sets the document language", () => {
    const container = mount();
    act(() => seen!.setLanguage("cs-CZ"));
    expect(container.textContent).toBe("Přehled");
    expect(window.localStorage.getItem(storageKey)).toBe("cs-CZ");
    expect(document.documentElement.lang).toBe("cs-CZ");
  });

  it("keeps the new language when storage cannot be written", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    const container = mount();
    act(() => seen!.setLanguage("ja-JP"));
    expect(container.textContent).toBe("概要");
    expect(document.documentElement.lang).toBe("ja-JP");
  });

  it("binds t and label to the render's language", () => {
    mount();
    const english = seen!;
    act(() => seen!.setLanguage("cs-CZ"));
    expect(english.t("Overview")).toBe("Overview");
    expect(seen!.t("Overview")).toBe("Přehled");
    expect(seen!.label("Checking files…", "Ověřuji soubory…")).toBe("Ověřuji soubory…");
  });
});

describe("LanguageContext outside a provider", () => {
  it("is English with a setLanguage that does nothing", () => {
    let value: { language: string; setLanguage: (code: "cs-CZ") => void } | undefined;
    function Outside() {
      value = useContext(LanguageContext);
      return null;
    }
    const container = document.createElement("div");
    root = createRoot(container);
    act(() => root!.render(<Outside />));
    expect(value?.language).toBe("en-GB");
    expect(() => value?.setLanguage("cs-CZ")).not.toThrow();
  });
});
