#!/usr/bin/env bash
# Checks the include arrows of the native code: a layer of src/ includes only itself and the layers below it,
# and a settings header of config/vesk/ is included only by the layers that own those settings.
# Reads every `#include "…"` line of src/ and config/; an include without a folder is the file's own
# (a neighbour or a generated header) and is not checked. Exits 1 naming each file and include that breaks a rule.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The layers, lowest first.
layers=(common platform routines install runtime webshell shell app)

# Who owns each settings header:
#  - app_identity: the program's name, version and user agent, stamped on requests and windows: routines and up.
#  - deployment: the Core API origin, download hosts and pins: the code that reaches those hosts (routines,
#    install, runtime) and the session, which files the player's sign-in under the Core API origin (shell).
#  - deployment_origin: which deployment this build is and its Core API origin (included through deployment):
#    the same layers as deployment; the application shell names a build that is not production at start.
#  - deployment_transport: how downloads reach their hosts: the HTTP client (routines) and the application
#    shell, which says at start where a build that is not production downloads from.
#  - window, permissions, plugins, updater: the main window, what its pages may call, and its plugins:
#    the window shell (webshell) and the application shell that sets it up (shell).
declare -A config_owners=(
  [app_identity.hpp]="routines install runtime webshell shell app"
  [deployment.hpp]="routines install runtime shell"
  [deployment_origin.hpp]="routines install runtime shell"
  [deployment_transport.hpp]="routines shell"
  [window.hpp]="webshell shell"
  [permissions.hpp]="webshell shell"
  [plugins.hpp]="webshell shell"
  [updater.hpp]="webshell shell"
)

declare -A rank=()
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

failures=0
fail() { echo "$1: $2" >&2; failures=$((failures + 1)); }

while IFS= read -r -d '' file; do
  if [[ $file == config/* ]]; then from=config; else from=${file#src/}; from=${from%%/*}; fi
  if [[ $from != config && -z ${rank[$from]+x} ]]; then
    fail "$file" "src/$from is not in the layer order (${layers[*]})"
    continue
  fi
  while IFS=: read -r line target; do
    target=${target#*\"}; target=${target%%\"*}
    [[ $target == */* ]] || continue
    to=${target%%/*}
    if [[ $to == vesk && $from == config ]]; then
      continue  # settings headers may build on one another
    elif [[ $to == vesk ]]; then
      owners=${config_owners[${target#vesk/}]-}
      [[ -n $owners ]] || { fail "$file:$line" "includes \"$target\", a settings header with no owners listed here"; continue; }
      [[ " $owners " == *" $from "* ]] ||
        fail "$file:$line" "includes \"$target\"; only these layers may: $owners"
    elif [[ -n ${rank[$to]+x} ]]; then
      if [[ $from == config ]]; then
        fail "$file:$line" "includes \"$target\"; settings headers include no layer"
      elif ((rank[$to] > rank[$from])); then
        fail "$file:$line" "includes \"$target\": $from may not include $to, a layer above it (${layers[*]})"
      fi
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find src config -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.cc' \) -print0 | sort -z)

if ((failures > 0)); then
  echo "check-layers: $failures problem(s) with the include arrows" >&2
  exit 1
fi
echo "check-layers: the includes of src/ and config/ follow the layer order"
