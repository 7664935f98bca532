// @vitest-environment node
// Unchanged poll answers come back as the records already held, so nothing downstream redoes work.
import { describe, expect, it } from "vitest";
import { parseJson } from "./request";
import { field, parseAnswer, readAnswer, record, text } from "./schema";

const playerSchema = record({ name: field(text()), rank: field(text()) });

describe("unchanged answers", () => {
  it("give back the object read from the same text, and a changed text its own", () => {
    const first = parseJson('{"name":"Mira","rank":"VIP"}');
    expect(parseJson('{"name":"Mira","rank":"VIP"}')).toBe(first);
    const changed = parseJson('{"name":"Mira","rank":"ADMIN"}');
    expect(changed).toEqual({ name: "Mira", rank: "ADMIN" });
    expect(changed).not.toBe(first);
    expect(parseJson("7")).toBe(7);
    expect(() => parseJson("{")).toThrow(SyntaxError);
  });

  it("keep only the last few texts", () => {
    const first = parseJson('{"kept":1}');
    for (let i = 0; i < 40; i++) parseJson(`{"other":${i}}`);
    const again = parseJson('{"kept":1}');
    expect(again).toEqual({ kept: 1 });
    expect(again).not.toBe(first);
  });

  it("give back the record checked from the same answer, and check a new answer afresh", () => {
    const answer = parseJson('{"name":"Tobiáš","rank":"PLAYER","extra":true}');
    const record1 = parseAnswer(playerSchema, answer);
    expect(record1).toEqual({ name: "Tobiáš", rank: "PLAYER" });
    expect(parseAnswer(playerSchema, answer)).toBe(record1);
    expect(readAnswer(playerSchema, answer)).toBe(record1);
    expect(parseAnswer(playerSchema, { name: "Mira" })).toEqual({ name: "Mira", rank: undefined });
    // A failed answer fails every time it comes.
    const list = parseJson("[1,2]");
    expect(() => parseAnswer(playerSchema, list, "bad")).toThrow("bad");
    expect(() => parseAnswer(playerSchema, list, "bad")).toThrow("bad");
    expect(readAnswer(playerSchema, list)).toBeNull();
  });
});
