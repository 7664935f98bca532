import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, expect, it } from "vitest";
import { LanguageProvider } from "../i18n";
import { InstallProgressView } from "./InstallProgressView";
import type { ProgressSample, Runtime } from "./types";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLDivElement;

beforeEach(() => {
  container = document.createElement("div");
  root = createRoot(container);
});
afterEach(() => act(() => root.unmount()));

function show(progress: ProgressSample | null, error = "") {
  const runtime = { installing: true, progress, error } as Runtime;
  act(() =>
    root.render(
      <LanguageProvider>
        <InstallProgressView runtime={runtime} />
      </LanguageProvider>,
    ),
  );
  const bar = container.querySelector("progress")!;
  const phase = container.querySelector(".install-progress > div")?.textContent ?? "";
  return { phase, text: container.textContent ?? "", max: bar.max, value: bar.value, alert: container.querySelector("[role=alert]")?.textContent ?? null };
}

it("without a total hides the counts and the remaining files, and the bar shows 0 of 1", () => {
  const shown = show({ phase: "Java · downloading", current: 0, total: 0, downloadedBytes: 0, fileName: "", remainingBytes: null, speed: 0 });
  expect(shown.phase).toBe("Java · downloading");
  expect(shown.text).not.toContain("Files remaining");
  expect([shown.max, shown.value]).toEqual([1, 0]);
});

it("with a total shows the counts, the remaining files and the file name", () => {
  const shown = show({ phase: "Assets", current: 12, total: 10, downloadedBytes: 1_048_576, fileName: "a/b.png", remainingBytes: 0, speed: 1_048_576 });
  expect(shown.phase).toBe("Assets 12/10");
  expect(shown.text).toContain("0 Files remaining");
  expect(shown.text).toContain("a/b.png");
  expect(shown.text).toContain("1.0 MiB · 1.0 MiB/s  · 0.0 MiB · 0 s");
  // More done than counted: no negative remainder; the bar itself stops at its maximum.
  expect([shown.max, shown.value]).toEqual([10, 10]);
});

it("before the first answer reads Preparing…, and shows an error as an alert", () => {
  const shown = show(null, "Instalace již probíhá");
  expect(shown.text).toContain("Preparing…");
  expect(shown.alert).toBe("Instalace již probíhá");
});
