#!/usr/bin/env bash
# Builds and runs the benchmarks (not tests): the installer against aria2c and curl on
# the same loopback world, and file hashing against openssl. Installs what they need.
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
cmake --build build-bench --target install_bench
./build-bench/bench/install/install_bench
(cd ui && { [ -d node_modules ] || npm ci; } && npm run bench)
