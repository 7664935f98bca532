#!/usr/bin/env bash
# Runs the end-to-end suite against the loopback build (build-loopback/, made by
# tests/e2e/build-loopback.sh) in an X server of its own, with a private home, D-Bus session and
# keyring, so nothing of the machine's own session is read or written.
# VESK_E2E_UPDATE_REFERENCES=1 writes the screenshots as the new reviewed pictures.
set -euo pipefail
cd "$(dirname "$0")/../.."
# The loopback deployment's ports are fixed: one run at a time on a machine.
exec 9>/tmp/wendrel-vesk-e2e.lock
flock 9
scratch=$(mktemp -d /tmp/vesk-e2e.XXXXXX)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT INT TERM
# -displayfd: the server picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 200); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$scratch/display" ] || { echo "Xvfb did not report its display" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$scratch/display")"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" XDG_CACHE_HOME="$scratch/home/cache"
export XDG_CONFIG_HOME="$scratch/home/config" XDG_RUNTIME_DIR="$scratch/run"
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 LANG=C.UTF-8
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export VESK_E2E_SCRATCH="$scratch"
dbus-run-session -- sh -c '
  printf "vesk-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 97
  exec node --test --test-concurrency=1 --test-reporter=spec tests/e2e/whole-road.test.mjs'
