import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { applyBuildSettings } from "./scripts/build-settings.mjs";

const configDir = fileURLToPath(new URL("../config", import.meta.url));
// The logic tests see the build settings a production build gets.
applyBuildSettings(`${configDir}/interface.env`);

// Logic tests only; the browser suite has its own configuration (vitest.e2e.config.ts).
export default defineConfig({
  envDir: configDir,
  plugins: [react()],
  test: {
    include: ["src/**/*.test.{ts,tsx}", "tests/e2e/support/**/*.test.ts"],
    environment: "jsdom",
    passWithNoTests: true,
  },
});
