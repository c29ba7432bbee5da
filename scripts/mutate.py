#!/usr/bin/env python3
"""One-token mutation testing of framework/ and game/.

Each mutant changes one token of one .cpp file (a comparison, an arithmetic or
logical operator, a constant, a boolean, or a call statement removed), rebuilds
the test programs that cover the file, and runs the tests that include the
file's header (or, when none does, any header of its folder). A mutant that
builds and passes those tests survived: a fault no test notices.

The work happens on a copy of the tree (build/mutate/src, refreshed from the
working tree at every start) with its own build folder, so the tree you edit and
its builds are never touched. Unchanged files come from ccache after the first
run.

  scripts/mutate.py                       # 100 mutants spread over every folder
  scripts/mutate.py --count 300 --seed 7  # more, another draw
  scripts/mutate.py --folders game/race,framework/core --count 40
  scripts/mutate.py --rerun build/mutate/report.json   # only last run's survivors
  scripts/mutate.py --list                # the draw, without building

The report (build/mutate/report.json, and a summary on standard output) lists
every mutant with its outcome: killed, survived, stillborn (does not compile),
untested (no test covers the file) or timeout (counted as killed).
"""

import argparse
import json
import math
import os
import random
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SCOPES = ("framework", "game")
TEST_LABELS_SKIPPED = {"fuzz", "web"}
SLOW_LABEL = "e2e"  # whole-game runs: only for the folders that nothing else exercises (--e2e)

# ---------------------------------------------------------------- mutation sites

# Mask comments, string and character literals with spaces so that no operator
# or number inside them is taken for code; positions stay those of the line.
_LITERAL = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'')


def mask(line, in_block):
    out = []
    i = 0
    n = len(line)
    while i < n:
        if in_block:
            end = line.find("*/", i)
            if end < 0:
                out.append(" " * (n - i))
                return "".join(out), True
            out.append(" " * (end + 2 - i))
            i = end + 2
            in_block = False
            continue
        if line.startswith("//", i):
            out.append(" " * (n - i))
            break
        if line.startswith("/*", i):
            in_block = True
            continue
        if line.startswith('R"', i):  # raw strings on one line only
            m = re.match(r'R"([^(]*)\((.*?)\)\1"', line[i:])
            if m:
                out.append(" " * len(m.group(0)))
                i += len(m.group(0))
                continue
        m = _LITERAL.match(line, i)
        if m and (line[i] == '"' or not (i > 0 and (line[i - 1].isalnum()))):
            out.append(line[i] + " " * (len(m.group(0)) - 2) + line[m.end() - 1])
            i = m.end()
            continue
        out.append(line[i])
        i += 1
    return "".join(out), in_block


SWAPS = [
    # (pattern on the masked line, replacement, kind)
    (r"(?<=[\w)\]]) == (?=\S)", " != ", "comparison"),
    (r"(?<=[\w)\]]) != (?=\S)", " == ", "comparison"),
    (r"(?<=[\w)\]]) <= (?=\S)", " < ", "comparison"),
    (r"(?<=[\w)\]]) >= (?=\S)", " > ", "comparison"),
    (r"(?<=[\w)\]]) < (?=[\w(\-!.])", " <= ", "comparison"),
    (r"(?<=[\w)\]]) > (?=[\w(\-!.])", " >= ", "comparison"),
    (r"(?<=[\w)\]]) \+ (?=[\w(.])", " - ", "arithmetic"),
    (r"(?<=[\w)\]]) - (?=[\w(.])", " + ", "arithmetic"),
    (r"(?<=[\w)\]]) \* (?=[\w(.])", " / ", "arithmetic"),
    (r"(?<=[\w)\]]) / (?=[\w(.])", " * ", "arithmetic"),
    (r" \+= ", " -= ", "arithmetic"),
    (r" -= ", " += ", "arithmetic"),
    (r"\+\+(?=\w)|(?<=\w)\+\+", "--", "arithmetic"),
    (r" && ", " || ", "logical"),
    (r" \|\| ", " && ", "logical"),
    (r"(?<=[(\s])!(?=[\w(])", "", "logical"),
    (r"\btrue\b", "false", "constant"),
    (r"\bfalse\b", "true", "constant"),
]
_NUMBER = re.compile(r"(?<![\w.])(\d+\.\d*|\.\d+|\d+)(f|u|U|L|LL|ull|ULL)?(?![\w.])")
_CALL = re.compile(r"^(\s*)((?:[A-Za-z_][\w:]*(?:\.|->))*[A-Za-z_][\w:]*\s*\(.*\)\s*;)\s*$")
_NOT_CALLS = re.compile(r"^\s*(return|throw|delete|co_return|co_yield|co_await|case|goto|using|typedef|static_assert|"
                        r"if|else|for|while|do|switch|catch|sizeof|decltype|alignof)\b")
