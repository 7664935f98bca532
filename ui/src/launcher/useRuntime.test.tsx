// The runtime hook's schedules and guards, with the native bridge and the Core API given by the test.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TokenContext } from "../auth/contexts";
import { useRuntime } from "./useRuntime";
import { TestQueries, resetTestQueries } from "../api/queryTesting";
import type { GameSession, Runtime } from "./types";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const TOKEN = "d".repeat(64);
let root: Root;
let container: HTMLDivElement;
let runtime!: Runtime;

type Reply = (args: Record<string, unknown>) => unknown | Promise<unknown>;
let replies: Record<string, Reply>;
const invoke = vi.fn((name: string, args: Record<string, unknown> = {}) => {
  const reply = replies[name];
  if (!reply) return Promise.reject(`${name} not answered`);
  try {
    return Promise.resolve(reply(args));
  } catch (error) {
    return Promise.reject(error);
  }
});
const callsOf = (name: string) => invoke.mock.calls.filter(([called]) => called === name);

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const status = { os: "windows", arch: "x86_64", root: "C:\\r", prepared: true, java: null, managedJava: false, freeBytes: null, ramMb: 4096, installedVersion: null, cindralProfileReady: false, managedCindralReady: false };
const idle: GameSession = { revision: 0, phase: "idle", pid: null, startedAtMs: null, endedAtMs: null, durationMs: 0, exitCode: null, ramMb: null, logPath: null, output: "", error: null, game: false };
const progress = { phase: "p", current: 0, total: 0, downloadedBytes: 0, fileName: "", remainingBytes: null };

let renders = 0;
function Probe() {
  renders += 1;
  runtime = useRuntime();
  return null;
}

async function flush() {
  await act(async () => {
    await Promise.resolve();
    await Promise.resolve();
  });
}

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function mount() {
  await act(async () =>
    root.render(
      <TestQueries>
        <TokenContext.Provider value={TOKEN}>
          <Probe />
        </TokenContext.Provider>
      </TestQueries>,
    ),
  );
  await flush();
}

