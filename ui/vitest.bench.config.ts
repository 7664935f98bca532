import { defineConfig } from "vitest/config";

// The browser benchmark of long lists (bench/ui/): the browser suite's set-up (production build, stand-in
// Core API, Chromium), its own files. It measures and prints; it is not part of the tests.
export default defineConfig({
  test: {
    dir: "../bench/ui",
    include: ["**/*.bench.ts"],
    globals: true,
    environment: "node",
    globalSetup: ["tests/e2e/support/global-setup.ts"],
    testTimeout: 10 * 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
