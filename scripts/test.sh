#!/usr/bin/env bash
# Builds everything and runs every test. JR_PRESET=asan runs them under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
jr_install_deps
preset=${JR_PRESET:-release}
jr_build "$preset"
ctest --preset "$preset" -j "${JR_JOBS:-$(nproc)}"
