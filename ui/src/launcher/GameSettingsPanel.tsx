// "Game settings" on the Settings page: the runtime folder's state, the memory setting, the folder
// actions and the diagnostics (launch check, Java process test, game session test).
import { useState, type ReactNode } from "react";
import { useTranslation } from "../i18n";
import { localDateTime } from "../shared/dates";
import { PROFILE_LABEL, RAM_MAX_MB, RAM_MIN_MB, RAM_STEP_MB } from "./constants";
import { InstallProgressView } from "./InstallProgressView";
import { validRam } from "./logic";
import type { GameSession, Runtime } from "./types";

function Row({ label, value }: { label: string; value: ReactNode }) {
  return (
    <div className="data-row">
      <span>{label}</span>
      <strong>{value}</strong>
    </div>
  );
}

const GIB = 1_073_741_824;


export function GameSettingsPanel({ runtime }: { runtime: Runtime }) {
  const { t, label, language } = useTranslation();
  const status = runtime.status;
  const [ramText, setRamText] = useState(() => (status ? String(status.ramMb) : "4096"));

  // Every new status puts its stored value back into the field.
  const [statusShown, setStatusShown] = useState(status);
  if (status !== statusShown) {
    setStatusShown(status);
    if (status) setRamText(String(status.ramMb));
  }

  const ram = validRam(ramText);
  const java = status?.java ?? null;
  const canDiagnose = !runtime.busy && (Boolean(status?.installedVersion) || status?.cindralProfileReady === true);
  const releaseVersion = runtime.release.release?.version;

  let installed: string;
  if (status?.managedCindralReady || runtime.installedProfile) installed = PROFILE_LABEL;
  else installed = status?.installedVersion || t("Not installed");

  const mayInstall =
    !runtime.busy &&
    runtime.releaseOnline &&
    runtime.release.installationEnabled === true &&
    status?.os === "macos" &&
    status?.arch === "aarch64";

  return (
    <section className="panel settings-panel game-settings">
      <h3>{t("Game settings")}</h3>
      <InstallProgressView runtime={runtime} />
      <Row label={t("Platform")} value={status ? `${status.os} · ${status.arch}` : "—"} />
      <Row label={t("Game folder")} value={status ? status.root : "—"} />
      <Row label={t("Runtime")} value={status?.prepared ? t("Ready") : t("Not ready")} />
      <Row
        label={t("Free space")}
        value={status && typeof status.freeBytes === "number" ? `${(status.freeBytes / GIB).toFixed(1)} GiB` : t("Unavailable")}
      />
      <Row label="Java" value={java ? `${java.version ?? t("Unknown version")} · ${java.source}` : t("Unavailable")} />
      {java ? <Row label={t("Java path")} value={java.path} /> : null}
      <Row label={t("Managed Java")} value={status?.managedJava ? t("Ready") : t("Not installed")} />
      <Row label={t("Installed game")} value={installed} />
      <Row
        label={t("Available version")}
        value={runtime.releaseOnline ? releaseVersion || t("Not released") : t("Unavailable")}
      />
      <label className="game-memory">
        <span>{t("Memory for Minecraft (MiB)")}</span>
        <input
          type="number"
          min={RAM_MIN_MB}
          max={RAM_MAX_MB}
          step={RAM_STEP_MB}
          value={ramText}
          onChange={(event) => setRamText(event.target.value)}
        />
      </label>
      <div className="button-row">
        <button
          type="button"
          className="primary-button"
          disabled={runtime.busy || !status || ram === null}
          onClick={() => {
            if (ram !== null) void runtime.saveRam(ram);
          }}
        >
          {t("Save memory setting")}
        </button>
        <button type="button" className="secondary-button" disabled={runtime.busy || !status} onClick={() => void runtime.prepare()}>
          {t("Prepare game folders")}
        </button>
        <button type="button" className="primary-button" disabled={!mayInstall} onClick={() => void runtime.install()}>
          {status?.installedVersion ? t("Verify or repair installation") : t("Install test game")}
        </button>
        <button type="button" className="secondary-button" disabled={runtime.busy} onClick={() => void runtime.refresh()}>
          {t("Refresh")}
        </button>
      </div>
      <details className="runtime-diagnostics">
        <summary>{t("Diagnostics")}</summary>
        <div className="runtime-diagnostic">
          <h4>{t("Verify game files")}</h4>
          <p className="muted">
            {label("Check the game files and launch metadata.", "Kontrola souborů a spouštěcích metadat bez spuštění hry a bez přihlašovacích tokenů.")}
          </p>
          <div className="button-row">
            <button type="button" className="secondary-button" disabled={!canDiagnose} onClick={() => void runtime.checkLaunch()}>
              {runtime.checkingLaunch ? label("Checking files…", "Ověřuji soubory…") : t("Verify game files")}
            </button>
          </div>
          {runtime.launchCheck ? (
            <div className="runtime-result" role="status">
              <h4>{label("Files checked", "Kontrola dokončena · čeká na autentizaci")}</h4>
              <Row label="Minecraft / Fabric" value={`${runtime.launchCheck.minecraft} / ${runtime.launchCheck.fabric}`} />
              <Row label="Java" value={runtime.launchCheck.javaVersion} />
              <Row label="RAM" value={`${runtime.launchCheck.ramMb} MiB`} />
              <Row label={label("Main class", "Hlavní třída")} value={runtime.launchCheck.mainClass} />
              <Row label={label("Classpath entries", "Položky classpath")} value={runtime.launchCheck.classpathEntries} />
              <Row label="Native libraries" value={runtime.launchCheck.nativeJars} />
              <Row label={label("Verified assets", "Ověřené assets")} value={runtime.launchCheck.checkedAssets} />
              <Row
                label={label("JVM and game arguments", "Argumenty JVM / hry")}
                value={`${runtime.launchCheck.jvmArgumentCount} / ${runtime.launchCheck.gameArgumentCount}`}
              />
              <p className="muted">{label("This check verifies the files only.", "Tento výsledek nepotvrzuje skutečné spuštění Minecraftu.")}</p>
            </div>
          ) : null}
        </div>
        <div className="runtime-diagnostic">
          <h4>{label("Java process test", "Game Launcher – test procesu")}</h4>
          <p className="muted">
            {label(
              "Check the managed Java process with a 30-second limit.",
              "Spustí pouze spravovanou Javu s uloženou RAM. Ověří proces, návratový kód, výstup a časový limit 30 sekund po spuštění JVM. Minecraft ani přihlašovací tokeny nepoužívá.",
            )}
          </p>
          <div className="button-row">
            <button type="button" className="secondary-button" disabled={!canDiagnose} onClick={() => void runtime.probeJava()}>
              {runtime.probing ? label("Starting Java…", "Ověřuji prostředí a spouštím JVM…") : label("Test Java process", "Otestovat proces Javy")}
            </button>
          </div>
          {runtime.probe ? (
            <div className="runtime-result" role="status">
              <h4>
                {runtime.probe.success
                  ? label("Java test completed", "JVM úspěšně dokončila test")
                  : runtime.probe.timedOut
                    ? label("Test timed out", "Test ukončen po překročení limitu")
                    : label("Process failed", "Proces skončil chybou")}
              </h4>
              <Row label="PID" value={runtime.probe.pid} />
              <Row
                label={label("Exit code", "Návratový kód")}
                value={runtime.probe.exitCode === null ? label("Stopped by signal", "Ukončen signálem") : runtime.probe.exitCode}
              />
              <Row label={label("Process time", "Doba procesu")} value={`${runtime.probe.durationMs} ms`} />
              <Row label={label("Saved memory", "RAM (uložená)")} value={`${runtime.probe.ramMb} MiB`} />
              <Row label={label("Log file", "Soubor logu")} value={runtime.probe.logPath} />
              <pre className="runtime-probe-output">{runtime.probe.output || label("No process output.", "Proces nevytvořil žádný výstup.")}</pre>
            </div>
          ) : null}
          {runtime.error ? (
            <p className="muted" role="alert">
              {runtime.error}
            </p>
          ) : null}
        </div>
        <div className="runtime-diagnostic">
          <h4>{label("Game session test", "Game Session Manager – test relace")}</h4>
          <p className="muted">
            {label(
              "Run the local 20-second JVM session test.",
              "Skutečná lokální JVM s testovacím programem (20 sekund), bez Minecraftu a bez tokenů. Test chyby skončí po 3 sekundách kódem 7. Ukončení zastaví pouze proces této testovací relace.",
            )}
          </p>
          <div className="button-row">
            <button type="button" className="primary-button" disabled={!canDiagnose} onClick={() => void runtime.startSession(false)}>
              {label("Start test session", "Spustit testovací relaci")}
            </button>
            <button type="button" className="secondary-button" disabled={!canDiagnose} onClick={() => void runtime.startSession(true)}>
              {label("Test process failure", "Otestovat chybu procesu")}
            </button>
            <button
              type="button"
              className="secondary-button"
              disabled={!runtime.sessionActive || runtime.sessionBusy}
              onClick={() => void runtime.stopSession()}
            >
              {runtime.session?.game ? t("Stop Minecraft") : label("Stop test session", "Ukončit testovací relaci")}
            </button>
          </div>
          {runtime.session && runtime.session.phase !== "idle" ? <SessionBlock session={runtime.session} language={language} /> : null}
        </div>
      </details>
    </section>
  );
}

