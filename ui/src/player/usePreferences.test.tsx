// Preferences: which answers are taken, the one-save-at-a-time rule and the avatar picture.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TokenContext } from "../auth/contexts";
import { LanguageProvider, useTranslation } from "../i18n";
import { fetchAvatar } from "../shared/avatar";
import { usePreferences, type PreferencesState } from "./usePreferences";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLDivElement;
let preferences!: PreferencesState;
let language = "";
let answers: Record<string, () => Response | Promise<Response>>;
const requested: string[] = [];

function Probe() {
  preferences = usePreferences();
  language = useTranslation().language;
  return null;
}

async function flush() {
  for (let i = 0; i < 8; i += 1) {
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
  }
}

async function mount() {
  await act(async () =>
    root.render(
      <LanguageProvider>
        <TokenContext.Provider value={"f".repeat(64)}>
          <Probe />
        </TokenContext.Provider>
      </LanguageProvider>,
    ),
  );
  await flush();
}

const jpeg = () => new Response(new Uint8Array([0xff, 0xd8, 0xff, 0xd9]), { status: 200, headers: { "Content-Type": "image/jpeg" } });

beforeEach(() => {
  window.localStorage.clear();
  requested.length = 0;
  answers = {};
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init?: RequestInit) => {
      const key = `${init?.method ?? "GET"} ${new URL(url).pathname.replace(/^\/api\/v1/, "")}`;
      requested.push(key);
      const answer = answers[key];
      return answer ? answer() : new Response("{}", { status: 404 });
    }),
  );
  let next = 0;
  URL.createObjectURL = vi.fn(() => `blob:picture-${(next += 1)}`);
  URL.revokeObjectURL = vi.fn();
  container = document.createElement("div");
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  vi.unstubAllGlobals();
});

describe("usePreferences", () => {
  it("takes a stored language and shows the stored picture", async () => {
    answers["GET /player/preferences"] = () => new Response(JSON.stringify({ language: "ja-JP", avatarId: "av/1" }), { status: 200 });
    answers["GET /communication/avatar/av%2F1"] = jpeg;
    await mount();
    expect(preferences.ready).toBe(true);
    expect(language).toBe("ja-JP");
    expect(preferences.avatar).toBe("blob:picture-1");
    act(() => root.unmount());
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:picture-1");
    root = createRoot(container);
  });

  it("ignores an answer whose language is not one of the six, its picture included", async () => {
    answers["GET /player/preferences"] = () => new Response(JSON.stringify({ language: "de-DE", avatarId: "av-1" }), { status: 200 });
    await mount();
    expect(preferences.ready).toBe(true);
    expect(language).toBe("en-GB");
    expect(requested.filter((key) => key.includes("/communication/avatar/"))).toEqual([]);
  });

  it("a load failure is silent and still makes the preferences ready", async () => {
    answers["GET /player/preferences"] = () => new Response("oops", { status: 500 });
    await mount();
    expect(preferences.ready).toBe(true);
    expect(preferences.avatar).toBe("");
  });

  it("rejects a second save while one runs, and sets the language only from the stored answer", async () => {
    answers["GET /player/preferences"] = () => new Response(JSON.stringify({ language: "en-GB" }), { status: 200 });
    let release!: () => void;
    answers["PUT /player/preferences"] = () =>
      new Promise<Response>((resolve) => {
        release = () => resolve(new Response(JSON.stringify({ language: "cs-CZ" }), { status: 200 }));
      });
    await mount();
    let first: Promise<void> | undefined;
    await act(async () => {
      first = preferences.saveLanguage("cs-CZ");
    });
    expect(preferences.saving).toBe(true);
    await expect(preferences.saveLanguage("sk-SK")).rejects.toThrow("Preferences busy");
    expect(language).toBe("en-GB");
    release();
    await act(async () => {
      await first;
    });
    expect(language).toBe("cs-CZ");
    expect(preferences.saving).toBe(false);
  });

  it.each([
    ["a refused save", () => new Response("{}", { status: 500 }), "Saving preferences failed"],
    ["an unknown language stored", () => new Response(JSON.stringify({ language: "xx" }), { status: 200 }), "Invalid language"],
  ])("%s rejects with its text", async (_name, answer, message) => {
    answers["GET /player/preferences"] = () => new Response(JSON.stringify({ language: "en-GB" }), { status: 200 });
    answers["PUT /player/preferences"] = answer;
    await mount();
    await expect(preferences.saveLanguage("cs-CZ")).rejects.toThrow(message);
    expect(language).toBe("en-GB");
  });
});

describe("fetchAvatar", () => {
  it.each([
    ["image/png", "image/png", null],
    ["a parameter after image/jpeg", "image/jpeg; charset=binary", null],
    ["exactly image/jpeg", "image/jpeg", "blob:picture-1"],
  ])("%s", async (_name, type, expected) => {
    answers["GET /communication/avatar/a1"] = () => new Response(new Uint8Array([1, 2]), { status: 200, headers: { "Content-Type": type } });
    expect(await fetchAvatar("t", "a1")).toBe(expected);
  });

  it("a failure status gives no picture", async () => {
    answers["GET /communication/avatar/a1"] = () => new Response("", { status: 404, headers: { "Content-Type": "image/jpeg" } });
    expect(await fetchAvatar("t", "a1")).toBeNull();
  });
});
