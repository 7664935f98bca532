#!/bin/sh
# Runs the given program on a private Xvfb display and stops the server afterwards.
# The server picks a free display number itself and reports it (-displayfd), so any number of
# these can start at once: nothing guesses a number that another run may take first.
# Usage: with-xvfb.sh PROGRAM [ARGS...]   (VESK_XVFB_SCREEN overrides the 1920x1200x24 screen)
set -eu
if [ "$#" -eq 0 ]; then
  echo "usage: with-xvfb.sh PROGRAM [ARGS...]" >&2
  exit 2
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vesk-xvfb.XXXXXX")
server=""
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
  fi
  rm -rf "$scratch"
}
trap stop_server EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# The number arrives in a regular file: Xvfb writes it, with its newline, once it accepts clients.
: >"$scratch/display"
Xvfb -displayfd 3 -screen 0 "${VESK_XVFB_SCREEN:-1920x1200x24}" -nolisten tcp -noreset \
  3>"$scratch/display" </dev/null >"$scratch/server.log" 2>&1 &
server=$!
waited=0
until [ "$(wc -l <"$scratch/display")" -ge 1 ]; do
  if ! kill -0 "$server" 2>/dev/null; then
    echo "with-xvfb.sh: Xvfb ended before it reported its display:" >&2
    cat "$scratch/server.log" >&2
    exit 1
  fi
  # A loaded machine can take a while to bring a server up; give it a minute.
  if [ "$waited" -ge 1200 ]; then
    echo "with-xvfb.sh: Xvfb did not report its display within 60 s" >&2
    exit 1
  fi
  sleep 0.05
  waited=$((waited + 1))
done
number=$(head -n 1 "$scratch/display")
case "$number" in
  '' | *[!0-9]*) echo "with-xvfb.sh: Xvfb reported no display number" >&2; exit 1 ;;
esac
DISPLAY=":$number"
export DISPLAY
# No cookie file is made: the server only listens on its local socket.
unset XAUTHORITY WAYLAND_DISPLAY

status=0
"$@" || status=$?
exit "$status"
