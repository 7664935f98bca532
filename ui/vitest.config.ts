import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";

const configDir = fileURLToPath(new URL("../config", import.meta.url));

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
