#!/usr/bin/env bash
# Builds the game and plays it in a window. Extra arguments go to jelly-race.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
jr_install_deps
jr_build release --target jelly-race
exec build/release/apps/jelly-race/jelly-race "$@"
