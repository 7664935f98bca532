// Every answer of the native side that the interface reads, against its schema: the record as the shell
// writes it fits, and any other shape (another kind, a key of the wrong type, a key left out) does not.
import { describe, expect, it } from "vitest";
import * as schemas from "./bridgeSchemas";
import { v } from "./schema";

const fits = (schema: v.GenericSchema, answer: unknown) => v.safeParse(schema, answer).success;

const status = { os: "windows", arch: "x86_64", root: "C:\\r", prepared: true, java: { path: "C:\\j\\java.exe", version: null, source: "JAVA_HOME" }, managedJava: false, freeBytes: null, ramMb: 4096, installedVersion: "1.0.0", cindralProfileReady: false, managedCindralReady: true };
const session = { revision: 2, phase: "running", pid: 41, startedAtMs: 1, endedAtMs: null, durationMs: 5, exitCode: null, ramMb: 4096, logPath: "C:\\l", output: "", error: null, game: true };
const progress = { phase: "Stahování", current: 1, total: 9, downloadedBytes: 1024, fileName: "a.jar", remainingBytes: null };
const check = { minecraft: "26.3", fabric: "0.20.1", mainClass: "M", ramMb: 4096, javaVersion: "25", classpathEntries: 84, nativeJars: 6, checkedAssets: 4012, jvmArgumentCount: 12, gameArgumentCount: 18, authenticationRequired: true };
const probe = { pid: 7, exitCode: null, success: false, timedOut: true, durationMs: 30_000, ramMb: 4096, logPath: "C:\\p.log", output: "" };
const fileInfo = { size: 10, mtime: 1_700_000_000_000, isFile: true };
const entry = { name: "a.png", isFile: true, isDirectory: false, isSymlink: false };

// Keys that may be left out; `authenticationRequired` is not read.
const OPTIONAL = new Set(["authenticationRequired", "isDirectory", "isSymlink", "mtime"]);

const records: [string, v.GenericSchema, Record<string, unknown>][] = [
  ["runtime status", schemas.runtimeStatusSchema, status],
  ["session status", schemas.gameSessionSchema, session],
  ["install progress", schemas.installProgressSchema, progress],
  ["launch check", schemas.launchCheckSchema, check],
  ["Java probe", schemas.javaProbeSchema, probe],
  ["file details", schemas.fileInfoSchema, fileInfo],
  ["folder entry", schemas.dirEntrySchema, entry],
];

const OTHER_KINDS: [string, unknown][] = [
  ["null", null],
  ["a list", []],
  ["a text", "x"],
  ["a number", 7],
  ["true", true],
];

describe.each(records)("the %s", (name, schema, good) => {
  it("fits as the shell writes it", () => {
    expect(fits(schema, good)).toBe(true);
  });
  it.each(OTHER_KINDS)("does not fit as %s", (_kind, answer) => {
    expect(fits(schema, answer)).toBe(false);
  });
  it("does not fit as a list holding the record", () => {
    expect(fits(schema, [good])).toBe(false);
  });
  it("does not fit with any key of the wrong type or left out", () => {
    for (const key of Object.keys(good)) {
      if (key === "authenticationRequired" || (name === "file details" && key === "isFile")) continue;
      // An object or a list is wrong for every key; a text for a number or flag, a number for a text.
      const typed = good[key];
      const wrongs: unknown[] = [{}, [], ...(typeof typed === "string" ? [1] : typeof typed === "number" || typeof typed === "boolean" ? ["1"] : [])];
      for (const wrong of wrongs) expect(fits(schema, { ...good, [key]: wrong }), `${key} = ${JSON.stringify(wrong)}`).toBe(false);
      if (!OPTIONAL.has(key)) {
        const { [key]: _left, ...rest } = good;
        expect(fits(schema, rest), `${key} left out`).toBe(false);
      }
    }
  });
});

describe("nested and listed answers", () => {
  it("a runtime status whose Java path is an object does not fit", () => {
    expect(fits(schemas.runtimeStatusSchema, { ...status, java: { ...status.java, path: {} } })).toBe(false);
    expect(fits(schemas.runtimeStatusSchema, { ...status, java: null })).toBe(true);
  });
  it("a folder listing fits only as a list of entries, all of them fitting", () => {
    expect(fits(schemas.dirListingSchema, [entry, { name: "b", isFile: false }])).toBe(true);
    expect(fits(schemas.dirListingSchema, [])).toBe(true);
    for (const wrong of [null, {}, { 0: entry, length: 1 }, [entry, null], [entry, { name: 3, isFile: true }], [{ name: "a.png" }]]) {
      expect(fits(schemas.dirListingSchema, wrong), JSON.stringify(wrong)).toBe(false);
    }
  });
  it("file details without a modification time read it as null", () => {
    expect(v.parse(schemas.fileInfoSchema, { size: 3 })).toEqual({ size: 3, mtime: null });
  });
});

const TOKEN = "0123456789abcdef".repeat(4);
const scalars: [string, v.GenericSchema, unknown[], unknown[]][] = [
  ["stored sign-in", schemas.storedTokenSchema, [TOKEN, null], ["", TOKEN.toUpperCase(), `${TOKEN}0`, `${TOKEN.slice(1)}\n`, 7, {}, [TOKEN], undefined]],
  ["offered update", schemas.offeredVersionSchema, ["1.2.0", null], ["", 1.2, {}, ["1.2.0"], true, undefined]],
  ["installed server version", schemas.installedVersionSchema, ["3.0.0", "", null], [3, {}, ["3.0.0"], false, undefined]],
  ["folder path", schemas.pathSchema, ["/home/mira/.local/share/vesk"], ["", null, {}, ["/a"], 1, undefined]],
];

describe.each(scalars)("the %s", (_name, schema, good, wrong) => {
  it.each(good.map((value) => [JSON.stringify(value), value]))("fits as %s", (_label, value) => {
    expect(fits(schema, value)).toBe(true);
  });
  it.each(wrong.map((value) => [String(JSON.stringify(value)), value]))("does not fit as %s", (_label, value) => {
    expect(fits(schema, value)).toBe(false);
  });
});
