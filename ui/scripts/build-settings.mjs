// The interface's build settings (config/interface.env, NAME=value lines) as defaults of the
// environment Vite reads its VITE_ variables from: a variable already set wins, so a build made
// for another Core API (./scripts/run.sh, the end-to-end suites) passes its own.
import { readFileSync } from "node:fs";

export function applyBuildSettings(file) {
  for (const line of readFileSync(file, "utf8").split("\n")) {
    const setting = /^([A-Z_][A-Z0-9_]*)=(.*)$/.exec(line.trim());
    if (setting && process.env[setting[1]] === undefined) process.env[setting[1]] = setting[2];
  }
}
