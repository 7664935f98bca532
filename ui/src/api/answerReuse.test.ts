// @vitest-environment node
// Unchanged poll answers come back as the records already held, so nothing downstream redoes work.
import { describe, expect, it } from "vitest";
import { shareCatalog, OFFSET_TOLERANCE_MS, type CatalogData } from "../catalog/useCatalog";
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

describe("catalog data across refreshes", () => {
  const servers = [{ slug: "cindral", name: "Cindral" }] as CatalogData["servers"];
  const held: CatalogData = { servers, admin: false, offset: 1_000 };

  it.each([
    ["the same catalog and a jittered offset keep the held data", 1_000 + OFFSET_TOLERANCE_MS - 1, "Cindral", true, 1_000],
    ["a moved clock takes the new offset", 1_000 + OFFSET_TOLERANCE_MS, "Cindral", false, 1_000 + OFFSET_TOLERANCE_MS],
    ["a changed server is taken, with the held offset", 990, "Cindral II", false, 1_000],
  ])("%s", (_, offset, name, same, shownOffset) => {
    const next: CatalogData = { servers: [{ slug: "cindral", name }] as CatalogData["servers"], admin: false, offset };
    const shared = shareCatalog(held, next);
    expect(shared === held).toBe(same);
    expect(shared.offset).toBe(shownOffset);
    expect(shared.servers[0].name).toBe(name);
  });

  it("take the first answer as it is", () => {
    const first: CatalogData = { servers, admin: true, offset: -5 };
    expect(shareCatalog(undefined, first)).toEqual(first);
  });
});
