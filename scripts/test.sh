#!/usr/bin/env bash
# Builds everything and runs every test: native (CTest) and interface (Vitest, Playwright).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh --werror
jobs=$(nproc)
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600 </dev/null)
if [ -f ui/package.json ]; then
  (cd ui && npm test </dev/null)
fi
