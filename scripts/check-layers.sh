#!/usr/bin/env bash
# Checks the include arrows of the native code: a layer of src/ includes only itself and the layers below it,
# and a settings header of config/*/vesk/ is included only by the layers that own those settings.
# Reads every `#include` of src/ and config/ and places its target:
#  - "layer/…" and <layer/…>: that layer of src/; "vesk/…" and <vesk/…>: a settings header;
#  - any other "…" path (../shell/x.hpp, linux/x.hpp) is resolved against the including file's folder, as the
#    compiler first does, and placed by where it lands below src/ or config/;
#  - a "name.hpp" without a folder that is no neighbour is a generated header of the file's own target;
#  - any other <…> is a system or library header.
# An include it cannot place (a computed include, a path that leaves src/ and config/ or names no file) fails.
# Usage: scripts/check-layers.sh [ROOT]. Exits 1 naming each file, line and include that breaks a rule.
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

# The path with "." and ".." segments folded, without touching the file system ("" when it climbs above the root).
fold_path() {
  local -a parts=() out=()
  local part
  IFS=/ read -r -a parts <<<"$1"
  for part in "${parts[@]}"; do
    case $part in
      '' | .) ;;
      ..) ((${#out[@]} > 0)) || { echo ""; return; }; unset 'out[-1]' ;;
      *) out+=("$part") ;;
    esac
  done
  local IFS=/
  echo "${out[*]}"
}

# Checks one include target placed as "layer/…" or "vesk/…" (a path below src/ or a settings folder).
check_placed() {
  local where=$1 from=$2 target=$3 shown=$4
  local to=${target%%/*}
  if [[ $to == vesk ]]; then
    [[ $from == config ]] && return 0  # settings headers may build on one another
    local owners=${config_owners[${target#vesk/}]-}
    [[ -n $owners ]] || { fail "$where" "includes $shown, a settings header with no owners listed here"; return 0; }
    [[ " $owners " == *" $from "* ]] || fail "$where" "includes $shown; only these layers may: $owners"
  elif [[ -n ${rank[$to]+x} ]]; then
    if [[ $from == config ]]; then
      fail "$where" "includes $shown; settings headers include no layer"
    elif ((rank[$to] > rank[$from])); then
      fail "$where" "includes $shown: $from may not include $to, a layer above it (${layers[*]})"
    fi
  else
    fail "$where" "includes $shown, which is in no layer (${layers[*]}) and no settings folder"
  fi
}

# A path below the tree as "layer/…" or "vesk/…"; "" when it is in neither src/ nor a settings folder.
place_path() {
  case $1 in
    src/*) echo "${1#src/}" ;;
    config/vesk/* | config/*/vesk/*) echo "vesk/${1#*/vesk/}" ;;
    *) echo "" ;;
  esac
}

include_line='^[[:space:]]*#[[:space:]]*include'
while IFS= read -r -d '' file; do
  if [[ $file == config/* ]]; then from=config; else from=${file#src/}; from=${from%%/*}; fi
  if [[ $from != config && -z ${rank[$from]+x} ]]; then
    fail "$file" "src/$from is not in the layer order (${layers[*]})"
    continue
  fi
  dir=$(dirname "$file")
  while IFS=: read -r line text; do
    where="$file:$line"
    if [[ $text =~ $include_line[[:space:]]*\"([^\"]+)\" ]]; then
      target=${BASH_REMATCH[1]} shown="\"${BASH_REMATCH[1]}\""
      folded=$(fold_path "$target")
      first=${folded%%/*}
      if [[ $target != */* ]]; then
        continue  # the file's own neighbour or a generated header of its target
      fi
      # The including file's folder first, as the compiler looks; then the include folders src/ and config/.
      resolved=$(fold_path "$dir/$target")
      if [[ -n $resolved && -f $resolved ]]; then
        placed=$(place_path "$resolved")
        if [[ -z $placed ]]; then
          fail "$where" "includes $shown, which cannot be placed: $resolved is neither below src/ nor a settings folder"
        else
          check_placed "$where" "$from" "$placed" "$shown ($resolved)"
        fi
      elif [[ -n $folded && ( -n ${rank[$first]+x} || $first == vesk ) ]]; then
        check_placed "$where" "$from" "$folded" "$shown"
      else
        fail "$where" "includes $shown, which cannot be placed: it names no file below src/ or a settings folder"
      fi
    elif [[ $text =~ $include_line[[:space:]]*\<([^\>]+)\> ]]; then
      target=${BASH_REMATCH[1]} shown="<${BASH_REMATCH[1]}>"
      folded=$(fold_path "$target")
      first=${folded%%/*}
      if [[ -z $folded ]]; then
        fail "$where" "includes $shown, which cannot be placed"
      elif [[ $folded == */* && ( -n ${rank[$first]+x} || $first == vesk ) ]]; then
        check_placed "$where" "$from" "$folded" "$shown"
      fi  # otherwise a system or library header
    else
      fail "$where" "an include that cannot be placed (only \"…\" and <…> are read): ${text#"${text%%[![:space:]]*}"}"
    fi
  done < <(grep -nE "$include_line" "$file" || true)
done < <(find src config -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.cc' \) -print0 | sort -z)

if ((failures > 0)); then
  echo "check-layers: $failures problem(s) with the include arrows" >&2
  exit 1
fi
echo "check-layers: the includes of src/ and config/ follow the layer order"
