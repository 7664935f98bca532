// The decisions of the recruitment page.
import { describe, expect, it } from "vitest";
import { choiceOptions, toRecruitment } from "./recruitment";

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
