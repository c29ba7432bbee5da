#!/usr/bin/env bash
# Runs one fuzz target for longer: scripts/fuzz.sh TARGET MINUTES [libFuzzer options]
# (targets: the names in tests/fuzz/CMakeLists.txt, e.g. sound, template). Builds the
# fuzz preset first; a finding is written to build/fuzz/findings/ and ends the run with
# a non-zero status. Extra options go to libFuzzer, e.g. -workers=2 -jobs=2.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET MINUTES [libFuzzer options]" >&2
  exit 2
fi
target=$1 minutes=$2
shift 2
source scripts/deps.sh
jr_install_deps "${JR_FUZZ_PACKAGES[@]}"
jr_build fuzz --target "fuzz_$target"
build=build/fuzz
mapfile -t seeds < "$build/seeds/$target.txt"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
exec "$build/tests/fuzz/fuzz_$target" -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/findings/$target-" "$@" "$build/corpus/$target" "${seeds[@]}"