_SKIP_LINE = re.compile(r"^\s*(#|RT_|FIELDS|FIELDS_BASE|static_assert|template\b|namespace\b|extern\b)")


def number_replacement(text, suffix):
    if "." in text:
        v = float(text)
        new = "1.0" if v == 0 else repr(v * 2)
        return new + ("f" if suffix == "f" else "")
    v = int(text)
    return str(0 if v == 1 else v + 1) + (suffix or "")


def sites_of(path, rel):
    """Every mutation of the file: dicts with file, line (1-based), col, old, new, kind, text."""
    sites = []
    in_block = False
    lines = path.read_text(encoding="utf-8", errors="replace").split("\n")
    depth = 0  # brace depth: mutate only inside function bodies
    for no, line in enumerate(lines, 1):
        masked, in_block = mask(line, in_block)
        inside = depth > 0
        depth += masked.count("{") - masked.count("}")
        if not inside or _SKIP_LINE.match(masked) or not masked.strip():
            continue
        if re.search(r"\b(Log::|rt::Log|Logger)\w*", masked) and re.search(r"\b(info|warning|error)\s*\(", masked):
            continue  # a log line's wording is not behaviour
        for pattern, replacement, kind in SWAPS:
            for m in re.finditer(pattern, masked):
                sites.append(dict(file=rel, line=no, col=m.start(), old=m.group(0), new=replacement, kind=kind, text=line))
        for m in _NUMBER.finditer(masked):
            # not array sizes in declarations, not versions in identifiers
            sites.append(dict(file=rel, line=no, col=m.start(), old=m.group(0),
                              new=number_replacement(m.group(1), m.group(2)), kind="constant", text=line))
        cm = _CALL.match(masked)
        if cm and not _NOT_CALLS.match(masked) and "=" not in masked.split("(")[0] and not masked.rstrip().endswith("};"):
            head = masked.split("(")[0].split()
            if len(head) == 1:  # a call, not a declaration like `Type name(args);`
                start = len(cm.group(1))
                sites.append(dict(file=rel, line=no, col=start, old=line[start:].rstrip(), new="{}", kind="removed call",
                                  text=line))
    return sites


def apply(text_lines, site):
    """The file's lines with the site mutated; None when the line moved away."""
    idx = site["line"] - 1
    if idx >= len(text_lines) or text_lines[idx] != site["text"]:
        near = [i for i, l in enumerate(text_lines) if l == site["text"]]
        if not near:
            return None
        idx = min(near, key=lambda i: abs(i - idx))
    line = text_lines[idx]
    col = site["col"]
    if line[col:col + len(site["old"])] != site["old"]:
        return None
    out = list(text_lines)
    out[idx] = line[:col] + site["new"] + line[col + len(site["old"]):]
    return out


# ---------------------------------------------------------------- tests per file

_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
_SUITE = re.compile(r"^\s*(?:TYPED_)?TEST(?:_F|_P)?\(\s*(\w+)\s*,", re.M)


