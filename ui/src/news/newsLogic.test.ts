// The decisions of the news page.
import { describe, expect, it } from "vitest";
import { translate } from "../i18n";
import type { Article } from "./newsApi";
import { ALL, cardDate, excerpt, filterArticles, kindLabel, latestArticle } from "./newsLogic";

const article = (id: string, extra: Partial<Article> = {}): Article => ({
  id,
  title: `Title ${id}`,
  body: "",
  kind: "News",
  status: "Published",
  featured: false,
  hasImage: false,
  ...extra,
});

describe("news", () => {
  it.each([
    ["159 characters stay whole", 159, false],
    ["exactly 160 characters stay whole", 160, false],
    ["161 characters are cut to 160 and marked", 161, true],
  ])("%s", (_name, length, cut) => {
    const body = "x".repeat(length);
    expect(excerpt(body)).toBe(cut ? `${"x".repeat(160)}…` : body);
  });

  it("the latest article has the greatest publication date; missing is oldest; a tie keeps the earlier", () => {
    const list = [
      article("none"),
      article("old", { publishedAt: "2026-01-01T00:00:00Z" }),
      article("new", { publishedAt: "2026-12-01T00:00:00Z" }),
      article("tie", { publishedAt: "2026-12-01T00:00:00.000Z" }),
      article("broken", { publishedAt: "not a date" }),
    ];
    expect(latestArticle(list)?.id).toBe("new");
    expect(latestArticle([article("a"), article("b", { publishedAt: "" })])?.id).toBe("a");
    expect(latestArticle([])).toBeNull();
  });

  it("filters by kind and by case-insensitive text in title and body, never the kind", () => {
    const list = [
      article("1", { title: "Winter EVENT", kind: "Announcement" }),
      article("2", { body: "an event tonight", kind: "News" }),
      article("3", { title: "Patch", kind: "Changelog" }),
      article("4", { title: "Other", kind: "Poll" }),
    ];
    expect(filterArticles(list, ALL, "event").map((item) => item.id)).toEqual(["1", "2"]);
    expect(filterArticles(list, "News", "EVENT").map((item) => item.id)).toEqual(["2"]);
    expect(filterArticles(list, ALL, "changelog")).toEqual([]);
    expect(filterArticles(list, "Poll", "").map((item) => item.id)).toEqual(["4"]);
    expect(filterArticles(list, ALL, "").map((item) => item.id)).toEqual(["1", "2", "3", "4"]);
  });

  it.each([
    ["a scheduled article with a date shows that date", { status: "Scheduled", date: "D", publishedAt: "P" }, "D"],
    ["a scheduled article without a date shows the publication", { status: "Scheduled", publishedAt: "P" }, "P"],
    ["a published article ignores its date", { status: "Published", date: "D", publishedAt: "P" }, "P"],
    ["no date at all", { status: "Published" }, undefined],
  ])("%s", (_name, fields, expected) => {
    expect(cardDate(article("x", fields))).toBe(expected);
  });

  it("known kinds are translated, others shown unchanged", () => {
    const t = (key: string) => translate("cs-CZ", key);
    expect(kindLabel("Changelog", t)).toBe(translate("cs-CZ", "Changelog"));
    expect(kindLabel("Changelog", t)).not.toBe("Changelog");
    expect(kindLabel("Devlog", t)).toBe("Devlog");
  });
});

