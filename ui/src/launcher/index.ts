// The launcher: the runtime hook and its three views.
import "./launcher.css";

export { useRuntime } from "./useRuntime";
export { PlayArea } from "./PlayArea";
export { InstallProgressView } from "./InstallProgressView";
export { GameSettingsPanel } from "./GameSettingsPanel";
export { chooseLauncherAction } from "./logic";
export type { Runtime } from "./types";