class TestMap:
    def __init__(self, src):
        self.src = src
        self.files = []  # (label, suites, project headers reached)
        tests = src / "tests"
        for cpp in sorted(tests.rglob("*.cpp")):
            label = cpp.relative_to(tests).parts[0]
            if label in TEST_LABELS_SKIPPED or len(cpp.relative_to(tests).parts) < 2:
                continue
            text = cpp.read_text(encoding="utf-8", errors="replace")
            suites = set(_SUITE.findall(text))
            if suites:
                self.files.append((label, suites, self._reached(cpp, text, set()), text))

    def _reached(self, path, text, seen):
        found = set()
        for inc in _INCLUDE.findall(text):
            local = [path.parent / inc, self.src / "tests" / inc, self.src / inc]
            hit = next((p for p in local if p.is_file()), None)
            if hit is not None and hit not in seen and "tests" in hit.relative_to(self.src).parts[:1]:
                seen.add(hit)
                found |= self._reached(hit, hit.read_text(encoding="utf-8", errors="replace"), seen)
            else:
                found.add(inc)
        return found

    def covering(self, rel, e2e_folders=()):
        """(labels, suites) of the tests for a source file."""
        header = str(Path(rel).with_suffix(".h"))
        folder = str(Path(rel).parent) + "/"
        fast = [f for f in self.files if f[0] != SLOW_LABEL]
        own = [(l, s) for l, s, inc, _ in fast if header in inc]
        if not own:
            own = [(l, s) for l, s, inc, _ in fast if any(i.startswith(folder) for i in inc)]
        top = next((f for f in e2e_folders if rel.startswith(f.rstrip("/") + "/")), None)
        if top:  # the whole-game tests that name the folder's subject
            word = Path(top).name
            own += [(l, s) for l, s, _, text in self.files if l == SLOW_LABEL and word in text]
        labels = sorted({l for l, _ in own})
        suites = sorted(set().union(*[s for _, s in own])) if own else []
        return labels, suites


# ---------------------------------------------------------------- build and run


def run(cmd, timeout, cwd=None, env=None):
    try:
        p = subprocess.run(cmd, cwd=cwd, env=env, timeout=timeout, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           text=True, errors="replace")
        return p.returncode, p.stdout
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
        return None, out


def sync_tree(src):
    """Copies the working tree's files (tracked and new, not ignored) to src; only changed ones."""
    listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=ROOT, stdout=subprocess.PIPE,
                            check=True).stdout.decode().split("\0")
    changed = 0
    wanted = set(filter(None, listed))
    # Files gone from the tree (moved or deleted) go from the copy too, or the build would still see them.
    for path in list(src.rglob("*")):
        rel = path.relative_to(src)
        if path.is_file() and rel.parts[0] != "build" and str(rel) not in wanted:
            path.unlink()
            changed += 1
    for rel in filter(None, listed):
        a, b = ROOT / rel, src / rel
        if not a.is_file():
            continue
        if b.is_file() and b.stat().st_size == a.stat().st_size and b.read_bytes() == a.read_bytes():
            continue
        b.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(a, b)  # a fresh time: the copy's objects may be newer than the source's own time
        changed += 1
    return changed


