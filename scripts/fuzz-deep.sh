#!/usr/bin/env bash
# A long libFuzzer run of every parser (not part of CI, which keeps its short ctest run).
# Builds the fuzz targets with AddressSanitizer and UBSan in build-fuzz/, then runs each
# target for a fixed number of inputs, a few targets at a time, over a corpus kept between
# runs in build-fuzz/deep-corpus/<target> and seeded from tests/fuzz/seeds/.
#
#   scripts/fuzz-deep.sh [--runs N] [--parallel P] [target ...]
#
# Defaults: 10,000,000 inputs per target, 4 targets at once (one core each). At the end a
# table gives the inputs run and the crashes found per target; a crash leaves its input as
# build-fuzz/deep-artifacts/<target>/crash-* (add it to the target's seeds once fixed).
# Exit status 1 when any target crashed.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=10000000
parallel=4
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --parallel) parallel="$2"; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

build=build-fuzz
cmake -S . -B "$build" -G Ninja -DVESK_FUZZ=ON -DVESK_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --target fuzz_targets -j "$parallel"

if [ ${#targets[@]} -eq 0 ]; then
  for source in tests/fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

# The seed folder of each target (tests/fuzz/seeds/<name without _fuzz>).
seed_dir() {
  local name="${1%_fuzz}"
  if [ -d "tests/fuzz/seeds/$name" ]; then
    echo "tests/fuzz/seeds/$name"
  fi
}

# Longest input per target: the URL parser costs most per byte, and its states all show
# within a hundred bytes.
max_len_of() {
  case "$1" in
    url_fuzz) echo 128 ;;
    *) echo 2048 ;;
  esac
}

run_one() {
  local target="$1" runs="$2" build="$3"
  local corpus="$build/deep-corpus/$target" artifacts="$build/deep-artifacts/$target"
  local log="$build/deep-logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  local seeds
  seeds="$(seed_dir "$target")"
  # -use_value_profile: g++ gives comparison traces only, so they are the feedback.
  "$build/tests/fuzz/$target" -use_value_profile=1 -runs="$runs" -max_len="$(max_len_of "$target")" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" $seeds >"$log" 2>&1 || true
}
export -f run_one seed_dir max_len_of

printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {} "$runs" "$build"

crashed=0
printf '%-24s %14s %8s\n' target executions crashes
for target in "${targets[@]}"; do
  log="$build/deep-logs/$target.log"
  executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1 || true)
  crashes=$(find "$build/deep-artifacts/$target" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' \
    -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-24s %14s %8s\n' "$target" "${executions:-?}" "$crashes"
  if [ "$crashes" -ne 0 ]; then crashed=1; fi
done
exit "$crashed"