beforeEach(() => {
  vi.useFakeTimers();
  replies = {
    runtime_status: () => status,
    runtime_session_status: () => idle,
    runtime_install_progress: () => progress,
  };
  invoke.mockClear();
  resetTestQueries();
  window.__VESK__ = { invoke: invoke as (name: string, args?: unknown) => Promise<unknown> };
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string) =>
      url.endsWith("/game/release")
        ? new Response(JSON.stringify({ release: { version: "26.3.1" }, installationEnabled: true, launchEnabled: true, managedCindral: true }), { status: 200 })
        : new Response(JSON.stringify({ state: "online", onlinePlayers: 1, maxPlayers: 2 }), { status: 200 }),
    ),
  );
  container = document.createElement("div");
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("useRuntime polls", () => {
  it("asks the session status every 500 ms but never while the previous request is open", async () => {
    const open = deferred<GameSession>();
    let first = true;
    replies.runtime_session_status = () => {
      if (first) {
        first = false;
        return open.promise;
      }
      return idle;
    };
    await mount();
    expect(callsOf("runtime_session_status")).toHaveLength(1);
    await advance(1600);
    expect(callsOf("runtime_session_status")).toHaveLength(1);
    open.resolve(idle);
    await flush();
    await advance(500);
    expect(callsOf("runtime_session_status")).toHaveLength(2);
    await advance(500);
    expect(callsOf("runtime_session_status")).toHaveLength(3);
  });

  it("renders nothing for unchanged answers, and again for a changed session", async () => {
    let answer: GameSession = idle;
    replies.runtime_session_status = () => ({ ...answer });
    await mount();
    await advance(1000);
    const settled = renders;
    // Forty session polls, a release and two game-server polls, all answering as before, each
    // tick in its own act so that every update would show as a render.
    for (let tick = 0; tick < 40; tick++) await advance(500);
    expect(callsOf("runtime_session_status").length).toBeGreaterThanOrEqual(40);
    expect(renders).toBe(settled);
    answer = { ...idle, revision: 1, phase: "running" };
    await advance(500);
    expect(renders).toBeGreaterThan(settled);
    expect(runtime.session?.phase).toBe("running");
  });

  it("keeps the newest session: an answer with a smaller revision is dropped", async () => {
    const answers = [{ ...idle, revision: 3, phase: "running" }, { ...idle, revision: 2, phase: "completed" }, { ...idle, revision: 3, phase: "stopped" }];
    replies.runtime_session_status = () => answers.shift() ?? { ...idle, revision: 3, phase: "stopped" };
    await mount();
    expect(runtime.session?.phase).toBe("running");
    expect(runtime.sessionActive).toBe(true);
    expect(runtime.busy).toBe(true);
    await advance(500);
    expect(runtime.session?.phase).toBe("running");
    await advance(500);
    expect(runtime.session?.phase).toBe("stopped");
    expect(runtime.sessionActive).toBe(false);
  });

  it("polls the release every 15 s and the game server every 10 s, without a token and without the cache", async () => {
    await mount();
    const fetchMock = vi.mocked(fetch);
    const count = (suffix: string) => fetchMock.mock.calls.filter(([url]) => String(url).endsWith(suffix)).length;
    expect([count("/game/release"), count("/game/server")]).toEqual([1, 1]);
    await advance(30_000);
    expect([count("/game/release"), count("/game/server")]).toEqual([3, 4]);
    for (const [, init] of fetchMock.mock.calls) {
      expect((init as RequestInit).cache).toBe("no-store");
      expect((init as RequestInit).headers).toEqual({});
    }
    expect(runtime.releaseOnline).toBe(true);
    expect(runtime.managedCindral).toBe(true);
  });

  it("polls the install progress every 500 ms during a play, also while answers are still open", async () => {
    const play = deferred<GameSession>();
    replies.runtime_play = () => play.promise;
    replies.runtime_install_progress = () => new Promise(() => undefined);
    await mount();
    let started: Promise<boolean> | undefined;
    await act(async () => {
      started = runtime.play("poltaru");
    });
    expect(runtime.installing).toBe(true);
    await advance(1500);
    expect(callsOf("runtime_install_progress")).toHaveLength(4);
    play.resolve({ ...idle, revision: 1, phase: "running", game: true });
    await flush();
    await flush();
    expect(await started).toBe(true);
    expect(runtime.installing).toBe(false);
    await advance(2000);
    expect(callsOf("runtime_install_progress")).toHaveLength(4);
  });
});

