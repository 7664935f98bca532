#!/usr/bin/env bash
# Runs the end-to-end suite against the loopback build (build-loopback/, made by
# tests/e2e/build-loopback.sh) on an X server of its own, with a private home, D-Bus session and
# keyring, so nothing of the machine's own session is read or written.
# VESK_E2E_UPDATE_REFERENCES=1 writes the screenshots as the new reviewed pictures.
set -euo pipefail
cd "$(dirname "$0")/../.."
# The loopback deployment's ports are fixed: one run at a time on a machine.
exec 9>/tmp/wendrel-vesk-e2e.lock
flock 9
scratch=$(mktemp -d /tmp/vesk-e2e.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" XDG_CACHE_HOME="$scratch/home/cache"
export XDG_CONFIG_HOME="$scratch/home/config" XDG_RUNTIME_DIR="$scratch/run"
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 LANG=C.UTF-8
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export VESK_E2E_SCRATCH="$scratch"
status=0
tests/support/with-xvfb.sh dbus-run-session -- sh -c '
  printf "vesk-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 97
  exec node --test --test-concurrency=1 --test-reporter=spec tests/e2e/whole-road.test.mjs' || status=$?
exit "$status"
