// Lint rules for the interface: ESLint's and typescript-eslint's recommended sets, and the React hooks plugin's
// recommended set with every rule raised to an error (a broken hook order or a stale dependency is a bug players see).
import { readdirSync } from "node:fs";
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// Folders of src/. Base layers sit below the features and may be imported by any of them: config, the
// native bridge (src/bridge.ts), the request layer (api), the texts (i18n), the signed-in session every
// page reads (auth) and the pieces several features use (shared). Every other folder with code is a
// feature: it imports base layers only, never another feature and never the shell. The shell composes
// the features, and main.tsx starts the shell. A base layer imports no feature and no shell either.
const BASE_LAYERS = ["config", "api", "i18n", "auth", "shared"];
const SHELL = "shell";
const FEATURES = readdirSync(new URL("./src/", import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory() && ![...BASE_LAYERS, SHELL, "styles"].includes(entry.name))
  .map((entry) => entry.name);

// A relative import that climbs out of the importing file's folder into one of `folders`.
const importsOf = (folders, message) => ({
  regex: `^(\\.\\./)+(${folders.join("|")})(/|$)`,
  message,
});

const importBoundaries = [
  ...FEATURES.map((feature) => ({
    files: [`src/${feature}/**/*.{ts,tsx}`],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            importsOf(
              FEATURES.filter((other) => other !== feature),
              "A feature imports no other feature: move what both use into src/shared/ (or src/api/ for requests).",
            ),
            importsOf([SHELL], "A feature never imports the shell: the shell passes down what a feature needs."),
          ],
        },
      ],
    },
  })),
  {
    files: BASE_LAYERS.map((base) => `src/${base}/**/*.{ts,tsx}`).concat("src/bridge.ts"),
    rules: {
      "no-restricted-imports": [
        "error",
        { patterns: [importsOf([...FEATURES, SHELL], "A base layer imports no feature and no shell.")] },
      ],
    },
  },
];

const hooksAsErrors = Object.fromEntries(
  Object.keys(reactHooks.configs.flat.recommended.rules).map((rule) => [rule, "error"]),
);

export default tseslint.config(
  { ignores: ["dist/", "node_modules/", "test-results/", "tests/e2e/output/"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    languageOptions: { globals: globals.browser },
    rules: {
      ...hooksAsErrors,
      // A leading underscore marks a parameter or binding kept for its position or to leave it out of a rest.
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_", ignoreRestSiblings: true },
      ],
    },
  },
  ...importBoundaries,
  {
    files: ["**/*.test.{ts,tsx}", "tests/**"],
    rules: {
      // Switched off in tests: a probe component hands a hook's result to the test through an outer variable.
      "react-hooks/globals": "off",
      // Switched off in tests: they read the stand-in's untyped JavaScript state and its JSON answers.
      "@typescript-eslint/no-explicit-any": "off",
    },
  },
  {
    files: ["scripts/**/*.{js,mjs}", "*.config.{js,ts}", "tests/**"],
    languageOptions: { globals: globals.node },
  },
);
