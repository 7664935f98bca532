// The portal under StrictMode: the first, abandoned mount's requests never reach the error line.
import { StrictMode, act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, expect, it, vi } from "vitest";
import { TokenContext } from "../auth/contexts";
import { LanguageProvider } from "../i18n";
import { PartnerModePortal } from "./PartnerModePortal";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterEach(() => vi.unstubAllGlobals());

it("shows the list and no error after the double mount", async () => {
  vi.stubGlobal(
    "fetch",
    vi.fn(
      (_url: string, init: RequestInit) =>
        new Promise<Response>((resolve, reject) => {
          init.signal?.addEventListener("abort", () => reject(init.signal?.reason));
          setTimeout(() => resolve(new Response(JSON.stringify({ servers: [{ slug: "s", name: "S", state: "draft" }], invitations: [] }))), 5);
        }),
    ),
  );
  const container = document.createElement("div");
  const root = createRoot(container);
  act(() =>
    root.render(
      <StrictMode>
        <LanguageProvider>
          <TokenContext.Provider value={"a".repeat(64)}>
            <PartnerModePortal back={() => undefined} startRegistration={false} />
          </TokenContext.Provider>
        </LanguageProvider>
      </StrictMode>,
    ),
  );
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 30));
  });
  expect(container.textContent).toContain("S · draft");
  expect(container.querySelector("[role=alert]")).toBeNull();
  act(() => root.unmount());
});
