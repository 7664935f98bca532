import { beforeEach, describe, expect, it } from "vitest";
import { pushRecent, resolveSelected, toggleFavorite } from "./lists";
import { rankServers } from "./ranking";
import { FAVORITES_KEY, parseSlugList, readSlugList, readText, writeSlugList } from "./storage";
import type { CatalogServer } from "./types";
import { clockOffset, formatCountdown, secondsUntilVote } from "./voteClock";
import { serverImage } from "./serverImage";
import { shownAnnouncements } from "./ServerAnnouncements";

const server = (slug: string, extra: Partial<CatalogServer> = {}): CatalogServer => ({ slug, name: slug, votes: 0, ...extra });

describe("selection", () => {
  const poltaru = server("poltaru");
  const ember = server("ember");
  it.each([
    ["the stored slug", [ember, poltaru], "ember", "ember"],
    ["a missing slug falls back to the own server", [ember, poltaru], "gone", "poltaru"],
    ["without the own server, the first one", [ember, server("z")], "gone", "ember"],
    ["an empty catalog, none", [], "ember", null],
  ])("%s", (_name, servers, slug, expected) => {
    expect(resolveSelected(servers as CatalogServer[], slug as string)?.slug ?? null).toBe(expected);
  });
});

describe("favourites and recent", () => {
  it("marking a, b, then a again leaves only b", () => {
    expect(toggleFavorite(toggleFavorite(toggleFavorite([], "a"), "b"), "a")).toEqual(["b"]);
  });
  it("playing 21 servers keeps the 20 newest, newest first; replaying moves to the front", () => {
    let recent: string[] = [];
    for (let index = 1; index <= 21; index += 1) recent = pushRecent(recent, `s${index}`);
    expect(recent).toHaveLength(20);
    expect(recent[0]).toBe("s21");
    expect(recent).not.toContain("s1");
    recent = pushRecent(recent, "s5");
    expect(recent[0]).toBe("s5");
    expect(recent.filter((slug) => slug === "s5")).toHaveLength(1);
  });
});

describe("stored lists", () => {
  beforeEach(() => window.localStorage.clear());
  it.each([
    ["missing", null, []],
    ["not JSON", "[oops", []],
    ["a JSON object", '{"a":1}', []],
    ["a string and a number", '["a",1]', ["a"]],
  ])("%s", (_name, raw, expected) => {
    expect(parseSlugList(raw)).toEqual(expected);
  });
  it("round-trips through local storage", () => {
    writeSlugList(FAVORITES_KEY, ["x", "y"]);
    expect(window.localStorage.getItem("wendrel:favorites")).toBe('["x","y"]');
    expect(readSlugList(FAVORITES_KEY)).toEqual(["x", "y"]);
    expect(readText("wendrel:selected")).toBe("");
  });
});

describe("rankServers", () => {
  const alpha = server("alpha", { name: "Alpha", votes: 5 });
  const beta = server("beta", { name: "beta", votes: 5 });
  const top = server("top", { name: "Zed", votes: 9, kind: "modded" });
  const twinA = server("b-twin", { name: "Twin", votes: 1 });
  const twinB = server("a-twin", { name: "twin", votes: 1 });
  it("sorts by votes, then lower-cased name, then slug", () => {
    expect(rankServers([twinA, beta, alpha, top, twinB], "", "all", "all", [], []).map((s) => s.slug)).toEqual([
      "top",
      "alpha",
      "beta",
      "a-twin",
      "b-twin",
    ]);
  });
  it("matches every word in any field and case, including host:port", () => {
    const castle = server("castle", { name: "Castle Realm", keywords: ["PvP"], host: "mc.castle.example", port: 25570 });
    expect(rankServers([castle, alpha], "  castle    PVP ", "all", "all", [], []).map((s) => s.slug)).toEqual(["castle"]);
    expect(rankServers([castle, alpha], "mc.castle.example:25570", "all", "all", [], [])).toEqual([castle]);
    expect(rankServers([castle, alpha], "castle pve", "all", "all", [], [])).toEqual([]);
  });
  it("filters by type and group", () => {
    expect(rankServers([alpha, top], "", "modded", "all", [], [])).toEqual([top]);
    expect(rankServers([alpha, top], "", "all", "favorites", [], [])).toEqual([]);
    expect(rankServers([alpha, top], "", "all", "recent", [], ["alpha"])).toEqual([alpha]);
  });
});

describe("vote countdown", () => {
  const clock = Date.parse("2026-12-26T10:00:00Z");
  it("90,500 ms ahead gives 91 s, shown 00:01:31", () => {
    const seconds = secondsUntilVote(server("a", { nextVoteAt: new Date(clock + 90_500).toISOString() }), clock);
    expect(seconds).toBe(91);
    expect(formatCountdown(seconds)).toBe("00:01:31");
  });
  it.each([
    ["no cool-down", undefined],
    ["null", null],
    ["in the past", "2026-12-26T09:00:00Z"],
    ["not a date", "soon"],
  ])("%s gives 0", (_name, nextVoteAt) => {
    expect(secondsUntilVote(server("a", { nextVoteAt: nextVoteAt as string | null | undefined }), clock)).toBe(0);
  });
  it("an unreadable server time makes the countdown 0", () => {
    const offset = clockOffset("garbage", clock);
    expect(secondsUntilVote(server("a", { nextVoteAt: "2030-01-01T00:00:00Z" }), clock + offset)).toBe(0);
  });
  it("hours are not capped at two digits", () => {
    expect(formatCountdown(360_000)).toBe("100:00:00");
  });
});

describe("serverImage", () => {
  it("uses the server's own picture, the packaged one only for the own server", () => {
    expect(serverImage(server("x", { artwork: "https://a/b.png" }), "artwork")).toBe("https://a/b.png");
    expect(serverImage(server("x", { background: "" }))).toBeNull();
    expect(serverImage(server("poltaru"))).toBe(new URL("backgrounds/background.png", document.baseURI).href);
  });
});

describe("announcements shown", () => {
  const list = (count: number) => Array.from({ length: count }, (_, index) => ({ id: index, title: `t${index}` }));
  it("compact shows only the first; the full list at most 50", () => {
    expect(shownAnnouncements(list(3), true).map((item) => item.id)).toEqual([0]);
    expect(shownAnnouncements(list(60), false)).toHaveLength(50);
  });
});
