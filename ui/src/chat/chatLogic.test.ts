import { describe, expect, it } from "vitest";
import type { ChatMessage } from "./chatApi";
import {
  avatarIds,
  avatarLetter,
  badgeText,
  canSend,
  chatFormats,
  chatRows,
  heartFailureText,
  heartView,
  isAtBottom,
  sendFailureText,
} from "./chatLogic";

const message = (id: string, extra: Partial<ChatMessage> = {}): ChatMessage => ({
  id,
  time: "2026-12-20T09:15:00Z",
  author: "Mira",
  text: "hi",
  own: false,
  ...extra,
});

describe("chat badge", () => {
  it.each([
    ["100 is capped", 100, false, "99+"],
    ["99 is shown", 99, false, "99"],
    ["1 is shown", 1, false, "1"],
    ["0 shows nothing", 0, false, null],
    ["a negative count shows nothing", -3, false, null],
    ["nothing while the chat is open", 250, true, null],
  ])("%s", (_name, count, active, expected) => {
    expect(badgeText(count, active)).toBe(expected);
  });
});

describe("sending rules", () => {
  it.each([
    ["spaces only", "   \n ", false, false, true, false],
    ["a send in flight", "hello", true, false, true, false],
    ["reply target with interactions off", "hello", false, true, false, false],
    ["reply target with interactions on", "hello", false, true, true, true],
    ["plain text", " hello ", false, false, false, true],
  ])("%s", (_name, text, sending, replying, interactions, expected) => {
    expect(canSend(text, sending, replying, interactions)).toBe(expected);
  });

  it.each([
    ["403 is a mute", 403, false, "Chat is muted for this account."],
    ["403 while replying is a mute too", 403, true, "Chat is muted for this account."],
    ["404 while replying", 404, true, "Original message unavailable"],
    ["404 without a reply", 404, false, "Message could not be sent."],
    ["401 is an ordinary failure", 401, false, "Message could not be sent."],
    ["500", 500, true, "Message could not be sent."],
  ])("send answered %s", (_name, status, replying, expected) => {
    expect(sendFailureText(status, replying)).toBe(expected);
  });

  it("heart failures", () => {
    expect(heartFailureText(403)).toBe("Chat is muted for this account.");
    expect(heartFailureText(500)).toBe("Reaction could not be saved.");
  });
});

describe("heart display", () => {
  it.each([
    ["no pending, not hearted", { hearts: 3, hearted: false }, undefined, { pressed: false, count: 3 }],
    ["no pending, hearted", { hearts: 3, hearted: true }, undefined, { pressed: true, count: 3 }],
    ["pending on moves the count up at once", { hearts: 3, hearted: false }, true, { pressed: true, count: 4 }],
    ["pending off moves the count down at once", { hearts: 3, hearted: true }, false, { pressed: false, count: 2 }],
    ["absent count is 0", {}, true, { pressed: true, count: 1 }],
  ])("%s", (_name, fields, pending, expected) => {
    expect(heartView(message("m", fields), pending)).toEqual(expected);
  });
});

describe("feed", () => {
  it("counts under 48 px from the bottom as the bottom", () => {
    expect(isAtBottom(1000, 553, 400)).toBe(true);
    expect(isAtBottom(1000, 552, 400)).toBe(false);
  });

  it("puts a separator before the first message and at each change of the local long date", () => {
    const { long } = chatFormats("en-GB");
    const rows = chatRows(
      [
        message("a", { time: "2026-12-20T09:15:00Z" }),
        message("b", { time: "2026-12-20T11:00:00Z" }),
        message("c", { time: "2026-12-21T08:00:00Z" }),
        message("d", { time: "not a date" }),
      ],
      long,
    );
    expect(rows.map((row) => row.day)).toEqual([long("2026-12-20T09:15:00Z"), null, long("2026-12-21T08:00:00Z"), "—"]);
  });

  it("shows a time that does not parse as a dash", () => {
    expect(chatFormats("cs-CZ").short("yesterday")).toBe("—");
  });
});

describe("avatars", () => {
  it.each([
    ["a Latin name", "mira", "en-GB", "M"],
    ["a character outside the Basic Multilingual Plane", "𝒜lice", "en-GB", "𝒜"],
    ["an emoji", "😀 fan", "en-GB", "😀"],
    ["Turkish dotted i by language rules", "ilker", "tr-TR", "İ"],
    ["an empty name", "", "en-GB", ""],
  ])("%s", (_name, author, language, expected) => {
    expect(avatarLetter(author, language)).toBe(expected);
  });

  it("keys loading by the distinct, non-empty ids, sorted", () => {
    const messages = [message("1", { avatarId: "b" }), message("2", { avatarId: "" }), message("3", { avatarId: "a" }), message("4", { avatarId: "b" })];
    expect(avatarIds(messages)).toEqual(["a", "b"]);
  });
});
