// A render failure stays inside its boundary: the card with "Try again" takes that part's place and the
// rest keeps working; "Try again" and a new reset key render the part afresh.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { LanguageProvider } from "../i18n";
import { languageStorageKey } from "../i18n/LanguageContext";
import { translate } from "../i18n/translate";
import { ErrorBoundary } from "./ErrorBoundary";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLDivElement;
let broken = true;

function Part({ value }: { value: unknown }) {
  if (broken) return <p>{value as string}</p>;
  return <p className="part">fine</p>;
}

function render(resetKey: string) {
  act(() =>
    root.render(
      <LanguageProvider>
        <header className="header">header</header>
        <ErrorBoundary resetKey={resetKey}>
          <Part value={{ an: "object" }} />
        </ErrorBoundary>
      </LanguageProvider>,
    ),
  );
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  window.__VESK__ = { invoke: async () => null };
  broken = true;
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  localStorage.clear();
  container.remove();
  vi.restoreAllMocks();
});

it("shows the card in the failed part's place; the header stays", () => {
  render("home");
  expect(container.querySelector(".header")?.textContent).toBe("header");
  expect(container.querySelector(".render-failure [role=alert], .render-failure")).not.toBeNull();
  expect(container.querySelector(".render-failure button")?.textContent).toBe("Try again");
});

it("Try again renders the part afresh", () => {
  render("home");
  broken = false;
  act(() => (container.querySelector(".render-failure button") as HTMLButtonElement).click());
  expect(container.querySelector(".render-failure")).toBeNull();
  expect(container.querySelector(".part")?.textContent).toBe("fine");
});

it("another reset key (another page) clears the failure", () => {
  render("home");
  broken = false;
  render("updates");
  expect(container.querySelector(".part")?.textContent).toBe("fine");
});

it("in Czech the card's own texts stay English; only Try again is looked up", () => {
  localStorage.setItem(languageStorageKey, "cs-CZ");
  render("home");
  const card = container.querySelector(".render-failure");
  expect([...(card?.querySelectorAll("h3, p, button") ?? [])].map((node) => node.textContent)).toEqual([
    "This part of Vesk could not be shown.",
    "The server sent something it could not show.",
    translate("cs-CZ", "Try again"),
  ]);
});