describe("useRuntime actions", () => {
  it("sends one play for two quick calls; the second resolves false at once", async () => {
    const play = deferred<GameSession>();
    replies.runtime_play = () => play.promise;
    await mount();
    let first: Promise<boolean> | undefined;
    let second: Promise<boolean> | undefined;
    await act(async () => {
      first = runtime.play("poltaru");
      second = runtime.play("poltaru");
    });
    expect(await second).toBe(false);
    expect(callsOf("runtime_play")).toHaveLength(1);
    expect(callsOf("runtime_play")[0][1]).toEqual({ session: TOKEN, installedProfile: false, managedCindral: true, serverSlug: "poltaru" });
    play.resolve({ ...idle, revision: 1, phase: "running", game: true });
    await flush();
    expect(await first).toBe(true);
  });

  it("a failed play puts the native text into error unchanged and resolves false", async () => {
    replies.runtime_play = () => {
      throw "Herní přístup je pozastaven.";
    };
    await mount();
    let result: boolean | undefined;
    await act(async () => {
      result = await runtime.play("poltaru");
    });
    expect(result).toBe(false);
    expect(runtime.error).toBe("Herní přístup je pozastaven.");
    expect(runtime.sessionBusy).toBe(false);
  });

  it("a failed installation still reads the status again", async () => {
    replies.runtime_install = () => {
      throw "Testovací instalátor je určen pro macOS ARM64";
    };
    await mount();
    const before = callsOf("runtime_status").length;
    await act(async () => {
      await runtime.install();
    });
    expect(runtime.error).toBe("Testovací instalátor je určen pro macOS ARM64");
    expect(callsOf("runtime_status").length).toBe(before + 1);
    expect(runtime.installing).toBe(false);
  });

  it("a launch check clears an earlier probe; a probe keeps a shown launch check", async () => {
    const check = { minecraft: "26.3", fabric: "0.20.1", mainClass: "M", ramMb: 4096, javaVersion: "25", classpathEntries: 1, nativeJars: 1, checkedAssets: 1, jvmArgumentCount: 1, gameArgumentCount: 1, authenticationRequired: true };
    const probe = { pid: 1, exitCode: 0, success: true, timedOut: false, durationMs: 1, ramMb: 4096, logPath: "l", output: "" };
    replies.runtime_launch_check = () => check;
    replies.runtime_java_probe = () => probe;
    await mount();
    await act(async () => {
      await runtime.checkLaunch();
    });
    await act(async () => {
      await runtime.probeJava();
    });
    const { authenticationRequired: _unread, ...shown } = check;
    expect(runtime.launchCheck).toEqual(shown);
    expect(runtime.probe).toEqual(probe);
    await act(async () => {
      await runtime.checkLaunch();
    });
    expect(runtime.probe).toBeNull();
    await act(async () => {
      await runtime.refresh();
    });
    expect(runtime.launchCheck).toBeNull();
  });

  it("a play answered after the hook ended resolves false, so the caller records nothing", async () => {
    const play = deferred<GameSession>();
    replies.runtime_play = () => play.promise;
    await mount();
    let started: Promise<boolean> | undefined;
    await act(async () => {
      started = runtime.play("poltaru");
    });
    act(() => root.unmount());
    play.resolve({ ...idle, revision: 1, phase: "running", game: true });
    expect(await started).toBe(false);
    root = createRoot(container);
  });

  it("drops answers that arrive after the hook ended", async () => {
    const late = deferred<unknown>();
    replies.runtime_status = () => late.promise;
    await mount();
    act(() => root.unmount());
    const errors = vi.spyOn(console, "error");
    late.resolve(status);
    await flush();
    expect(errors).not.toHaveBeenCalled();
    root = createRoot(container);
  });
});

