import { describe, expect, it } from "vitest";
import {
  BACKGROUND_NOT_PNG,
  BACKGROUND_TOO_LARGE,
  MAX_BACKGROUND_BYTES,
  scanBackgrounds,
  type BackgroundScanDeps,
} from "./backgroundScan";

interface FakeFile {
  size: number;
  mtime: number | null;
  picture?: boolean;
  directory?: boolean;
}

function folder(files: Record<string, FakeFile>) {
  const reads: string[] = [];
  const created: string[] = [];
  const revoked: string[] = [];
  const deps: BackgroundScanDeps = {
    mkdir: async () => undefined,
    readDir: async () => Object.entries(files).map(([name, file]) => ({ name, isFile: !file.directory })),
    stat: async (path) => {
      const file = files[path.slice("backgrounds/".length)];
      return { size: file.size, mtime: file.mtime };
    },
    readFile: async (path) => {
      reads.push(path);
      return new Uint8Array([path.length]);
    },
    createUrl: () => {
      const url = `blob:${created.length}`;
      created.push(url);
      return url;
    },
    revokeUrl: (url) => void revoked.push(url),
    decode: async () => {
      const name = reads[reads.length - 1].slice("backgrounds/".length);
      if (files[name].picture === false) throw new Error("decode");
    },
  };
  return { deps, reads, created, revoked };
}

describe("background scan", () => {
  it("takes the newest PNG, equal times in name order, any letter case, files only", async () => {
    const { deps } = folder({
      "b.png": { size: 10, mtime: 5 },
      "A.PNG": { size: 11, mtime: 5 },
      "old.png": { size: 12, mtime: 1 },
      "new.jpg": { size: 13, mtime: 9 },
      "dir.png": { size: 0, mtime: 99, directory: true },
    });
    expect(await scanBackgrounds(deps, "")).toEqual({ kind: "picture", url: "blob:0", name: "A.PNG", signature: "A.PNG:5:11" });
  });

  it("counts a missing time as 0", async () => {
    const { deps } = folder({ "x.png": { size: 1, mtime: null }, "y.png": { size: 1, mtime: 1 } });
    expect(await scanBackgrounds(deps, "")).toMatchObject({ name: "y.png" });
  });

  it("reads nothing when the newest file's signature is held", async () => {
    const { deps, reads } = folder({ "a.png": { size: 3, mtime: 7 } });
    expect(await scanBackgrounds(deps, "a.png:7:3")).toEqual({ kind: "unchanged" });
    expect(reads).toEqual([]);
  });

  it("reports an empty folder", async () => {
    const { deps } = folder({ "readme.txt": { size: 3, mtime: 7 } });
    expect(await scanBackgrounds(deps, "a.png:7:3")).toEqual({ kind: "none" });
  });

  it("refuses a file above 30 MiB before reading it; exactly 30 MiB is fine", async () => {
    const over = folder({ "big.png": { size: MAX_BACKGROUND_BYTES + 1, mtime: 2 }, "ok.png": { size: 5, mtime: 1 } });
    await expect(scanBackgrounds(over.deps, "")).rejects.toThrow(BACKGROUND_TOO_LARGE);
    expect(over.reads).toEqual([]);
    const limit = folder({ "big.png": { size: MAX_BACKGROUND_BYTES, mtime: 2 } });
    expect(await scanBackgrounds(limit.deps, "")).toMatchObject({ kind: "picture", name: "big.png" });
  });

  it("releases the address of a picture that does not decode", async () => {
    const { deps, created, revoked } = folder({ "x.png": { size: 5, mtime: 1, picture: false } });
    await expect(scanBackgrounds(deps, "")).rejects.toThrow(BACKGROUND_NOT_PNG);
    expect(revoked).toEqual(created);
  });
});
