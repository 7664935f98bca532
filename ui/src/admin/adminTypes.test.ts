import { describe, expect, it } from "vitest";
import { ownerBody, manifestText, auditTime } from "./adminTypes";

describe("administration", () => {
  it("an untouched owner field sends the action alone; an emptied one sends an empty name", () => {
    expect(ownerBody(undefined)).toEqual({ action: "owner" });
    expect(ownerBody("")).toEqual({ action: "owner", username: "" });
  });
  it("a null or missing manifest reads null; a bad time a dash", () => {
    expect(manifestText(null)).toBe("null");
    expect(manifestText(undefined)).toBe("null");
    expect(auditTime("not a date", "cs-CZ")).toBe("—");
  });
  it("an audit time is shown in the interface language, not the web view's", () => {
    const time = Date.UTC(2026, 11, 24, 18, 5, 9);
    expect(auditTime(time, "cs-CZ")).toBe(new Date(time).toLocaleString("cs-CZ"));
    expect(auditTime(new Date(time).toISOString(), "ja-JP")).toBe(new Date(time).toLocaleString("ja-JP"));
  });
});