// Answers of another shape than the record: each is a failure of its call. Actions show the failure
// text; the session and progress polls ignore it and keep what they had.
describe("useRuntime with answers that do not fit", () => {
  const check = { minecraft: "26.3", fabric: "0.20.1", mainClass: "M", ramMb: 4096, javaVersion: "25", classpathEntries: 1, nativeJars: 1, checkedAssets: 1, jvmArgumentCount: 1, gameArgumentCount: 1 };
  const probe = { pid: 1, exitCode: 0, success: true, timedOut: false, durationMs: 1, ramMb: 4096, logPath: "l", output: "" };
  const running = { ...idle, revision: 1, phase: "running", game: true };
  const shapesOf = (good: Record<string, unknown>, key: string, nested?: Record<string, unknown>) => [
    ["null", null],
    ["a list", []],
    ["a text", "x"],
    ["a list holding the record", [good]],
    [`${key} as an object`, { ...good, [key]: {} }],
    [`${key} missing`, Object.fromEntries(Object.entries(good).filter(([name]) => name !== key))],
    ...(nested ? [["a nested field of the wrong type", { ...good, ...nested }]] : []),
  ] as [string, unknown][];

  interface Case {
    command: string;
    shapes: [string, unknown][];
    // Runs the call with `answer`; gives back what the test checks.
    run: (answer: unknown) => Promise<void>;
    expectAfter: () => void;
  }

  const cases: Case[] = [
    {
      command: "runtime_status",
      shapes: shapesOf(status, "root", { java: { path: {}, version: null, source: "JAVA_HOME" } }),
      run: async (answer) => {
        replies.runtime_status = () => answer;
        await mount();
      },
      expectAfter: () => {
        expect(runtime.error).toBe("Invalid answer");
        expect(runtime.status).toBeNull();
      },
    },
    {
      command: "runtime_save_ram",
      shapes: shapesOf(status, "ramMb"),
      run: async (answer) => {
        replies.runtime_save_ram = () => answer;
        await mount();
        await act(async () => {
          await runtime.saveRam(4608);
        });
      },
      expectAfter: () => {
        expect(runtime.error).toBe("Invalid answer");
        expect(runtime.status).toEqual(status);
      },
    },
    {
      command: "runtime_launch_check",
      shapes: shapesOf(check, "classpathEntries"),
      run: async (answer) => {
        replies.runtime_launch_check = () => answer;
        await mount();
        await act(async () => {
          await runtime.checkLaunch();
        });
      },
      expectAfter: () => {
        expect(runtime.error).toBe("Invalid answer");
        expect(runtime.launchCheck).toBeNull();
        expect(runtime.checkingLaunch).toBe(false);
      },
    },
    {
      command: "runtime_java_probe",
      shapes: shapesOf(probe, "output"),
      run: async (answer) => {
        replies.runtime_java_probe = () => answer;
        await mount();
        await act(async () => {
          await runtime.probeJava();
        });
      },
      expectAfter: () => {
        expect(runtime.error).toBe("Invalid answer");
        expect(runtime.probe).toBeNull();
      },
    },
    {
      command: "runtime_session_start",
      shapes: shapesOf(running, "revision"),
      run: async (answer) => {
        replies.runtime_session_start = () => answer;
        await mount();
        await act(async () => {
          await runtime.startSession();
        });
      },
      expectAfter: () => {
        expect(runtime.error).toBe("Invalid answer");
        expect(runtime.session).toEqual(idle);
        expect(runtime.sessionBusy).toBe(false);
      },
    },
    {
      command: "runtime_play",
      shapes: shapesOf(running, "phase"),
      run: async (answer) => {
        replies.runtime_play = () => answer;
        await mount();
        let started: boolean | undefined;
        await act(async () => {
          started = await runtime.play("poltaru");
        });
        expect(started).toBe(false);
      },
      expectAfter: () => {
        expect(runtime.error).toBe("Invalid answer");
        expect(runtime.installing).toBe(false);
      },
    },
    {
      command: "runtime_session_status",
      shapes: shapesOf(running, "output"),
      run: async (answer) => {
        let first = true;
        replies.runtime_session_status = () => {
          if (!first) return answer;
          first = false;
          return running;
        };
        await mount();
        await advance(1500);
        expect(callsOf("runtime_session_status").length).toBeGreaterThan(2);
      },
      expectAfter: () => {
        expect(runtime.error).toBe("");
        expect(runtime.session).toEqual(running);
      },
    },
    {
      command: "runtime_install_progress",
      shapes: shapesOf(progress, "downloadedBytes"),
      run: async (answer) => {
        const play = deferred<GameSession>();
        replies.runtime_play = () => play.promise;
        replies.runtime_install_progress = () => answer;
        await mount();
        await act(async () => {
          void runtime.play("poltaru");
        });
        await advance(1500);
        expect(callsOf("runtime_install_progress")).toHaveLength(4);
        expect(runtime.progress).toBeNull();
        play.resolve(running);
        await flush();
      },
      expectAfter: () => {
        expect(runtime.error).toBe("");
        expect(runtime.session).toEqual(running);
      },
    },
  ];

  const table = cases.flatMap((entry) => entry.shapes.map(([shape, answer]) => ({ name: `${entry.command}: ${shape}`, entry, answer })));
  it.each(table)("$name", async ({ entry, answer }) => {
    await entry.run(answer);
    entry.expectAfter();
  });
});
