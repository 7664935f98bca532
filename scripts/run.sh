#!/usr/bin/env bash
# Builds what the window needs and opens it: the stand-in deployment (-DVESK_DEPLOYMENT=standin:
# the production values, but the Core API is the local stand-in; it says so at start), its
# interface (build-run/ui-dist, made for that origin and embedded) and the program alone, in
# build-run/ without the tests. Work is skipped when nothing changed since
# the last run: npm ci only when a lock file changed, the interface rebuilt only when its sources
# changed, and Ninja rebuilds only what changed. Starts the local stand-in Core API on
# 127.0.0.1:3000 when nothing listens there yet. Without a display it runs under a private Xvfb.
# Arguments go to the program. ./scripts/test.sh builds and tests everything in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
out=build-run
dist=$out/ui-dist
standin_origin=http://127.0.0.1:3000
mkdir -p "$out"

# npm ci in the folder $1 when its lock file differs from the one last installed there.
npm_modules() {
  local dir=$1 stamp=$1/node_modules/.vesk-lock.sha256 lock
  [ -f "$dir/package-lock.json" ] || return 0
  lock=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
  if [ "$(cat "$stamp" 2>/dev/null)" != "$lock" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund </dev/null)
    echo "$lock" >"$stamp"
  fi
}

# One digest over every file the interface build reads, and over the build it made, so a build
# made by other means (the test command) or a changed source both lead to a new build.
interface_sources_digest() {
  (cd ui && find src public index.html package.json package-lock.json vite.config.ts scripts/build-settings.mjs tsconfig.json \
      ../config/interface.env -type f -print0 | sort -z | xargs -0 sha256sum) | sha256sum | cut -d' ' -f1
}
interface_build_digest() {
  [ -f "$dist/index.html" ] || return 0
  (cd "$dist" && find . -type f -print0 | sort -z | xargs -0 sha256sum) | sha256sum | cut -d' ' -f1
}

npm_modules tests/standin
if [ -f ui/package.json ]; then
  npm_modules ui
  stamp=$out/interface.stamp
  if [ "$(cat "$stamp" 2>/dev/null)" != "$(interface_sources_digest) $(interface_build_digest)" ]; then
    (cd ui && VITE_CORE_API_ORIGIN=$standin_origin npx vite build --logLevel warn --outDir "../$dist" \
      --emptyOutDir </dev/null)
    echo "$(interface_sources_digest) $(interface_build_digest)" >"$stamp"
  fi
fi

if [ ! -f "$out/build.ninja" ] || ! grep -qx 'VESK_DEPLOYMENT:STRING=standin' "$out/CMakeCache.txt"; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_BUILD_TESTS=OFF -DVESK_DEPLOYMENT=standin \
    -DVESK_UI_DIST="$PWD/$dist" "${launcher[@]}" >/dev/null
fi
cmake --build "$out" --target PoltaruVesk -j "$(nproc)"

standin_pid="" xvfb_pid="" scratch=""
cleanup() {
  [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$scratch" ] && rm -rf "$scratch"
  return 0
}
trap cleanup EXIT
if [ -f tests/standin/server.mjs ] && ! (exec 3<>/dev/tcp/127.0.0.1/3000) 2>/dev/null; then
  node tests/standin/server.mjs &
  standin_pid=$!
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  tests/support/with-xvfb.sh "./$out/src/app/PoltaruVesk" "$@"
else
  "./$out/src/app/PoltaruVesk" "$@"
fi
