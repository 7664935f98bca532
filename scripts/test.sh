#!/usr/bin/env bash
# Checks and builds everything and runs every test: the layer, format and clang-tidy checks, native (CTest), and
# the interface's type check, lint and tests (Vitest, Playwright).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-layers.sh
bash scripts/check-format.sh
bash scripts/build.sh --werror
bash scripts/check-tidy.sh build
jobs=$(nproc)
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600 </dev/null)
# A short, repeatable libFuzzer run of every parser (fixed seed, bounded input count).
cmake -S . -B build-fuzz -G Ninja -DVESK_FUZZ=ON -DVESK_BUILD_TESTS=ON >/dev/null
cmake --build build-fuzz --target fuzz_targets -j "$jobs"
ctest --test-dir build-fuzz -L fuzz --output-on-failure -j "$jobs" </dev/null
if [ -f ui/package.json ]; then
  (cd ui && npm run typecheck </dev/null && npm run lint </dev/null && npm test </dev/null)
fi
# The whole system in the real window: the loopback build (its own folder) and the end-to-end suite.
bash tests/e2e/build-loopback.sh --werror
bash tests/e2e/run.sh </dev/null
