// The shell's own decisions with the catalog, player data and runtime given by the test.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LanguageProvider } from "../i18n";
import { AccountContext, TokenContext, type Account } from "../auth/contexts";
import type { CatalogServer, CatalogState, PlayerDataState, RuntimeState } from "./features";
import { TestQueries } from "../api/queryTesting";
import { AppShell } from "./AppShell";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const given = vi.hoisted(() => ({
  catalog: { selected: null, admin: false, loading: false, played: () => undefined } as unknown as CatalogState,
  player: { data: null, error: "" } as PlayerDataState,
  runtime: { installing: false, sessionActive: false, busy: false, play: async () => true } as unknown as RuntimeState,
}));

vi.mock("./features", async (original) => {
  const actual = await original<typeof import("./features")>();
  return {
    ...actual,
    useCatalog: () => given.catalog,
    usePlayerData: () => given.player,
    useRuntime: () => given.runtime,
    PunishmentScreen: ({ onAppeal }: { onAppeal: (id: string) => void }) => (
      <button type="button" className="appeal" onClick={() => onAppeal("P-9")}>
        appeal
      </button>
    ),
  };
});

vi.mock("../cases/Tickets", () => ({
  default: ({ punishmentId, appeal }: { punishmentId?: string; appeal?: boolean }) => (
    <div className="tickets-probe" data-punishment={punishmentId} data-appeal={String(appeal)} />
  ),
}));

const own: CatalogServer = { slug: "poltaru", name: "Poltaru", kind: "modded", background: null, playable: true, status: { state: "online" } };
const other: CatalogServer = {
  slug: "ember/fall",
  name: "Emberfall",
  kind: "vanilla",
  host: "mc.ember.example",
  port: 25565,
  background: "https://img.example/ember.png",
  playable: true,
  maintenance: false,
  minecraftVersion: "1.21.11",
  releaseVersion: "4",
  status: { state: "online" },
};

// A catalog with nothing in it; tests set what they need on top.
const neutralCatalog: CatalogState = {
  servers: [],
  selected: null,
  select: () => undefined,
  favorites: [],
  favorite: () => undefined,
  recent: [],
  played: () => undefined,
  admin: false,
  loading: false,
  error: "",
  refresh: () => undefined,
  clockOffset: 0,
  pending: [],
  vote: () => undefined,
  voteError: "",
};

const nativeDefault = async (name: string, _args?: unknown): Promise<unknown> => (name === "plugin:fs|read_dir" ? [] : null);
const invoke = vi.fn(nativeDefault);
let root: Root | undefined;
let container: HTMLDivElement;
const account: Account = { username: "mira", email: "m@example.test", logout: async () => undefined, busy: false };

function render() {
  act(() =>
    root!.render(
      <TestQueries>
        <LanguageProvider>
          <TokenContext.Provider value={"a".repeat(64)}>
            <AccountContext.Provider value={account}>
              <AppShell />
            </AccountContext.Provider>
          </TokenContext.Provider>
        </LanguageProvider>
      </TestQueries>,
    ),
  );
}

async function flush() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

function click(element: Element | null) {
  expect(element).not.toBeNull();
  act(() => (element as HTMLElement).click());
}

const $ = (selector: string) => container.querySelector(selector);
const buttonNamed = (name: string) => Array.from(container.querySelectorAll("button")).find((b) => b.textContent === name) ?? null;

beforeEach(() => {
  invoke.mockImplementation(nativeDefault);
  window.__VESK__ = { invoke };
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  given.catalog = { ...neutralCatalog };
  given.player = { data: null, error: "" };
});

afterEach(() => {
  act(() => root?.unmount());
  container.remove();
  invoke.mockClear();
});

