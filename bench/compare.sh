#!/usr/bin/env bash
# Measures one benchmark of two builds side by side: each is built in its own
# folder, then the two run in turn on the same pinned cores (--core: one core or a
# taskset list such as 9,10), so both see the same machine state. Prints, per
# benchmark, the ratio B/A of real time over the paired runs (min, median,
# max): below 1 means B is faster.
#
#   bench/compare.sh [--runs N] [--core C] [--flags-a F] [--flags-b F] REV_A REV_B BENCH [ARGS...]
#
# REV_A and REV_B are git revisions ("." is the work tree as it is now); --flags-a
# and --flags-b add compiler flags to one side (the same revision twice with two
# flag sets compares flags). BENCH is a bench target such as bench_elastic_mesh;
# ARGS go to the benchmark (for example --benchmark_filter=/5).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=9 core=2 flags_a="" flags_b=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --flags-a) flags_a=$2; shift 2 ;;
    --flags-b) flags_b=$2; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) break ;;
  esac
done
[ $# -ge 3 ] || { echo "usage: bench/compare.sh [--runs N] [--core C] [--flags-a F] [--flags-b F] REV_A REV_B BENCH [ARGS...]" >&2; exit 2; }
rev_a=$1 rev_b=$2 bench=$3; shift 3
root=$PWD out=$root/build/compare
mkdir -p "$out"

# Builds one side and prints the benchmark's path.
build_side() {
  local rev=$1 flags=$2 name=$3 src
  if [ "$rev" = . ]; then
    src=$root
  else
    src=$out/src-$name
    rm -rf "$src"
    mkdir -p "$src"
    git -C "$root" archive "$rev" | tar -x -C "$src"
  fi
  cmake -S "$src" -B "$out/$name" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$flags" >/dev/null
  cmake --build "$out/$name" -j "${JR_JOBS:-$(nproc)}" --target "$bench" >/dev/null
  echo "$out/$name/bench/$bench"
}
a=$(build_side "$rev_a" "$flags_a" a)
b=$(build_side "$rev_b" "$flags_b" b)

for i in $(seq "$runs"); do
  for side in a b; do
    exe=$a; [ $side = b ] && exe=$b
    LP_NUM_THREADS=${LP_NUM_THREADS:-1} taskset -c "$core" "$exe" --benchmark_format=json "$@" \
      > "$out/run-$side-$i.json" 2>/dev/null
  done
done

python3 - "$out" "$runs" <<'PY'
import json, sys, statistics
out, runs = sys.argv[1], int(sys.argv[2])
def times(side, i):
    with open(f"{out}/run-{side}-{i}.json") as f:
        return {b["name"]: b["real_time"] for b in json.load(f)["benchmarks"]}
ratios = {}
for i in range(1, runs + 1):
    a, b = times("a", i), times("b", i)
    for name in a:
        if name in b and a[name] > 0:
            ratios.setdefault(name, []).append(b[name] / a[name])
print(f"{'benchmark':48} {'min':>7} {'median':>7} {'max':>7}   (B/A over {runs} paired runs)")
for name, r in ratios.items():
    print(f"{name:48} {min(r):7.3f} {statistics.median(r):7.3f} {max(r):7.3f}")
PY