function SessionBlock({ session, language }: { session: GameSession; language: string }) {
  const { t, label } = useTranslation();
  const headings: Record<string, string> = {
    running: session.game ? t("Minecraft is running") : label("Test session is running", "Testovací relace běží"),
    completed: label("Session completed", "Relace úspěšně dokončena"),
    failed: label("Process failed", "Proces skončil chybou"),
    stopped: label("Session stopped", "Relace ukončena uživatelem"),
    timedOut: label("Session timed out", "Relace překročila časový limit"),
  };
  const heading = Object.prototype.hasOwnProperty.call(headings, session.phase) ? headings[session.phase] : session.phase;
  return (
    <div className="runtime-result" role="status">
      <h4>{heading}</h4>
      <Row label="PID" value={session.pid ?? "—"} />
      <Row label={label("Started", "Začátek")} value={localDateTime(session.startedAtMs, language)} />
      <Row label={label("Ended", "Konec")} value={localDateTime(session.endedAtMs, language)} />
      <Row label={label("Elapsed time", "Doba běhu")} value={`${(session.durationMs / 1000).toFixed(1)} s`} />
      <Row label={label("Exit code", "Návratový kód")} value={session.exitCode ?? "—"} />
      <Row label="RAM" value={`${session.ramMb ?? "—"} MiB`} />
      <Row label={label("Log file", "Soubor logu")} value={session.logPath ?? "—"} />
      {session.error ? <p role="alert">{session.error}</p> : null}
      <pre className="runtime-probe-output">{session.output || label("Waiting for process output…", "Čeká na výstup procesu…")}</pre>
    </div>
  );
}
