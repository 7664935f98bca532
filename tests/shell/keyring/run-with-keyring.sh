#!/bin/sh
# Runs the given program inside a private D-Bus session with a fresh, unlocked keyring whose
# files live in a temporary folder, so no real keyring is ever read or written.
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
# No display: an unlock prompt fails at once instead of waiting for someone to answer it.
unset DISPLAY WAYLAND_DISPLAY
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A test that brings its own prompter names it here; the daemon then sends every prompt to it.
if [ -n "${VESK_TEST_KEYRING_PROMPTER:-}" ]; then export GNOME_KEYRING_TEST_PROMPTER="$VESK_TEST_KEYRING_PROMPTER"; fi
status=0
dbus-run-session -- sh -c '
  printf "vesk-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 97
  VESK_TEST_KEYRING=isolated exec "$@"' sh "$@" || status=$?
exit "$status"
