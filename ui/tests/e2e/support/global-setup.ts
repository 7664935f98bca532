// Starts the Core API stand-in, builds the interface for production with the stand-in as its Core API
// origin, and serves the build. One of each for the whole browser suite.
import { fileURLToPath } from "node:url";
import { build } from "vite";
import type { TestProject } from "vitest/node";
import { serveFolder } from "./static-server";
// @ts-expect-error: plain JavaScript module without types
import { createStandin } from "../../../../tests/standin/server.mjs";

declare module "vitest" {
  export interface ProvidedContext {
    standinOrigin: string;
    appUrl: string;
  }
}

const uiRoot = fileURLToPath(new URL("../../../", import.meta.url));
// VESK_E2E_OUT_DIR gives a run its own build folder, so two runs at once do not share one.
const outDir = process.env.VESK_E2E_OUT_DIR || fileURLToPath(new URL("../output/dist", import.meta.url));

export default async function setup(project: TestProject) {
  const standin = await createStandin({ port: 0 });
  process.env.VITE_CORE_API_ORIGIN = standin.origin;
  // The test runner sets NODE_ENV=test, which would give a development build of React.
  const nodeEnv = process.env.NODE_ENV;
  process.env.NODE_ENV = "production";
  try {
    await build({ root: uiRoot, mode: "production", logLevel: "warn", build: { outDir, emptyOutDir: true } });
  } finally {
    process.env.NODE_ENV = nodeEnv;
  }
  const site = await serveFolder(outDir);
  standin.state.allowedOrigins.push(site.origin);
  project.provide("standinOrigin", standin.origin);
  project.provide("appUrl", `${site.origin}/index.html`);
  return async () => {
    await site.close();
    await standin.close();
  };
}
