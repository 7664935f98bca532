#!/usr/bin/env bash
# Runs clang-tidy-16 (checks in .clang-tidy) over the sources of src/, in parallel, from the compile database of
# a configured build (build/ unless given). Any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: configure the build first" >&2; exit 1; }
# The build compiles as C++23 with g++ options clang does not know. Clang 16 spells C++23 as c++2b and reports
# concepts as 201907, which hides libstdc++'s std::expected; it implements what that header needs.
# -Wno-sentinel: clang takes only a literal null as the end of a variadic list, so it flags the keyring code's
# typed null `end_of_attributes`, which g++ (the compiler of the build) accepts.
extra=(-extra-arg=-std=c++2b -extra-arg=-Wno-unknown-warning-option -extra-arg=-Wno-sentinel
  -extra-arg=-U__cpp_concepts -extra-arg=-D__cpp_concepts=202002L)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy-16 -quiet -p "$build" -j "${TIDY_JOBS:-$(nproc)}" "${extra[@]}" "^$PWD/src/" >"$log" 2>&1 || status=$?
# Keep the findings, drop the per-file command lines and clang's counts.
grep -vE '^(clang-tidy-16 |[0-9]+ warnings? (and [0-9]+ errors? )?generated|Suppressed [0-9]+ warnings|Use -header-filter)' "$log" || true
if [ "$status" -ne 0 ]; then
  echo "check-tidy: clang-tidy found faults (above)" >&2
  exit 1
fi
echo "check-tidy: $(grep -c "\"file\": \"$PWD/src/" "$build/compile_commands.json") files of src/ clean"
