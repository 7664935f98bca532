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
    expect(auditTime("not a date")).toBe("—");
  });
  it("an audit time is shown in the web view's default locale format", () => {
    const time = Date.UTC(2026, 11, 24, 18, 5, 9);
    expect(auditTime(time)).toBe(new Date(time).toLocaleString());
    expect(auditTime(new Date(time).toISOString())).toBe(new Date(time).toLocaleString());
  });
});
