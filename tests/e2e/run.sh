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
# A private folder whose name is ten random digits: the settings page shows the game folder under
# it, and digits are all one width, so the page's layout does not change from run to run.
scratch=
for _ in 1 2 3 4 5; do
  candidate=/tmp/vesk-e2e.$(printf '%010d' "$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')")
  if mkdir -m 700 "$candidate" 2>/dev/null; then
    scratch=$candidate
    break
  fi
done
[ -n "$scratch" ] || { echo "no private scratch folder could be made under /tmp" >&2; exit 1; }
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
