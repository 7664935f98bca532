import { describe, expect, it } from "vitest";
import { NO_DATE, formatDateTime, isoDate, parseDate } from "./dates";

describe("dates from the Core API", () => {
  const unreadable: [string, unknown][] = [
    ["garbage text", "yesterday-ish"],
    ["an empty text", ""],
    ["null", null],
    ["an object", { at: 1 }],
    ["NaN", Number.NaN],
    ["a huge number", 1e20],
  ];
  for (const [name, value] of unreadable) {
    it(`shows a dash for ${name}`, () => {
      expect(parseDate(value), name).toBeNull();
      expect(formatDateTime(value, "cs-CZ"), name).toBe(NO_DATE);
      expect(isoDate(value), name).toBe("");
    });
  }

  it("reads ISO texts and epoch milliseconds", () => {
    expect(isoDate("2026-12-20T17:05:00Z")).toBe("2026-12-20T17:05:00.000Z");
    expect(isoDate(0)).toBe("1970-01-01T00:00:00.000Z");
    expect(formatDateTime("2026-12-20T17:05:00Z", "en-GB", { dateStyle: "short", timeZone: "UTC" })).toBe("20/12/2026");
  });
});
