#!/usr/bin/env bash
# Builds everything (the browser build too) and runs every test. JR_PRESET=asan runs
# them under the sanitizers.
# The default run also builds the fuzz targets and runs each for a short bounded
# time on its seeds (JR_FUZZ=0 leaves that out).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
preset=${JR_PRESET:-release}
fuzz=${JR_FUZZ:-1}
[ "$preset" = release ] || fuzz=0
extra=()
[ "$preset" = clang ] && extra+=("${JR_CLANG_PACKAGES[@]}")
[ "$preset" = fuzz ] || [ "$fuzz" = 1 ] && extra+=("${JR_FUZZ_PACKAGES[@]}")
jr_install_deps "${extra[@]}" "${JR_TEST_PACKAGES[@]}" "${JR_WEB_PACKAGES[@]}" "${JR_WEB_TEST_PACKAGES[@]}"
jr_build "$preset"
# The browser build and the Node packages its tests (label web) drive Chromium with.
jr_build web
jr_web_test_modules
ctest --preset "$preset" -j "${JR_JOBS:-$(nproc)}"
if [ "$fuzz" = 1 ]; then
  jr_build fuzz
  ctest --preset fuzz -j "${JR_JOBS:-$(nproc)}"
fi
