// The decisions of the news, tickets, reports and recruitment pages.
import { describe, expect, it } from "vitest";
import { translate } from "../i18n";
import type { Article } from "./newsApi";
import { ALL, cardDate, excerpt, filterArticles, kindLabel, latestArticle } from "./newsLogic";
import {
  caseStatusLabel,
  filterReports,
  filterTickets,
  putFirst,
  reportFileRefused,
  safeFileAddress,
  ticketFileTooLarge,
  toTicket,
  type Report,
  type Ticket,
} from "./cases";
import { choiceOptions, toRecruitment } from "./recruitment";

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

const ticket = (id: string, extra: Partial<Ticket> = {}): Ticket => ({ id, subject: "", player: "", status: "OPEN", messages: [], ...extra });
const report = (id: string, extra: Partial<Report> = {}): Report => ({
  id,
  target: "",
  category: "Cheating",
  status: "OPEN",
  created: "",
  description: "",
  ...extra,
});

describe("cases", () => {
  it.each([
    ["OPEN", "Open"],
    ["WAITING FOR SUPPORT", "Waiting for support"],
    ["DISMISSED", "Dismissed"],
    ["ESCALATED", "ESCALATED"],
    ["Griefing", "Griefing"],
    ["constructor", "constructor"],
  ])("status %s has the key %s", (code, key) => {
    expect(caseStatusLabel(code)).toBe(key);
  });

  it("ticket search covers id, subject and player; the status filter is exact", () => {
    const list = [
      ticket("T-1", { subject: "Lag", player: "Mira", status: "OPEN" }),
      ticket("T-2", { subject: "Crash", player: "Kestrel", status: "CLOSED" }),
    ];
    expect(filterTickets(list, "ALL", "kestrel").map((item) => item.id)).toEqual(["T-2"]);
    expect(filterTickets(list, "ALL", "t-1").map((item) => item.id)).toEqual(["T-1"]);
    expect(filterTickets(list, "CLOSED", "").map((item) => item.id)).toEqual(["T-2"]);
    expect(filterTickets(list, "OPEN", "crash")).toEqual([]);
  });

  it("report search matches the category code, not its translated label", () => {
    const list = [report("R-1", { target: "Griefer", category: "Harassment" })];
    expect(filterReports(list, "ALL", "harass")).toHaveLength(1);
    expect(filterReports(list, "ALL", translate("cs-CZ", "Harassment").toLowerCase())).toHaveLength(0);
  });

  it("an answered case goes to the top, replacing its entry", () => {
    const list = [ticket("a"), ticket("b"), ticket("c")];
    expect(putFirst(list, ticket("b", { subject: "new" })).map((item) => `${item.id}${item.subject}`)).toEqual(["bnew", "a", "c"]);
    expect(putFirst(list, ticket("d")).map((item) => item.id)).toEqual(["d", "a", "b", "c"]);
  });

  it.each([
    ["exactly 1 MiB on the ticket page", ticketFileTooLarge(1_048_576), false],
    ["one byte more on the ticket page", ticketFileTooLarge(1_048_577), true],
    ["exactly 1 MiB PNG on the report page", reportFileRefused(1_048_576, "image/png"), false],
    ["one byte more on the report page", reportFileRefused(1_048_577, "image/png"), true],
    ["WebP on the report page", reportFileRefused(10, "image/webp"), false],
    ["JPEG on the report page", reportFileRefused(10, "image/jpeg"), false],
    ["GIF on the report page", reportFileRefused(10, "image/gif"), true],
    ["no type on the report page", reportFileRefused(10, ""), true],
  ])("%s", (_name, refused, expected) => {
    expect(refused).toBe(expected);
  });

  it("keeps internal messages marked so the page can leave them out", () => {
    const parsed = toTicket({ id: "T", messages: [{ text: "a", internal: true }, { text: "b", internal: false }, { text: "c" }] });
    expect(parsed?.messages.map((message) => [message.text, message.internal])).toEqual([
      ["a", true],
      ["b", false],
      ["c", false],
    ]);
  });

  it.each([
    ["a data address", "data:image/png;base64,AAAA", true],
    ["an https address", "https://files.example/log.png", true],
    ["a script address", "javascript:alert(1)", false],
    ["nothing", undefined, false],
  ])("attachment link: %s", (_name, address, offered) => {
    expect(safeFileAddress(address) !== null).toBe(offered);
  });
});

describe("recruitment", () => {
  it("choice options are the trimmed, non-empty lines", () => {
    expect(choiceOptions("  Europe/Prague \n\n Europe/London\r\n   \nAsia/Tokyo  ")).toEqual(["Europe/Prague", "Europe/London", "Asia/Tokyo"]);
    expect(choiceOptions("")).toEqual([]);
  });

  it("reads both lists in order and tolerates missing ones", () => {
    expect(toRecruitment(null)).toEqual({ positions: [], applications: [] });
    const data = toRecruitment({
      positions: [{ id: "p1", title: "Helper", open: true, questions: [{ id: "q", label: "Age", kind: "number", required: true }] }, { title: "no id" }],
      applications: [{ id: "a1", title: "Helper", status: "Interview", answers: [{ label: "Age", value: "" }] }],
    });
    expect(data.positions.map((item) => item.id)).toEqual(["p1"]);
    expect(data.positions[0].questions[0]).toEqual({ id: "q", label: "Age", kind: "number", required: true, options: "" });
    expect(data.applications[0].answers).toEqual([{ label: "Age", value: "" }]);
    expect(data.applications[0].messages).toEqual([]);
  });
});
