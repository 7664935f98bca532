// @vitest-environment node
// A refreshed catalog that did not change comes back as the data already held, so nothing redraws.
import { describe, expect, it } from "vitest";
import { shareCatalog, OFFSET_TOLERANCE_MS, type CatalogData } from "./useCatalog";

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