describe("application shell", () => {
  it("without a selection: the product heading, no community bar, the catalog's loading line", () => {
    given.catalog = { ...given.catalog, loading: true };
    render();
    expect($(".hero-content h1")?.textContent).toBe("WENDREL VESK");
    expect($("[role=status]")?.textContent).toBe("Loading…");
    expect($(".community-bar")).toBeNull();
    expect($(".application")?.getAttribute("style")).toBe("background-image: none;");
  });

  it("the own server brings the community bar and the packaged picture", () => {
    given.catalog = { ...given.catalog, selected: own };
    render();
    const names = Array.from(container.querySelectorAll(".community-bar .subnav"), (b) => b.textContent);
    expect(names).toEqual(["Tickets", "Reports", "Recruitment", "Server chat"]);
    expect($(".community-label")?.textContent).toBe("Community");
    expect($(".application")?.getAttribute("style")).toContain(`url("${new URL("backgrounds/background.png", document.baseURI).href}")`);
    expect($(".hero")?.className).toBe("hero wd-hero");
    expect($(".footer")?.textContent).toContain("Poltaru");
    expect(invoke.mock.calls.filter(([name]) => name === "runtime_selected_version")).toEqual([]);
  });

  it("another server: framed hero, its play button and the update hint from the installed version", async () => {
    invoke.mockImplementation(async (name: string) => (name === "runtime_selected_version" ? "3" : name === "plugin:fs|read_dir" ? [] : null));
    given.catalog = { ...given.catalog, selected: other };
    render();
    await flush();
    expect($(".community-bar")).toBeNull();
    expect($(".hero")?.className).toBe("hero wd-hero wd-hero-framed");
    expect($(".play-button")?.textContent).toBe("Play");
    expect(($(".play-button") as HTMLButtonElement).disabled).toBe(false);
    expect(container.textContent).toContain("mc.ember.example:25565");
    expect(container.textContent).toContain("Minecraft 1.21.11 · 4");
    expect(container.textContent).toContain("Update available");
    expect(invoke).toHaveBeenCalledWith("runtime_selected_version", { slug: "ember/fall" });
  });

  it("another server: nothing installed reads 'Ready to install'; offline or busy disables Play", async () => {
    given.catalog = { ...given.catalog, selected: { ...other, status: { state: "offline" } } };
    render();
    await flush();
    expect(container.textContent).toContain("Ready to install");
    expect(($(".play-button") as HTMLButtonElement).disabled).toBe(true);
    given.catalog = { ...given.catalog, selected: { ...other } };
    given.runtime = { ...given.runtime, busy: true, installing: true };
    render();
    expect($(".play-button")?.textContent).toBe("Installing…");
    expect(($(".play-button") as HTMLButtonElement).disabled).toBe(true);
    given.runtime = { ...given.runtime, busy: false, installing: false };
  });

  it("offers Platform Admin only to an administrator", () => {
    render();
    click($("button.account"));
    expect(buttonNamed("Platform Admin")).toBeNull();
    given.catalog = { ...given.catalog, admin: true };
    render();
    expect(Array.from(container.querySelectorAll(".dropdown button"), (b) => b.textContent)).toEqual([
      "Partner Portal",
      "Platform Admin",
      "My profile",
      "Settings",
      "Sign out",
    ]);
  });

  it("an appeal opens the tickets page as an appeal; coming back later opens it with the current punishment", async () => {
    given.catalog = { ...given.catalog, selected: own };
    given.player = { data: { rank: "PLAYER", ban: { punishmentId: "P-1" } }, error: "" };
    render();
    click($(".appeal"));
    await flush();
    await flush();
    expect($(".tickets-probe")?.getAttribute("data-punishment")).toBe("P-9");
    expect($(".tickets-probe")?.getAttribute("data-appeal")).toBe("true");
    click(buttonNamed("Reports"));
    click(buttonNamed("Tickets"));
    await flush();
    expect($(".tickets-probe")?.getAttribute("data-punishment")).toBe("P-1");
    expect($(".tickets-probe")?.getAttribute("data-appeal")).toBe("false");
  });

  it("partner pages show only the portal, and the menu closes on navigation", () => {
    render();
    click($("button.account"));
    click(buttonNamed("Partner Portal"));
    expect($(".header")).toBeNull();
    expect($("main.page.wd-partner")).not.toBeNull();
  });
});
