import { describe, expect, it } from "vitest";
import { releaseActions } from "./ReleasesSection";
import { importedManifest, INITIAL_MANIFEST } from "./sectionDrafts";
import {
  formFromServer,
  newServerForm,
  nextRegistrationStep,
  parseListText,
  previousRegistrationStep,
  serverFormDefaults,
  stepCounter,
  withKind,
} from "./serverForm";
import { barHeights } from "./StatisticsPanel";
import { probeNotice } from "./ServerView";

describe("registration steps", () => {
  it("a vanilla server goes 0 → 1 → 3 and back 3 → 1; a modded one passes the Modpack step", () => {
    expect([nextRegistrationStep(0, "vanilla"), nextRegistrationStep(1, "vanilla")]).toEqual([1, 3]);
    expect(previousRegistrationStep(3, "vanilla")).toBe(1);
    expect([nextRegistrationStep(1, "modded"), nextRegistrationStep(2, "modded"), previousRegistrationStep(3, "modded")]).toEqual([2, 3, 2]);
    expect([0, 1, 3].map(stepCounter)).toEqual(["1 / 6", "2 / 6", "4 / 6"]);
  });
});

describe("server form", () => {
  it("a list typed as a, , b, stores a and b", () => {
    expect(parseListText("a, ,b,")).toEqual(["a", "b"]);
  });
  it("modded sets fabric 0.20.1, vanilla clears both", () => {
    const modded = withKind(newServerForm(), "modded");
    expect([modded.loader, modded.loaderVersion]).toEqual(["fabric", "0.20.1"]);
    const vanilla = withKind(modded, "vanilla");
    expect([vanilla.loader, vanilla.loaderVersion]).toEqual([null, null]);
  });
  it("a new form has its own lists; an opened server keeps its other keys", () => {
    const form = newServerForm();
    form.keywords.push("x");
    expect(serverFormDefaults.keywords).toEqual([]);
    const opened = formFromServer({ slug: "s", name: "S", state: "draft", verificationToken: "t" });
    expect(opened).toMatchObject({ slug: "s", category: "Survival", port: 25565, state: "draft", verificationToken: "t" });
  });
});

describe("statistics", () => {
  it.each([
    ["all zero votes draw at 3 %", [0, 0], [3, 3]],
    ["relative to the largest", [2, 5, 0], [40, 100, 3]],
    ["an empty history", [], []],
  ])("%s", (_name, votes, heights) => {
    expect(barHeights(votes.map((count) => ({ votes: count })))).toEqual(heights);
  });
});

describe("releases", () => {
  it.each([
    ["an approved, archived release", "archived", "approved", ["Roll back", "Archive"]],
    ["an approved, published release", "published", "approved", ["Publish", "Archive"]],
    ["a draft that is not approved", "draft", "pending", ["Testing", "Archive"]],
    ["a blocked release in testing", "testing", "blocked", ["Archive"]],
  ])("%s", (_name, state, securityState, labels) => {
    expect(releaseActions({ id: "r", version: "1", state, securityState }).map((action) => action.label)).toEqual(labels);
  });
  it("manifests are written with two-space indentation", () => {
    expect(INITIAL_MANIFEST).toBe('{\n  "files": []\n}');
    expect(importedManifest([{ a: 1 }])).toBe('{\n  "files": [\n    {\n      "a": 1\n    }\n  ]\n}');
  });
});

describe("server view", () => {
  it("the probe notice carries the answer and the success text", () => {
    expect(probeNotice({ state: "online", onlinePlayers: 3, maxPlayers: 50, minecraftVersion: "26.3" }, (key) => key)).toBe(
      "online · 3/50 · 26.3 · Connection verified",
    );
  });
});
