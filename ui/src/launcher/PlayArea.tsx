import { Download, Play, RefreshCw } from "lucide-react";
import { OWN_SERVER_SLUG } from "../config/constants";
import { useTranslation } from "../i18n";
import { PROFILE_LABEL, ownServerAddress } from "./constants";
import { InstallProgressView } from "./InstallProgressView";
import { chooseLauncherAction, hasInstalledProfileObject } from "./logic";
import type { LauncherAction, Runtime } from "./types";

// A player count the document left out (or sent as something else) reads as a dash.
const countText = (value: number | null | undefined) => (typeof value === "number" ? String(value) : "—");

const PREPARE_PROFILE_HINT = "Prepare POLTARU 26.3 in Minecraft Launcher. See the Windows setup guide.";

export function playAreaDecision(runtime: Runtime): LauncherAction {
  if (hasInstalledProfileObject(runtime.release)) return "play";
  return chooseLauncherAction(runtime.status?.installedVersion ?? null, runtime.release.release?.version ?? null);
}

// Installing is offered only where the native side has a test installer (macOS on ARM).
export function mayInstall(runtime: Runtime): boolean {
  return runtime.releaseOnline && runtime.release.installationEnabled === true && runtime.status?.os === "macos" && runtime.status?.arch === "aarch64";
}

export function mayPlay(runtime: Runtime): boolean {
  return (
    runtime.releaseOnline &&
    runtime.release.launchEnabled === true &&
    (!hasInstalledProfileObject(runtime.release) || runtime.managedCindral || runtime.installedProfile)
  );
}

// The play button of the own server's hero, with its status line and hints.
export function PlayArea({ runtime, onPlay }: { runtime: Runtime; onPlay: (slug: string) => void }) {
  const { t } = useTranslation();
  const decision = playAreaDecision(runtime);
  const disabled = runtime.busy || (decision === "play" ? !mayPlay(runtime) : !mayInstall(runtime));
  const Icon = decision === "install" ? Download : decision === "update" ? RefreshCw : Play;
  const names = { play: t("Play"), install: t("Install"), update: t("Update") };

  let text: string;
  if (runtime.sessionActive) text = runtime.session?.game ? t("Minecraft is running") : t("JVM test is running");
  else if (runtime.installing) text = decision === "update" ? t("Updating…") : t("Installing…");
  else if (runtime.sessionBusy) text = t("Launching…");
  else if (runtime.busy) text = t("Checking…");
  else text = names[decision];

  const click = () => {
    if (decision === "play") onPlay(OWN_SERVER_SLUG);
    else void runtime.install();
  };

  const server = runtime.server;
  const hasProfile = hasInstalledProfileObject(runtime.release);
  return (
    <div className="play-area">
      <button type="button" className="primary-button play-button" disabled={disabled} onClick={click}>
        <Icon size={20} />
        {text}
      </button>
      <div className="server-status">
        {server.state === "online" ? (
          <span>
            {t("Server online")} · {countText(server.onlinePlayers)}/{countText(server.maxPlayers)} {t("Players online").toLowerCase()} · <code>{ownServerAddress}</code>
          </span>
        ) : server.state === "offline" ? (
          <span>{t("Server offline")}</span>
        ) : (
          <span>{t("Server status unavailable")}</span>
        )}
      </div>
      {!runtime.releaseOnline ? <small>{t("Game package could not be verified.")}</small> : null}
      {runtime.installedProfile || runtime.status?.managedCindralReady ? <small>{PROFILE_LABEL}</small> : null}
      {!runtime.managedCindral && hasProfile && runtime.status && !runtime.status.cindralProfileReady ? <small>{PREPARE_PROFILE_HINT}</small> : null}
      {runtime.releaseOnline && decision === "play" && !runtime.release.launchEnabled ? <small>{t("Launching from Vesk is disabled.")}</small> : null}
      <InstallProgressView runtime={runtime} />
    </div>
  );
}
