#!/usr/bin/env bash
# Builds everything and runs every test. JR_PRESET=asan runs them under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
preset=${JR_PRESET:-release}
if [ "$preset" = clang ]; then jr_install_deps clang; else jr_install_deps; fi
jr_build "$preset"
ctest --preset "$preset" -j "${JR_JOBS:-$(nproc)}"
