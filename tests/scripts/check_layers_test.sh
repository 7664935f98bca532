#!/usr/bin/env bash
# scripts/check-layers.sh against scratch trees: every form of a wrong include must fail and be named,
# the allowed forms must pass, and so must the real tree. Usage: check_layers_test.sh REPO_ROOT
set -euo pipefail
repo=$(cd "$1" && pwd)
check=$repo/scripts/check-layers.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A small tree: two layers' headers, a settings header and a file outside both folders.
make_tree() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree/src/common" "$scratch/tree/src/shell" "$scratch/tree/src/webshell" \
    "$scratch/tree/src/install" "$scratch/tree/config/vesk"
  touch "$scratch/tree/src/common/b.hpp" "$scratch/tree/src/shell/app_run.hpp" "$scratch/tree/src/common/neighbour.hpp" \
    "$scratch/tree/config/vesk/window.hpp" "$scratch/tree/outside.hpp"
}

# expect_fail NAME FILE LINE: the check must fail and name FILE:1 and the include.
expect_fail() {
  local name=$1 file=$2 line=$3 output
  make_tree
  printf '%s\n' "$line" >"$scratch/tree/$file"
  if output=$(bash "$check" "$scratch/tree" 2>&1); then
    echo "FAIL: $name: passed"; failures=$((failures + 1))
  elif [[ $output != *"$file:1: "* ]]; then
    echo "FAIL: $name: did not name $file:1"; echo "$output"; failures=$((failures + 1))
  fi
}

expect_fail 'quoted layer path upwards' src/common/a.cpp '#include "shell/app_run.hpp"'
expect_fail 'angle layer path upwards' src/common/a.cpp '#include <shell/app_run.hpp>'
expect_fail 'relative path upwards' src/common/a.cpp '#include "../shell/app_run.hpp"'
expect_fail 'dot segments in a quoted path' src/common/a.cpp '#include "common/../shell/app_run.hpp"'
expect_fail 'dot segments in an angle path' src/common/a.cpp '#include <common/../shell/app_run.hpp>'
expect_fail 'settings header, quoted, not an owner' src/common/a.cpp '#include "vesk/window.hpp"'
expect_fail 'settings header, angle, not an owner' src/install/a.cpp '#include <vesk/window.hpp>'
expect_fail 'settings header, relative, not an owner' src/install/a.cpp '#include "../../config/vesk/window.hpp"'
expect_fail 'settings header without owners' src/shell/a.cpp '#include "vesk/unknown.hpp"'
expect_fail 'settings header including a layer' config/vesk/a.hpp '#include "common/b.hpp"'
expect_fail 'a path out of src and config' src/common/a.cpp '#include "../../outside.hpp"'
expect_fail 'a path naming no file' src/common/a.cpp '#include "../nowhere/x.hpp"'
expect_fail 'a computed include' src/common/a.cpp '#include VESK_HEADER'
expect_fail 'a folder that is no layer' src/common/a.cpp '#include "../../src/tools/x.hpp"'

# The allowed forms pass.
make_tree
cat >"$scratch/tree/src/shell/a.cpp" <<'CPP'
#include <vector>
#include <gtest/gtest.h>
#include "neighbour_or_generated.hpp"
#include "common/b.hpp"
#include <common/b.hpp>
#include "../common/b.hpp"
#include "vesk/window.hpp"
CPP
printf '#include "neighbour.hpp"\n' >"$scratch/tree/src/common/a.cpp"
if ! output=$(bash "$check" "$scratch/tree" 2>&1); then
  echo "FAIL: allowed forms refused"; echo "$output"; failures=$((failures + 1))
fi

if ! output=$(bash "$check" "$repo" 2>&1); then
  echo "FAIL: the real tree"; echo "$output"; failures=$((failures + 1))
fi

if ((failures > 0)); then
  echo "check_layers_test: $failures case(s) failed"
  exit 1
fi
echo "check_layers_test: every case as expected"
