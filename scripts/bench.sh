#!/usr/bin/env bash
# Builds and runs the benchmarks (not tests): the installer against curl and aria2c on
# the same loopback world in interleaved rounds (medians, paired ratios, a verdict per
# goal), the second install and the launch plan against a 12-process openssl pass,
# hashing against openssl, and the ways of putting a verified body in place. Installs
# what they need (aria2c, curl and openssl are the baselines). VESK_BENCH_ROUNDS sets
# the rounds (default 5). The figures are wall times: run it on a quiet machine.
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
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_BUILD_BENCH=ON >/dev/null
cmake --build build-bench --target install_bench commit_bench
./build-bench/bench/commit/commit_bench
./build-bench/bench/install/install_bench
(cd ui && { [ -d node_modules ] || npm ci; } && npm run bench)
