#!/usr/bin/env bash
# Builds the interface (when present) and the native program into build/.
# --werror turns compiler warnings into errors (used by the test command and CI).
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
[ "${1:-}" = "--werror" ] && werror=ON
if [ -f tests/standin/package.json ]; then
  (cd tests/standin && npm ci --no-audit --no-fund </dev/null)
fi
if [ -f ui/package.json ]; then
  (cd ui && npm ci --no-audit --no-fund </dev/null && npm run build </dev/null)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_WERROR="$werror" >/dev/null
cmake --build build -j "$(nproc)"
