#!/usr/bin/env python3
"""Race outcomes of every level against the computer jelly, for bot miss rates.

    scripts/outcome-table.py [--seeds N] [--levels N] [--rates 0,0.25,0.5,1] [--jobs N]

Each race is one headless, fixed-step level played by the autoplay bot from a
fresh save at that level (seeds 1..N). Prints one Markdown row per level: wins/losses,
the player's mean crashes and mean finish seconds for each miss rate, then the
computer jelly's crashes per gate contact and the lowest gate_visible_fraction.
Needs a release build (build/release).
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GAME = os.path.join(ROOT, "build/release/apps/jelly-race/jelly-race")
SAVE = os.path.join(ROOT, "build/release/apps/jelly-save/jelly-save")


def race(job):
    rate, level, seed = job
    with tempfile.TemporaryDirectory(prefix="jr-outcome-") as d:
        os.makedirs(d + "/savedata")
        record = json.dumps({"level": level, "version": 100000})
        subprocess.run([SAVE, "write-data", d + "/savedata/DataSO_0.sdata", record], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run([GAME, "--headless", "--autoplay", "--fixed-step", "--no-render", "--levels", "1",
                        "--bot-miss-rate", str(rate), "--seed", str(seed), "--data-dir", d,
                        "--summary", d + "/s.json"], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(d + "/s.json") as f:
            return job, json.load(f)["levels"][0]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seeds", type=int, default=10)
    ap.add_argument("--levels", type=int, default=24)
    ap.add_argument("--rates", default="0,0.25,0.5,1")
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()
    rates = [float(r) for r in args.rates.split(",")]
    jobs = [(r, l, s) for r in rates for l in range(1, args.levels + 1) for s in range(1, args.seeds + 1)]
    results = defaultdict(list)
    with ThreadPoolExecutor(args.jobs) as pool:
        for (rate, level, _), r in pool.map(race, jobs):
            results[(rate, level)].append(r)

    print("| level | " + " | ".join(f"miss {r:g}: W/L, crashes, s" for r in rates) + " |")
    print("|---|" + "---|" * len(rates))
    for level in range(1, args.levels + 1):
        cells = []
        for rate in rates:
            rs = results[(rate, level)]
            wins = sum(r["outcome"] == "win" for r in rs)
            cells.append(f"{wins}/{len(rs) - wins}, {sum(r['crashes'] for r in rs) / len(rs):.1f}, "
                         f"{sum(r['seconds'] for r in rs) / len(rs):.1f}")
        print(f"| {level} | " + " | ".join(cells) + " |")
    for rate in rates:
        rs = [r for level in range(1, args.levels + 1) for r in results[(rate, level)]]
        wins = sum(r["outcome"] == "win" for r in rs)
        passes, crashes = sum(r["enemy_passes"] for r in rs), sum(r["enemy_crashes"] for r in rs)
        print(f"miss {rate:g}: {wins}/{len(rs)} won; computer jelly crashed at {crashes} of {passes + crashes} gate "
              f"contacts; lowest gate_visible_fraction {min(r['gate_visible_fraction'] for r in rs):.3f}")


if __name__ == "__main__":
    sys.exit(main())
