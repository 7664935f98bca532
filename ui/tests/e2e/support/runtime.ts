// The stand-in game runtime behind the runtime commands: status, a game or test session with its
// revision, and the install progress, answered with the records the desktop side sends. Tests change
// the fields directly or replace a command with FakeNative.on().
import type { GameSession, InstallProgress, RuntimeStatus } from "../../../src/launcher/types";

const RAM_RANGE = "RAM: 1024–32768 MiB, po 512 MiB.";

export function defaultStatus(): RuntimeStatus {
  return {
    os: "windows",
    arch: "x86_64",
    root: "C:\\Users\\mira\\AppData\\Roaming\\cz.poltaru.vesk\\poltaru-runtime",
    prepared: true,
    java: { path: "C:\\Program Files\\Java\\jdk-25\\bin\\java.exe", version: "25.0.1", source: "JAVA_HOME" },
    managedJava: false,
    freeBytes: 128_849_018_880,
    ramMb: 4096,
    installedVersion: null,
    cindralProfileReady: false,
    managedCindralReady: true,
  };
}

export function idleSession(): GameSession {
  return {
    revision: 0,
    phase: "idle",
    pid: null,
    startedAtMs: null,
    endedAtMs: null,
    durationMs: 0,
    exitCode: null,
    ramMb: null,
    logPath: null,
    output: "",
    error: null,
    game: false,
  };
}

export class FakeRuntime {
  status: RuntimeStatus = defaultStatus();
  session: GameSession = idleSession();
  progress: InstallProgress = { phase: "", current: 0, total: 0, downloadedBytes: 0, fileName: "", remainingBytes: null };
  busy = false;
  private nextPid = 4100;

  // Ends the running session as the process would: "completed" for 0, else "failed".
  endSession(exitCode: number | null, phase = exitCode === 0 ? "completed" : "failed"): void {
    if (this.session.phase !== "running") return;
    const now = Date.now();
    this.session = {
      ...this.session,
      revision: this.session.revision + 1,
      phase,
      endedAtMs: now,
      durationMs: now - (this.session.startedAtMs ?? now),
      exitCode,
    };
    this.busy = false;
  }

  private start(game: boolean): GameSession {
    const now = Date.now();
    this.busy = true;
    this.session = {
      revision: this.session.revision + 1,
      phase: "running",
      pid: this.nextPid++,
      startedAtMs: now,
      endedAtMs: null,
      durationMs: 0,
      exitCode: null,
      ramMb: this.status.ramMb,
      logPath: `${this.status.root}\\logs\\${game ? "game" : "session"}.log`,
      output: "",
      error: null,
      game,
    };
    return this.snapshot();
  }

  snapshot(): GameSession {
    const running = this.session.phase === "running" && this.session.startedAtMs !== null;
    return running ? { ...this.session, durationMs: Date.now() - (this.session.startedAtMs ?? 0) } : { ...this.session };
  }

  // Answers a runtime command, or throws the desktop side's error text.
  answer(name: string, args: Record<string, unknown>): unknown {
    switch (name) {
      case "runtime_status":
        return { ...this.status };
      case "runtime_prepare":
        this.status.prepared = true;
        return { ...this.status };
      case "runtime_install":
        if (this.busy) throw "Instalace již probíhá";
        this.progress = { phase: "Instalace přerušena", current: 0, total: 0, downloadedBytes: 0, fileName: "", remainingBytes: null };
        throw "Testovací instalátor je určen pro macOS ARM64";
      case "runtime_save_ram": {
        const ramMb = args.ramMb as number;
        if (ramMb < 1024 || ramMb > 32768 || ramMb % 512 !== 0) throw RAM_RANGE;
        this.status.ramMb = ramMb;
        return { ...this.status };
      }
      case "runtime_launch_check":
        if (this.busy) throw "Instalace nebo kontrola již probíhá";
        if (!this.status.cindralProfileReady) throw "Kontrola je zatím určena pro macOS ARM64";
        return {
          minecraft: "26.3",
          fabric: "0.20.1",
          mainClass: "net.fabricmc.loader.impl.launch.knot.KnotClient",
          ramMb: this.status.ramMb,
          javaVersion: "25.0.1",
          classpathEntries: 84,
          nativeJars: 6,
          checkedAssets: 4012,
          jvmArgumentCount: 12,
          gameArgumentCount: 18,
          authenticationRequired: true,
        };
      case "runtime_java_probe":
        if (this.busy) throw "Instalace nebo kontrola již probíhá";
        return {
          pid: this.nextPid++,
          exitCode: 0,
          success: true,
          timedOut: false,
          durationMs: 412,
          ramMb: this.status.ramMb,
          logPath: `${this.status.root}\\logs\\java-probe.log`,
          output: 'openjdk version "25.0.1"',
        };
      case "runtime_play":
        if (this.busy) throw "Instalace, kontrola nebo herní relace již probíhá";
        return this.start(true);
      case "runtime_session_start":
        if (this.session.phase === "running") throw "Testovací relace již běží";
        if (this.busy) throw "Instalace, kontrola nebo relace již probíhá";
        return this.start(false);
      case "runtime_session_stop":
        if (this.session.phase === "running") this.endSession(null, "stopped");
        return this.snapshot();
      case "runtime_session_status":
        return this.snapshot();
      case "runtime_install_progress":
        return { ...this.progress };
      default:
        throw `${name} is not available in this test`;
    }
  }
}
