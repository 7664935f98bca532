#!/usr/bin/env bash
# Builds the interface and the application (the program embeds ui/dist, or the shell's fixture
# interface while there is no interface build), starts the local stand-in Core API on
# 127.0.0.1:3000 when it exists and nothing listens there yet, and opens the window. Without a
# display it runs on a private Xvfb. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

standin_pid=""
stop_standin() { [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null || true; }
trap stop_standin EXIT
standin=$(ls tests/standin/server.* 2>/dev/null | head -n 1 || true)
if [ -n "$standin" ] && ! (exec 3<>/dev/tcp/127.0.0.1/3000) 2>/dev/null; then
  if [ -f tests/standin/package.json ] && [ ! -d tests/standin/node_modules ]; then
    (cd tests/standin && npm ci --no-audit --no-fund </dev/null)
  fi
  node "$standin" &
  standin_pid=$!
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  tests/support/with-xvfb.sh ./build/src/app/PoltaruVesk "$@"
else
  ./build/src/app/PoltaruVesk "$@"
fi
