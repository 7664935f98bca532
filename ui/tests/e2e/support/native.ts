// The stand-in native side for browser tests: the page's `window.__VESK__` is wired (addInitScript +
// exposeBinding) to this object, which decodes like the dispatcher, applies the interface permissions
// to plugin calls, keeps a call log and answers from a small in-memory machine plus a real folder on
// disk for the application data.
import { mkdir, mkdtemp, readdir, readFile, rm, stat } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, relative, sep } from "node:path";
import type { BrowserContext } from "playwright-core";
import { decodeCommand } from "./decode";
import { FakeRuntime } from "./runtime";

export interface NativeCall {
  name: string;
  args: unknown;
  time: number;
}

export type Answer = { ok: true; json: unknown } | { ok: true; bytes: string } | { ok: false; error: string };

// A handler answers with a value, or throws a string to reject.
export type Handler = (args: Record<string, unknown>) => unknown | Promise<unknown>;

const TOKEN_FORM = /^[0-9a-f]{64}$/;
const INVALID_SESSION = "Invalid Vesk session.";
const APP_DATA_CODE = 14;

export class FakeNative {
  readonly calls: NativeCall[] = [];
  readonly handlers = new Map<string, Handler>();
  storedToken: string | null = null;
  offeredVersion: string | null = null;
  selectedVersions = new Map<string, string | null>();
  // The game runtime behind the runtime_* commands.
  readonly runtime = new FakeRuntime();

  private constructor(readonly appData: string) {}

  static async create(): Promise<FakeNative> {
    return new FakeNative(await mkdtemp(join(tmpdir(), "vesk-appdata-")));
  }

  get backgrounds(): string {
    return join(this.appData, "backgrounds");
  }

  async dispose(): Promise<void> {
    await rm(this.appData, { recursive: true, force: true });
  }

  callsOf(name: string): NativeCall[] {
    return this.calls.filter((call) => call.name === name);
  }

  // Replaces the default behaviour of a command or plugin call.
  on(name: string, handler: Handler): void {
    this.handlers.set(name, handler);
  }

  async attach(context: BrowserContext): Promise<void> {
    await context.exposeBinding("__veskNative", async (_source, name: string, payload: string, kind: string) => {
      const args = kind === "bytes" ? null : JSON.parse(payload);
      this.calls.push({ name, args, time: Date.now() });
      return this.answer(name, args, kind === "bytes");
    });
    await context.addInitScript(() => {
      const binding = (window as unknown as { __veskNative: (n: string, p: string, k: string) => Promise<Answer> }).__veskNative;
      const fromBase64 = (text: string) => {
        const binary = atob(text);
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
        return bytes.buffer;
      };
      const invoke = (name: string, args: unknown) =>
        new Promise((resolve, reject) => {
          const isBytes = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
          const payload = isBytes ? "" : JSON.stringify(args === undefined || args === null ? {} : args);
          binding(name, payload, isBytes ? "bytes" : "json").then(
            (reply) => {
              if (reply.ok) resolve("bytes" in reply ? fromBase64(reply.bytes) : reply.json);
              else reject(String(reply.error));
            },
            (error: unknown) => reject(String(error)),
          );
        });
      Object.defineProperty(window, "__VESK__", { value: Object.freeze({ invoke }), writable: false, configurable: false });
    });
  }

  private async answer(name: string, args: unknown, bytes: boolean): Promise<Answer> {
    try {
      if (name.startsWith("plugin:")) return await this.plugin(name, (args ?? {}) as Record<string, unknown>);
      const decoded = decodeCommand(name, args, bytes);
      if (!decoded.ok) return { ok: false, error: decoded.error };
      const handler = this.handlers.get(name);
      const value = handler ? await handler(decoded.args) : await this.builtin(name, decoded.args);
      return { ok: true, json: value ?? null };
    } catch (error) {
      return { ok: false, error: typeof error === "string" ? error : String((error as Error)?.message ?? error) };
    }
  }

  private async builtin(name: string, args: Record<string, unknown>): Promise<unknown> {
    switch (name) {
      case "load_vesk_session":
        return this.storedToken !== null && TOKEN_FORM.test(this.storedToken) ? this.storedToken : null;
      case "save_vesk_session": {
        const token = args.token as string | null;
        if (token !== null && !TOKEN_FORM.test(token)) throw INVALID_SESSION;
        this.storedToken = token;
        return null;
      }
      case "forget_vesk_session": {
        const token = args.token as string;
        if (!TOKEN_FORM.test(token)) throw INVALID_SESSION;
        if (this.storedToken === token) this.storedToken = null;
        return null;
      }
      case "check_vesk_update":
        return this.offeredVersion;
      case "install_vesk_update":
        if (args.expectedVersion !== this.offeredVersion) throw "update_changed";
        return null;
      case "runtime_selected_version":
        return this.selectedVersions.get(args.slug as string) ?? null;
      default:
        if (name.startsWith("runtime_")) return this.runtime.answer(name, args);
        throw `${name} is not available in this test`;
    }
  }

  // The interface's permissions: only the backgrounds folder and the files directly in it.
  private scopedPath(name: string, args: Record<string, unknown>, file: boolean): string {
    const refuse = () => {
      throw `Command ${name} not allowed by ACL`;
    };
    const options = (args.options ?? {}) as Record<string, unknown>;
    if (options.baseDir !== APP_DATA_CODE || typeof args.path !== "string") refuse();
    const path = args.path as string;
    const parts = path.split("/");
    if (file ? parts.length !== 2 || parts[0] !== "backgrounds" || !parts[1] || parts[1] === "." || parts[1] === ".." : path !== "backgrounds") refuse();
    return join(this.appData, ...parts);
  }

  private async plugin(name: string, args: Record<string, unknown>): Promise<Answer> {
    const handler = this.handlers.get(name);
    if (handler) return { ok: true, json: (await handler(args)) ?? null };
    switch (name) {
      case "plugin:fs|mkdir":
        await mkdir(this.scopedPath(name, args, false), { recursive: true });
        return { ok: true, json: null };
      case "plugin:fs|read_dir": {
        const entries = await readdir(this.scopedPath(name, args, false), { withFileTypes: true });
        return {
          ok: true,
          json: entries.map((entry) => ({
            name: entry.name,
            isDirectory: entry.isDirectory(),
            isFile: entry.isFile(),
            isSymlink: entry.isSymbolicLink(),
          })),
        };
      }
      case "plugin:fs|stat": {
        const info = await stat(this.scopedPath(name, args, true));
        return { ok: true, json: { size: info.size, mtime: Math.trunc(info.mtimeMs), isFile: info.isFile() } };
      }
      case "plugin:fs|read_file": {
        const bytes = await readFile(this.scopedPath(name, args, true));
        return { ok: true, bytes: bytes.toString("base64") };
      }
      case "plugin:path|resolve_directory":
        if (args.directory !== APP_DATA_CODE) throw "unknown base directory";
        return { ok: true, json: this.appData };
      case "plugin:path|join":
        return { ok: true, json: join(...((args.paths as string[]) ?? [])) };
      case "plugin:opener|open_path": {
        const path = String(args.path ?? "");
        if (relative(this.appData, path).split(sep).join("/") !== "backgrounds") throw `Command ${name} not allowed by ACL`;
        return { ok: true, json: null };
      }
      case "plugin:opener|open_url": {
        if (!/^https:\/\//.test(String(args.url ?? ""))) throw `Command ${name} not allowed by ACL`;
        return { ok: true, json: null };
      }
      default:
        throw `Command ${name} not allowed by ACL`;
    }
  }
}
