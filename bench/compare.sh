#!/usr/bin/env bash
# Measures one benchmark of two builds side by side: each is built in its own
# folder, then the two run in turn on the same pinned cores, so both see the
# same machine state. Prints, per benchmark, the ratio B/A of real time over the
# paired runs (min, median, max) and each side's median in its own unit: a
# ratio below 1 means B is faster.
#
#   bench/compare.sh [--runs N] [--core C] [--flags-a F] [--flags-b F] REV_A REV_B BENCH [ARGS...]
#
# REV_A and REV_B are git revisions ("." is the work tree as it is now); --flags-a
# and --flags-b add compiler flags to one side (the same revision twice with two
# flag sets compares flags). --core takes a core or a list (11,12 or 11-12);
# the software renderer gets one thread per listed core (LP_NUM_THREADS, unless
# set). A revision already unpacked is kept, so a repeated comparison only
# rebuilds what changed. BENCH is a bench target such as bench_elastic_mesh;
# ARGS go to the benchmark (for example --benchmark_filter=/5).
set -euo pipefail
# A failing build inside $(...) stops the script too, not only a failing run.
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
runs=9 core=2 flags_a="" flags_b=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --flags-a) flags_a=$2; shift 2 ;;
    --flags-b) flags_b=$2; shift 2 ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    *) break ;;
  esac
done
[ $# -ge 3 ] || { echo "usage: bench/compare.sh [--runs N] [--core C] [--flags-a F] [--flags-b F] REV_A REV_B BENCH [ARGS...]" >&2; exit 2; }
rev_a=$1 rev_b=$2 bench=$3; shift 3
root=$PWD out=$root/build/compare
mkdir -p "$out"
# Two comparisons in one tree would unpack and build over each other's sides.
exec 9> "$out/.lock"
flock -n 9 || { echo "compare.sh: another comparison is running in $out" >&2; exit 2; }

# Each side builds two levels below its source tree (an unpacked revision in
# src-NAME/build/side, the work tree in build/compare-NAME-tree), so with ccache
# the two sides' compile commands are the same wherever their sources are: a file
# the revisions share is compiled once, in whichever side comes first.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=1

# Builds one side and prints the benchmark's path.
build_side() {
  local rev=$1 flags=$2 name=$3 src dir
  if [ "$rev" = . ]; then
    src=$root
    # The work tree builds in a folder of its own: one configured from an
    # unpacked revision would refuse it, and its stale benchmark would run.
    dir=$root/build/compare-$name-tree
  else
    src=$out/src-$name
    dir=$src/build/side
    local commit
    commit=$(git -C "$root" rev-parse --verify "$rev^{commit}")
    if [ "$(cat "$src/.compare-rev" 2>/dev/null)" != "$commit" ]; then
      # The build folder stays: what the revisions share is not built again.
      mkdir -p "$src"
      find "$src" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
      # -m: files dated now, not at the commit, or a revision older than the
      # last one built in this folder would leave its objects standing.
      git -C "$root" archive "$commit" | tar -x -m -C "$src"
      echo "$commit" > "$src/.compare-rev"
    fi
  fi
  # File by file (no unity batches): a batch names its sources by absolute path.
  cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJR_UNITY=OFF -DCMAKE_CXX_FLAGS="$flags" >/dev/null
  cmake --build "$dir" -j "${JR_JOBS:-$(nproc)}" --target "$bench" >/dev/null
  echo "$dir/bench/$bench"
}
# One renderer thread per pinned core: count the cores the list names.
threads=0
IFS=, read -ra parts <<< "$core"
for p in "${parts[@]}"; do
  if [[ $p == *-* ]]; then threads=$((threads + ${p#*-} - ${p%-*} + 1)); else threads=$((threads + 1)); fi
done
a=$(build_side "$rev_a" "$flags_a" a)
b=$(build_side "$rev_b" "$flags_b" b)

for i in $(seq "$runs"); do
  for side in a b; do
    exe=$a; [ $side = b ] && exe=$b
    LP_NUM_THREADS=${LP_NUM_THREADS:-$threads} taskset -c "$core" "$exe" --benchmark_format=json "$@" \
      > "$out/run-$side-$i.json" 2>/dev/null
  done
done

python3 - "$out" "$runs" <<'PY'
import json, sys, statistics
out, runs = sys.argv[1], int(sys.argv[2])
def times(side, i):
    with open(f"{out}/run-{side}-{i}.json") as f:
        return {b["name"]: (b["real_time"], b.get("time_unit", "ns")) for b in json.load(f)["benchmarks"]}
ratios, seen = {}, {}
for i in range(1, runs + 1):
    a, b = times("a", i), times("b", i)
    for name in a:
        if name in b and a[name][0] > 0:
            ratios.setdefault(name, []).append(b[name][0] / a[name][0])
            seen.setdefault(name, ([], [], a[name][1]))
            seen[name][0].append(a[name][0])
            seen[name][1].append(b[name][0])
print(f"{'benchmark':48} {'min':>7} {'median':>7} {'max':>7} {'A':>10} {'B':>10}   (B/A over {runs} paired runs; A, B: medians)")
for name, r in ratios.items():
    ta, tb, unit = seen[name]
    print(f"{name:48} {min(r):7.3f} {statistics.median(r):7.3f} {max(r):7.3f} "
          f"{statistics.median(ta):7.3f} {unit:2} {statistics.median(tb):7.3f} {unit:2}")
PY
