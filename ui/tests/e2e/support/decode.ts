// Argument decoding of the application's seventeen commands, with the native dispatcher's texts, so
// the page meets the same refusals here as in the desktop shell.

export type Kind = "bool" | "u32" | "string" | "optBool" | "optString";

export const COMMANDS: Record<string, [string, Kind][] | "none"> = {
  runtime_status: [],
  runtime_prepare: [],
  runtime_install: [],
  runtime_save_ram: [["ramMb", "u32"]],
  runtime_launch_check: [],
  runtime_java_probe: [],
  runtime_play: [
    ["session", "string"],
    ["installedProfile", "optBool"],
    ["managedCindral", "optBool"],
    ["serverSlug", "optString"],
  ],
  runtime_session_stop: "none",
  runtime_session_start: [["fail", "bool"]],
  runtime_session_status: "none",
  runtime_install_progress: "none",
  runtime_selected_version: [["slug", "string"]],
  check_vesk_update: [],
  install_vesk_update: [["expectedVersion", "string"]],
  load_vesk_session: [],
  save_vesk_session: [["token", "optString"]],
  forget_vesk_session: [["token", "string"]],
};

function quoted(text: string): string {
  return `string ${JSON.stringify(text)}`;
}

// How the JSON reader names the value it found.
function unexpected(value: unknown): string {
  if (value === null) return "null";
  if (typeof value === "boolean") return `boolean \`${value}\``;
  if (typeof value === "number") return Number.isInteger(value) ? `integer \`${value}\`` : `floating point \`${value}\``;
  if (typeof value === "string") return quoted(value);
  if (Array.isArray(value)) return "sequence";
  return "map";
}

function expected(kind: Kind): string {
  switch (kind) {
    case "bool":
    case "optBool":
      return "a boolean";
    case "u32":
      return "u32";
    default:
      return "a string";
  }
}

function check(kind: Kind, value: unknown): string | null {
  const optional = kind === "optBool" || kind === "optString";
  if (optional && (value === undefined || value === null)) return null;
  if (kind === "bool" || kind === "optBool") return typeof value === "boolean" ? null : `invalid type: ${unexpected(value)}, expected a boolean`;
  if (kind === "string" || kind === "optString") return typeof value === "string" ? null : `invalid type: ${unexpected(value)}, expected a string`;
  if (typeof value === "number" && Number.isInteger(value)) {
    return value >= 0 && value <= 4294967295 ? null : `invalid value: ${unexpected(value)}, expected ${expected(kind)}`;
  }
  return `invalid type: ${unexpected(value)}, expected ${expected(kind)}`;
}

export type Decoded = { ok: true; args: Record<string, unknown> } | { ok: false; error: string };

// `payload` is the JSON arguments, or a byte payload (`bytes: true`).
export function decodeCommand(name: string, payload: unknown, bytes = false): Decoded {
  const argumentKinds = COMMANDS[name];
  if (argumentKinds === undefined) return { ok: false, error: `Command ${name} not found` };
  if (argumentKinds === "none") return { ok: true, args: {} };
  const object = !bytes && payload && typeof payload === "object" && !Array.isArray(payload) ? (payload as Record<string, unknown>) : {};
  const args: Record<string, unknown> = {};
  for (const [key, kind] of argumentKinds) {
    const fail = (reason: string): Decoded => ({ ok: false, error: `invalid args \`${key}\` for command \`${name}\`: ${reason}` });
    if (bytes) return fail(`command ${name} expected a value for key ${key} but the IPC call used a bytes payload`);
    const present = Object.prototype.hasOwnProperty.call(object, key);
    const value = object[key];
    if (!present && kind !== "optBool" && kind !== "optString") return fail(`command ${name} missing required key ${key}`);
    const problem = check(kind, value);
    if (problem) return fail(problem);
    args[key] = value ?? null;
  }
  return { ok: true, args };
}
