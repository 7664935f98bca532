#!/usr/bin/env bash
# Builds the application and opens its window against the local stand-in Core API.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec ./build/src/app/PoltaruVesk "$@"
