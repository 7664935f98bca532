// The answer-shape rules every reader relies on.
import { describe, expect, it } from "vitest";
import { AnswerShapeError, field, fieldOr, id, isPictureUrl, listOf, looseRecord, nullableField, parseAnswer, readAnswer, record, text, v } from "./schema";

const entry = record({ id: id(), name: field(text()), count: fieldOr(v.number(), 0), note: nullableField(text()) });
const answer = record({ items: listOf(entry) });

describe("answer shapes", () => {
  it.each([
    ["a right record", { id: "a", name: "A", count: 2, note: null }, { id: "a", name: "A", count: 2, note: null }],
    ["a numeric id reads as text", { id: 7 }, { id: "7", count: 0 }],
    ["wrong-typed fields count as missing", { id: "a", name: { x: 1 }, count: "2", note: 5 }, { id: "a", name: undefined, count: 0, note: undefined }],
    ["unknown keys are dropped", { id: "a", script: "<script>" }, { id: "a", count: 0 }],
  ])("%s", (_name, input, expected) => {
    expect(readAnswer(entry, input)).toEqual(expected);
  });

  it.each([
    ["null", null],
    ["a number", 7],
    ["an id of the wrong type", { id: { x: 1 } }],
    ["a list in a record's place", [{ id: "a" }]],
  ])("an entry that is %s is no record", (_name, input) => {
    expect(readAnswer(entry, input)).toBeNull();
  });

  // Records whose every field may be missing: only the record check itself can refuse a list here, and a
  // list's own keys (its indexes, its length) would otherwise be read as fields.
  const optionalOnly = record({ name: field(text()), length: field(v.number()), 0: field(text()) });
  const loose = looseRecord({ name: field(text()) });
  it.each([
    ["an empty list", []],
    ["a list of texts", ["a", "b"]],
    ["a list holding a record", [{ name: "A" }]],
  ])("a list is not a record: %s", (_name, input) => {
    expect(readAnswer(optionalOnly, input)).toBeNull();
    expect(readAnswer(loose, input)).toBeNull();
    expect(() => parseAnswer(optionalOnly, input)).toThrow(AnswerShapeError);
  });

  it("a record of optional fields takes an object with none of them", () => {
    expect(readAnswer(optionalOnly, {})).toEqual({ name: undefined, length: undefined, 0: undefined });
    expect(readAnswer(loose, { other: 1 })).toEqual({ name: undefined, other: 1 });
  });

  it("a list keeps its valid entries in order and drops the others", () => {
    const parsed = parseAnswer(answer, { items: [null, { id: "a" }, 7, "x", [], { id: {} }, { id: "b" }] });
    expect(parsed.items.map((item) => item.id)).toEqual(["a", "b"]);
  });

  it.each([
    ["a list that is not a list", { items: { 0: { id: "a" }, length: 1 } }],
    ["a missing list", {}],
    ["an answer that is a list", []],
    ["an empty answer", null],
  ])("%s fails the load with the given text", (_name, input) => {
    expect(() => parseAnswer(answer, input, "Could not load.")).toThrow(new AnswerShapeError("Could not load."));
  });

  it.each([
    ["https", "https://assets.wendrel.test/a.png", true],
    ["an inline picture", "data:image/png;base64,AAAA", true],
    ["a script address", "javascript:alert(1)", false],
    ["an inline page", "data:text/html,<script>x</script>", false],
  ])("a picture address: %s", (_name, address, allowed) => {
    expect(isPictureUrl(address)).toBe(allowed);
  });
});
