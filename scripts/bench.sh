#!/usr/bin/env bash
# Builds and runs the benchmarks (not tests): the installer against curl and aria2c on
# the same loopback world in interleaved rounds (medians, paired ratios, a verdict per
# goal), the second install and the launch plan against a 12-process openssl pass,
# hashing against openssl, the ways of putting a verified body in place, and the window
# against a bare WebKitGTK program. Installs what they need (aria2c, curl and openssl
# are the installer's baselines). VESK_BENCH_ROUNDS sets the installer's rounds
# (default 5). The figures are wall times: run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
for p in aria2 curl openssl; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "$p" </dev/null
  fi
done
# The window benchmark drives the program through WebKitWebDriver: a build configured for tests.
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_BUILD_BENCH=ON -DVESK_TEST_AUTOMATION=ON >/dev/null
cmake --build build-bench --target install_bench commit_bench
./build-bench/bench/commit/commit_bench
./build-bench/bench/install/install_bench
(cd ui && { [ -d node_modules ] || npm ci; } && npm run bench)

# The window: the program embeds ui/dist, built here for the stand-in on 127.0.0.1:3000 (the
# product's own setting fails closed); it runs with a private D-Bus session and keyring, so the
# sign-in it keeps is thrown away after.
for dir in tests/standin ui; do
  [ -d "$dir/node_modules" ] || (cd "$dir" && npm ci --no-audit --no-fund </dev/null)
done
(cd ui && VITE_CORE_API_ORIGIN=http://127.0.0.1:3000 npm run build </dev/null)
cmake --build build-bench --target window_bench
standin_pid=""
trap '[ -z "$standin_pid" ] || kill "$standin_pid"' EXIT
if ! (exec 3<>/dev/tcp/127.0.0.1/3000) 2>/dev/null; then
  node tests/standin/server.mjs >/dev/null &
  standin_pid=$!
  for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/3000) 2>/dev/null && break; sleep 0.1; done
fi
tests/shell/keyring/run-with-keyring.sh ./build-bench/bench/window/window_bench
