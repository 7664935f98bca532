#!/usr/bin/env bash
# Builds the loopback deployment (tests only) into build-loopback/: the real interface made for the
# stand-in Core API's loopback origin, embedded in the program, which is built without the tests and
# configured for tests, so WebKitWebDriver may drive it (--automation).
# Usage: tests/e2e/build-loopback.sh [--werror]
set -euo pipefail
cd "$(dirname "$0")/../.."
werror=OFF
[ "${1:-}" = "--werror" ] && werror=ON
# shellcheck source=../../config/loopback/ports.env
. config/loopback/ports.env
out=build-loopback
mkdir -p "$out"
(cd ui && VITE_CORE_API_ORIGIN="http://127.0.0.1:$VESK_LOOPBACK_CORE_API_PORT" \
  npx vite build --logLevel warn --outDir "../$out/ui-dist" --emptyOutDir </dev/null)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_WERROR="$werror" -DVESK_BUILD_TESTS=OFF \
  -DVESK_DEPLOYMENT=loopback -DVESK_TEST_AUTOMATION=ON -DVESK_UI_DIST="$PWD/$out/ui-dist" "${launcher[@]}" >/dev/null
cmake --build "$out" --target PoltaruVesk -j "${VESK_BUILD_JOBS:-$(nproc)}"