class Runner:
    def __init__(self, args):
        self.args = args
        self.work = Path(args.work).resolve()
        self.src = self.work / "src"
        # The same depth below the copy as build/release below the tree, so ccache's
        # base-relative paths match between the two.
        self.build = self.src / "build" / "mutate"
        self.e2e = tuple(filter(None, args.e2e.split(",")))
        self.env = dict(os.environ)
        self.env.setdefault("CCACHE_BASEDIR", str(ROOT.parent))
        self.env.setdefault("CMAKE_CXX_COMPILER_LAUNCHER", "ccache" if shutil.which("ccache") else "")
        self.env.setdefault("CMAKE_C_COMPILER_LAUNCHER", self.env["CMAKE_CXX_COMPILER_LAUNCHER"])

    def prepare(self):
        self.src.mkdir(parents=True, exist_ok=True)
        n = sync_tree(self.src)
        print(f"copied {n} changed files to {self.src}", flush=True)
        if not (self.build / "build.ninja").is_file():
            rc, out = run(["cmake", "-S", str(self.src), "-B", str(self.build), "-G", "Ninja",
                           "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_EXPORT_COMPILE_COMMANDS=OFF"], 600, env=self.env)
            if rc != 0:
                sys.exit("configure failed:\n" + out[-4000:])

    def compile(self, labels):
        # Whole-game tests run the executables: build everything for them.
        targets = ["all"] if SLOW_LABEL in labels else [f"{l}_tests" for l in labels]
        return run(["cmake", "--build", str(self.build), "--parallel", str(self.args.jobs), "--target", *targets],
                   self.args.build_timeout, env=self.env)

    def test(self, suites, timeout):
        regex = "(^|/)(" + "|".join(suites) + r")\."
        start = time.time()
        rc, out = run(["ctest", "--test-dir", str(self.build), "-R", regex, "-j", str(self.args.jobs), "--timeout",
                       str(int(timeout)), "--stop-on-failure", "--output-on-failure"], self.args.run_timeout, env=self.env)
        if "No tests were found" in out:
            return "untested", time.time() - start, out
        if rc is None or re.search(r"\*\*\*Timeout", out):
            return "timeout", time.time() - start, out
        return ("survived" if rc == 0 else "killed"), time.time() - start, out

    def check_baseline(self, sites, testmap):
        """Builds and runs every test the draw needs on the unmutated copy: it must be green."""
        labels, suites = set(), set()
        for site in sites:
            l, s = testmap.covering(site["file"], self.e2e)
            labels |= set(l)
            suites |= set(s)
        if not suites:
            return
        print(f"baseline: building {', '.join(sorted(labels))} and running {len(suites)} suites", flush=True)
        rc, out = self.compile(sorted(labels))
        if rc != 0:
            sys.exit("the unmutated copy does not build:\n" + out[-4000:])
        outcome, seconds, out = self.test(sorted(suites), self.args.timeout)
        if outcome != "survived":
            sys.exit(f"the unmutated copy fails its tests ({outcome}); mutants would prove nothing:\n" + out[-4000:])
        print(f"baseline green in {seconds:.0f} s", flush=True)

    def mutant(self, site, testmap):
        path = self.src / site["file"]
        original = path.read_text(encoding="utf-8")
        lines = original.split("\n")
        mutated = apply(lines, site)
        if mutated is None:
            return dict(site, outcome="moved")
        labels, suites = testmap.covering(site["file"], self.e2e)
        if not suites:
            return dict(site, outcome="untested")
        try:
            path.write_text("\n".join(mutated), encoding="utf-8")
            start = time.time()
            rc, out = self.compile(labels)
            built = time.time() - start
            if rc != 0:
                return dict(site, outcome="stillborn", build_s=round(built, 1))
            outcome, seconds, out = self.test(suites, self.args.timeout)
            failed = re.findall(r"\d+ - (\S+) \(Failed|\d+ - (\S+) \(Timeout", out)
            first = next((a or b for a, b in failed), "")
            return dict(site, outcome=outcome, build_s=round(built, 1), test_s=round(seconds, 1), killed_by=first)
        finally:
            path.write_text(original, encoding="utf-8")


# ---------------------------------------------------------------- the draw


def folders_of(src, only):
    found = []
    for scope in SCOPES:
        for d in sorted((src / scope).iterdir()):
            if d.is_dir() and any(d.rglob("*.cpp")):
                rel = str(d.relative_to(src))
                if not only or rel in only:
                    found.append(rel)
    return found


