#!/usr/bin/env bash
# Runs scripts/install-deps.sh against stand-ins: a `node` that reports a given version (or none at
# all), an `apt-cache` that offers a given nodejs, and `dpkg-query`, `apt-get` and `sudo` that only
# record their calls. A Node.js the interface cannot be built with must stop the script with one line
# before it installs or even looks up anything; a suitable one (or a suitable distribution package
# when there is none) must let it go on.
set -euo pipefail
script=${1:?usage: install_deps_test.sh PATH_TO_install-deps.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every system program except the ones stood in for.
mkdir "$work/system"
for dir in /usr/local/bin /usr/bin /bin /usr/sbin /sbin; do
  for program in "$dir"/*; do
    name=${program##*/}
    case $name in node | nodejs | npm | npx | corepack | apt-get | apt-cache | dpkg-query | sudo) continue ;; esac
    [ -e "$work/system/$name" ] || ln -s "$program" "$work/system/$name"
  done
done
stand_in() {  # NAME BODY
  printf '#!/bin/bash\n%s\n' "$2" >"$work/system/$1"
  chmod +x "$work/system/$1"
}
stand_in apt-get 'echo "apt-get $*" >>"$VESK_TEST_CALLS"'
stand_in sudo '"$@"'
stand_in dpkg-query 'echo "dpkg-query" >>"$VESK_TEST_CALLS"'
stand_in apt-cache 'printf "nodejs:\n  Installed: (none)\n  Candidate: %s\n" "$VESK_TEST_CANDIDATE"'
stand_in npm 'echo 11.0.0'

failures=0
# name | node --version ("absent": no node on the PATH) | apt's nodejs candidate | stops?
while IFS='|' read -r name version candidate stops; do
  rm -f "$work/system/node" "$work/calls" "$work/out" "$work/err"
  touch "$work/calls"
  if [ "$version" != absent ]; then stand_in node "echo '$version'"; fi
  rc=0
  env -i PATH="$work/system" HOME="$work" VESK_TEST_CALLS="$work/calls" VESK_TEST_CANDIDATE="$candidate" \
    "$work/system/bash" "$script" >"$work/out" 2>"$work/err" || rc=$?
  problem=""
  if [ "$stops" = yes ]; then
    [ "$rc" -ne 0 ] || problem="went on"
    [ "$(wc -l <"$work/err")" -eq 1 ] && [ ! -s "$work/out" ] || problem+=" did not print exactly one line"
    grep -q 'Node.js ^20.19.0, ^22.13.0 or >=24 is needed' "$work/err" || problem+=" did not name the version needed"
    grep -q 'https://nodejs.org' "$work/err" || problem+=" did not say how to get it"
    [ ! -s "$work/calls" ] || problem+=" ran $(head -1 "$work/calls") first"
  else
    [ "$rc" -eq 0 ] || problem="stopped ($(cat "$work/err"))"
    grep -q '^dpkg-query' "$work/calls" || problem+=" never looked up the packages"
    want_nodejs=no
    [ "$version" != absent ] || want_nodejs=yes
    has_nodejs=no
    grep -q '^apt-get install .* nodejs\( \|$\)' "$work/calls" && has_nodejs=yes
    [ "$has_nodejs" = "$want_nodejs" ] || problem+=" nodejs installed: $has_nodejs, expected $want_nodejs"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name: $problem"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done <<'CASES'
Debian 12's nodejs|v18.19.0|18.19.0+dfsg-6~deb12u2|yes
Node.js 20 before 20.19|v20.18.3|18.19.0+dfsg-6~deb12u2|yes
Node.js 22 before 22.13|v22.12.0|18.19.0+dfsg-6~deb12u2|yes
a node that answers nothing||18.19.0+dfsg-6~deb12u2|yes
Node.js 20.19|v20.19.0|18.19.0+dfsg-6~deb12u2|no
Node.js 24|v24.1.0|18.19.0+dfsg-6~deb12u2|no
no node, Debian 12 offers 18|absent|18.19.0+dfsg-6~deb12u2|yes
no node, nothing offered|absent|(none)|yes
no node, Debian 13 offers 20.19|absent|20.19.2+dfsg-1|no
CASES
exit $((failures > 0))
