// @vitest-environment node
// The stand-in bridge must refuse exactly what the native dispatcher refuses, with its texts.
import { describe, expect, it } from "vitest";
import { decodeCommand } from "./decode";

describe("stand-in bridge decoding", () => {
  const cases: [string, string, unknown, boolean, ReturnType<typeof decodeCommand>][] = [
    ["other letter case", "Runtime_Status", {}, false, { ok: false, error: "Command Runtime_Status not found" }],
    ["unlisted name", "runtime_delete", {}, false, { ok: false, error: "Command runtime_delete not found" }],
    ["play without optional keys", "runtime_play", { session: "s" }, false, { ok: true, args: { session: "s", installedProfile: null, managedCindral: null, serverSlug: null } }],
    ["play with nulls", "runtime_play", { session: "s", installedProfile: null, managedCindral: null, serverSlug: null }, false, { ok: true, args: { session: "s", installedProfile: null, managedCindral: null, serverSlug: null } }],
    ["play without session", "runtime_play", {}, false, { ok: false, error: "invalid args `session` for command `runtime_play`: command runtime_play missing required key session" }],
    ["play with a numeric slug", "runtime_play", { session: "s", serverSlug: 5 }, false, { ok: false, error: "invalid args `serverSlug` for command `runtime_play`: invalid type: integer `5`, expected a string" }],
    ["save with no token", "save_vesk_session", {}, false, { ok: true, args: { token: null } }],
    ["forget with null", "forget_vesk_session", { token: null }, false, { ok: false, error: "invalid args `token` for command `forget_vesk_session`: invalid type: null, expected a string" }],
    ["stop ignores everything", "runtime_session_stop", { x: 1 }, false, { ok: true, args: {} }],
    ["ram as a fraction", "runtime_save_ram", { ramMb: 4096.5 }, false, { ok: false, error: "invalid args `ramMb` for command `runtime_save_ram`: invalid type: floating point `4096.5`, expected u32" }],
    ["ram negative", "runtime_save_ram", { ramMb: -512 }, false, { ok: false, error: "invalid args `ramMb` for command `runtime_save_ram`: invalid value: integer `-512`, expected u32" }],
    ["ram as text", "runtime_save_ram", { ramMb: "4096" }, false, { ok: false, error: 'invalid args `ramMb` for command `runtime_save_ram`: invalid type: string "4096", expected u32' }],
    ["session start without fail", "runtime_session_start", {}, false, { ok: false, error: "invalid args `fail` for command `runtime_session_start`: command runtime_session_start missing required key fail" }],
    ["a byte payload", "install_vesk_update", null, true, { ok: false, error: "invalid args `expectedVersion` for command `install_vesk_update`: command install_vesk_update expected a value for key expectedVersion but the IPC call used a bytes payload" }],
    ["a non-object payload", "runtime_selected_version", [1], false, { ok: false, error: "invalid args `slug` for command `runtime_selected_version`: command runtime_selected_version missing required key slug" }],
  ];
  for (const [name, command, args, bytes, expected] of cases) {
    it(name, () => {
      expect(decodeCommand(command, args, bytes), name).toEqual(expected);
    });
  }
});