def draw(src, folders, count, seed):
    rng = random.Random(seed)
    per = max(1, math.ceil(count / len(folders)))
    chosen = []
    for folder in folders:
        sites = []
        for cpp in sorted((src / folder).rglob("*.cpp")):
            sites += sites_of(cpp, str(cpp.relative_to(src)))
        # One per line at most, spread over the folder's files.
        rng.shuffle(sites)
        seen = set()
        picked = []
        for s in sites:
            if (s["file"], s["line"]) in seen:
                continue
            seen.add((s["file"], s["line"]))
            picked.append(s)
            if len(picked) == per:
                break
        chosen += picked
    return chosen


def summary(results):
    by = {}
    for r in results:
        folder = str(Path(r["file"]).parent)
        by.setdefault(folder, {}).setdefault(r["outcome"], 0)
        by[folder][r["outcome"]] += 1
    lines = []
    total = {}
    for folder in sorted(by):
        counts = by[folder]
        for k, v in counts.items():
            total[k] = total.get(k, 0) + v
        lines.append(f"{folder:28} " + "  ".join(f"{k} {v}" for k, v in sorted(counts.items())))
    lines.append(f"{'all':28} " + "  ".join(f"{k} {v}" for k, v in sorted(total.items())))
    survivors = [r for r in results if r["outcome"] == "survived"]
    if survivors:
        lines.append("\nsurvivors:")
        for r in survivors:
            lines.append(f"  {r['file']}:{r['line']}  [{r['kind']}] '{r['old'].strip()}' -> '{r['new'].strip()}'"
                         f"    {r['text'].strip()[:100]}")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--count", type=int, default=100, help="mutants in all, spread evenly over the folders")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--folders", default="", help="comma-separated, e.g. game/race,framework/core (default: all)")
    ap.add_argument("--jobs", type=int, default=int(os.environ.get("JR_JOBS", "4")))
    ap.add_argument("--timeout", type=float, default=120, help="least seconds per test before it counts as hung")
    ap.add_argument("--build-timeout", type=float, default=900)
    ap.add_argument("--run-timeout", type=float, default=1200, help="seconds for one mutant's whole test run")
    ap.add_argument("--work", default=str(ROOT / "build" / "mutate"))
    ap.add_argument("--report", default="", help="default: WORK/report.json")
    ap.add_argument("--rerun", default="", help="a report: test its survivors again")
    ap.add_argument("--e2e", default="game/autoplay",
                    help="folders whose mutants also run the whole-game tests that name them (comma-separated)")
    ap.add_argument("--list", action="store_true", help="print the draw and stop")
    ap.add_argument("--no-baseline", action="store_true", help="skip the green run of the unmutated copy")
    args = ap.parse_args()
    runner = Runner(args)
    report = Path(args.report or (runner.work / "report.json"))

    runner.prepare()
    if args.rerun:
        sites = [r for r in json.loads(Path(args.rerun).read_text())["mutants"] if r["outcome"] == "survived"]
        sites = [{k: r[k] for k in ("file", "line", "col", "old", "new", "kind", "text")} for r in sites]
    else:
        only = set(filter(None, args.folders.split(",")))
        folders = folders_of(runner.src, only)
        sites = draw(runner.src, folders, args.count, args.seed)
    if args.list:
        for s in sites:
            print(f"{s['file']}:{s['line']}  [{s['kind']}] '{s['old'].strip()}' -> '{s['new'].strip()}'")
        return
    testmap = TestMap(runner.src)
    if not args.no_baseline:
        runner.check_baseline(sites, testmap)
    results = []
    started = time.time()
    for i, site in enumerate(sites, 1):
        r = runner.mutant(site, testmap)
        results.append(r)
        print(f"[{i}/{len(sites)}] {r['outcome']:10} {site['file']}:{site['line']} '{site['old'].strip()}' -> "
              f"'{site['new'].strip()}' {r.get('killed_by', '')}", flush=True)
        report.write_text(json.dumps({"seed": args.seed, "mutants": results}, indent=1))
    print(f"\n{len(results)} mutants in {time.time() - started:.0f} s\n" + summary(results))


if __name__ == "__main__":
    main()
