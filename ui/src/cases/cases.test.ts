// The decisions of the tickets and reports pages.
import { describe, expect, it } from "vitest";
import { translate } from "../i18n";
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

