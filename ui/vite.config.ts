import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { applyBuildSettings } from "./scripts/build-settings.mjs";

// The Core API origin is a build setting kept with the other deployment values in config/.
const configDir = fileURLToPath(new URL("../config", import.meta.url));
applyBuildSettings(`${configDir}/interface.env`);

export default defineConfig({
  base: "./",
  envDir: configDir,
  envPrefix: "VITE_",
  plugins: [react()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 2000,
  },
});
