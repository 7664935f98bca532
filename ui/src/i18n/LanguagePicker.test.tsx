import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { LanguageLabel } from "./LanguageLabel";
import { LanguagePicker } from "./LanguagePicker";
import type { LanguageCode } from "./languages";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | undefined;

function render(element: React.ReactElement) {
  const container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  act(() => root!.render(element));
  return container;
}

function renderPicker(value: LanguageCode = "cs-CZ", disabled = false) {
  const onChange = vi.fn();
  const container = render(
    <>
      <LanguagePicker value={value} disabled={disabled} onChange={onChange} />
      <button type="button" id="outside">
        outside
      </button>
    </>,
  );
  const details = container.querySelector("details")!;
  const summary = details.querySelector("summary")!;
  const buttons = () => [...details.querySelectorAll<HTMLButtonElement>(".language-menu button")];
  const click = (element: HTMLElement) => act(() => element.click());
  return { container, details, summary, buttons, click, onChange };
}

afterEach(() => {
  act(() => root?.unmount());
  root = undefined;
  document.body.replaceChildren();
});

describe("LanguageLabel", () => {
  it("shows the flag hidden from assistive technology and the name", () => {
    const container = render(<LanguageLabel code="uk-UA" />);
    const option = container.querySelector("span.language-option")!;
    expect(option.getAttribute("lang")).toBe("uk-UA");
    expect(option.querySelector(".language-flag")?.getAttribute("aria-hidden")).toBe("true");
    expect(option.textContent).toBe("🇺🇦 Українська");
  });

  it("shows English for a code outside the list", () => {
    const container = render(<LanguageLabel code="de-DE" />);
    expect(container.textContent).toBe("🇬🇧 English (UK)");
    expect(container.querySelector(".language-option")?.getAttribute("lang")).toBe("en-GB");
  });
});

describe("LanguagePicker", () => {
  it("renders the panel, heading, row and labelled summary", () => {
    const { container, details, summary } = renderPicker();
    const panel = container.querySelector("section")!;
    expect(panel.className).toBe("panel settings-panel language-panel");
    expect(panel.querySelector("h3")?.textContent).toBe("Language");
    expect(panel.querySelector(".data-row")?.textContent).toContain("Interface language");
    expect(details.className).toBe("language-picker");
    expect(summary.getAttribute("aria-label")).toBe("Choose language");
    expect(summary.querySelector(".language-option")?.textContent).toBe("🇨🇿 Čeština");
    expect(summary.querySelector("svg")?.getAttribute("width")).toBe("16");
    expect(details.open).toBe(false);
  });

  it("lists the six languages with the current one pressed and checked", () => {
    const { summary, buttons, click, details } = renderPicker("ru-RU");
    click(summary);
    expect(details.open).toBe(true);
    expect(buttons().map((button) => button.querySelector(".language-option")?.getAttribute("lang"))).toEqual([
      "en-GB", "cs-CZ", "sk-SK", "ru-RU", "uk-UA", "ja-JP",
    ]);
    expect(buttons().map((button) => button.getAttribute("aria-pressed"))).toEqual([
      "false", "false", "false", "true", "false", "false",
    ]);
    expect(buttons().map((button) => button.querySelectorAll("svg").length)).toEqual([0, 0, 0, 1, 0, 0]);
    expect(buttons()[3].querySelector("svg")?.getAttribute("width")).toBe("16");
  });

  it("choosing another language closes, focuses the summary and reports it", () => {
    const { summary, buttons, click, details, onChange } = renderPicker("cs-CZ");
    click(summary);
    click(buttons()[5]);
    expect(details.open).toBe(false);
    expect(document.activeElement).toBe(summary);
    expect(onChange).toHaveBeenCalledExactlyOnceWith("ja-JP");
  });

  it("choosing the current language only closes", () => {
    const { summary, buttons, click, details, onChange } = renderPicker("cs-CZ");
    click(summary);
    click(buttons()[1]);
    expect(details.open).toBe(false);
    expect(document.activeElement).toBe(summary);
    expect(onChange).not.toHaveBeenCalled();
  });

  it("pressing a pointer on a language does not move the focus", () => {
    const { summary, buttons, click } = renderPicker();
    click(summary);
    const press = new MouseEvent("mousedown", { bubbles: true, cancelable: true });
    act(() => {
      buttons()[2].dispatchEvent(press);
    });
    expect(press.defaultPrevented).toBe(true);
  });

  it("Escape closes and focuses the summary", () => {
    const { summary, buttons, click, details } = renderPicker();
    click(summary);
    act(() => buttons()[0].focus());
    act(() => {
      buttons()[0].dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
    });
    expect(details.open).toBe(false);
    expect(document.activeElement).toBe(summary);
  });

  it("focus moving outside closes; focus moving inside keeps it open", () => {
    const { container, summary, buttons, click, details } = renderPicker();
    click(summary);
    act(() => summary.focus());
    act(() => buttons()[4].focus());
    expect(details.open).toBe(true);
    act(() => container.querySelector<HTMLButtonElement>("#outside")!.focus());
    expect(details.open).toBe(false);
  });

  it("cannot be opened while disabled", () => {
    const { summary, click, details, onChange } = renderPicker("cs-CZ", true);
    expect(summary.getAttribute("aria-disabled")).toBe("true");
    click(summary);
    expect(details.open).toBe(false);
    expect(onChange).not.toHaveBeenCalled();
  });

  it("closes when it becomes disabled", () => {
    const onChange = vi.fn();
    const container = render(<LanguagePicker value="en-GB" disabled={false} onChange={onChange} />);
    const details = container.querySelector("details")!;
    act(() => details.querySelector("summary")!.click());
    expect(details.open).toBe(true);
    act(() => root!.render(<LanguagePicker value="en-GB" disabled onChange={onChange} />));
    expect(details.open).toBe(false);
  });
});
