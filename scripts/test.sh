#!/usr/bin/env bash
# Builds everything and runs every test: native (CTest) and interface (Vitest, Playwright).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh --werror
jobs=$(nproc)
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600 </dev/null)
# A short, repeatable libFuzzer run of every parser (fixed seed, bounded input count).
cmake -S . -B build-fuzz -G Ninja -DVESK_FUZZ=ON -DVESK_BUILD_TESTS=ON >/dev/null
cmake --build build-fuzz --target fuzz_targets -j "$jobs"
ctest --test-dir build-fuzz -L fuzz --output-on-failure -j "$jobs" </dev/null
if [ -f ui/package.json ]; then
  (cd ui && npm test </dev/null)
fi
# The whole system in the real window: the loopback build (its own folder) and the end-to-end suite.
bash tests/e2e/build-loopback.sh --werror
bash tests/e2e/run.sh </dev/null
