#!/usr/bin/env python3
"""Makes the browser release site from a browser build's site folder.

    web-release.py --site build/web/site --version 1.2.3 --out build/web/release
    web-release.py --sizes --out build/web/release

The game's files (page script, options, loader, wasm, data package) go into a folder
named after the version, "v1.2.3/", which the page names and the service worker caches
under "jelly-race-1.2.3". The fonts of scripts other than Latin go into its fonts/
folder: the page fetches one when a language reading in it is first shown. The page,
manifest, worker and icons stay at the top. Every file is written beside a .gz and a
.br copy for servers that send those, and the sizes a player downloads are printed per
file: the first visit, and each script's fonts, one of which a first visit on a phone
set to a language reading in it adds.
"""
import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys

GAME_FILES = ["page.js", "options.js", "jelly-race.js", "jelly-race.wasm", "jelly-race.data"]
TOP_FILES = ["index.html", "sw.js", "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png",
             "icon-maskable-192.png", "icon-maskable-512.png"]
# What a first visit downloads may not pass this, gzip-compressed.
BUDGET = 2 * 1000 * 1000


def stamp(text, old, new, where):
    if old not in text:
        sys.exit(f"web-release: {where} has no {old!r} to replace; is the site from this source tree?")
    return text.replace(old, new)


def compress(path, brotli, quality):
    with open(path, "rb") as f:
        data = f.read()
    # mtime 0: the same build gives the same bytes.
    with open(path + ".gz", "wb") as f:
        f.write(gzip.compress(data, compresslevel=9, mtime=0))
    subprocess.run([brotli, "-f", "-q", str(quality), "-o", path + ".br", path], check=True)


def main():
    ap = argparse.ArgumentParser(description="Make the browser release site.")
    ap.add_argument("--site", help="the browser build's site folder")
    ap.add_argument("--version", help="the release's version, e.g. 1.2.3")
    ap.add_argument("--out", required=True, help="the release folder to (re)write")
    ap.add_argument("--brotli", default="brotli", help="the brotli program")
    ap.add_argument("--licence", action="append", default=[], metavar="NAME=FILE",
                    help="a licence of what the site carries, copied to licences/NAME")
    ap.add_argument("--brotli-quality", type=int, default=11, choices=range(12), metavar="0-11",
                    help="brotli's quality (default 11, the smallest)")
    ap.add_argument("--sizes", action="store_true", help="only print the sizes of the release in --out")
    args = ap.parse_args()
    if args.sizes:
        print_sizes(args.out)
        return
    if not args.site or not args.version:
        ap.error("--site and --version are needed to make a release")
    if not re.fullmatch(r"[0-9A-Za-z][0-9A-Za-z.+-]*", args.version):
        sys.exit(f"web-release: version '{args.version}' may hold only letters, digits and . + -")
    licences = dict(item.split("=", 1) for item in args.licence if "=" in item)
    if len(licences) != len(args.licence) or any("/" in name for name in licences):
        ap.error("--licence takes NAME=FILE, the name without a folder")
    for path in licences.values():
        if not os.path.isfile(path):
            sys.exit(f"web-release: licence {path}: no such file")
    for name in GAME_FILES + TOP_FILES:
        if not os.path.isfile(os.path.join(args.site, name)):
            sys.exit(f"web-release: {os.path.join(args.site, name)}: no such file (build the web preset first)")

    folder = "v" + args.version
    if os.path.isdir(args.out):
        # Only an earlier release (or nothing) is replaced.
        if os.listdir(args.out) and not os.path.isfile(os.path.join(args.out, "sw.js")):
            sys.exit(f"web-release: {args.out} holds files that are not a release; not replacing it")
        shutil.rmtree(args.out)
    os.makedirs(os.path.join(args.out, folder))
    os.makedirs(os.path.join(args.out, "licences"))
    for name in GAME_FILES:
        shutil.copyfile(os.path.join(args.site, name), os.path.join(args.out, folder, name))
    fonts = os.path.join(args.site, "fonts")
    os.makedirs(os.path.join(args.out, folder, "fonts"))
    for name in sorted(os.listdir(fonts)) if os.path.isdir(fonts) else []:
        shutil.copyfile(os.path.join(fonts, name), os.path.join(args.out, folder, "fonts", name))
    for name in TOP_FILES:
        shutil.copyfile(os.path.join(args.site, name), os.path.join(args.out, name))
    for name, path in licences.items():
        shutil.copyfile(path, os.path.join(args.out, "licences", name))

    index = os.path.join(args.out, "index.html")
    with open(index, encoding="utf-8") as f:
        text = f.read()
    for script in ("options.js", "page.js"):
        text = stamp(text, f'<script src="{script}">', f'<script src="{folder}/{script}">', "index.html")
    with open(index, "w", encoding="utf-8") as f:
        f.write(text)
    worker = os.path.join(args.out, "sw.js")
    with open(worker, encoding="utf-8") as f:
        text = stamp(f.read(), "var VERSION = 'dev';", f"var VERSION = '{args.version}';", "sw.js")
    with open(worker, "w", encoding="utf-8") as f:
        f.write(text)

    for name in download_files(folder) + font_files(args.out, folder):
        compress(os.path.join(args.out, name), args.brotli, args.brotli_quality)
    for name in sorted(licences):
        compress(os.path.join(args.out, "licences", name), args.brotli, args.brotli_quality)
    print_sizes(args.out)


def download_files(folder):
    return TOP_FILES + [f"{folder}/{n}" for n in GAME_FILES]


def font_files(out, folder):
    fonts = os.path.join(out, folder, "fonts")
    return [f"{folder}/fonts/{n}" for n in sorted(os.listdir(fonts)) if not n.endswith((".gz", ".br"))]




def print_sizes(out):
    """The table of what a first visit downloads, plain and as sent compressed."""
    folders = [d for d in os.listdir(out) if d.startswith("v") and os.path.isdir(os.path.join(out, d))]
    if len(folders) != 1:
        sys.exit(f"web-release: {out}: not a release folder (one v<version>/ folder expected)")
    def sent(name):
        path = os.path.join(out, name)
        plain = os.path.getsize(path)
        # As sent: a server sends the plain file where its compressed copy is larger.
        return [plain] + [min(plain, os.path.getsize(path + suffix)) for suffix in (".gz", ".br")]

    def row(name, sizes):
        print(f"{name:<42} {sizes[0]:>9} {sizes[1]:>9} {sizes[2]:>9}")

    print(f"{'file':<42} {'bytes':>9} {'gzip':>9} {'brotli':>9}")
    totals = [0, 0, 0]
    for name in download_files(folders[0]):
        sizes = sent(name)
        totals = [t + n for t, n in zip(totals, sizes)]
        row(name, sizes)
    row("first visit (all of the above)", totals)
    # A first visit in a language fetches its script's font in the weight its texts are set
    # in (every label is bold): the largest font stands for the worst phone language.
    largest = None
    for name in font_files(out, folders[0]):
        sizes = sent(name)
        row(name, sizes)
        if not largest or sizes[1] > largest[1][1]:
            largest = (name, sizes)
    if largest:
        totals = [t + n for t, n in zip(totals, largest[1])]
        row(f"first visit with {os.path.basename(largest[0])}", totals)
    if totals[1] > BUDGET:
        print(f"web-release: warning: the download is {totals[1]} bytes gzip-compressed, over the budget of {BUDGET}",
              file=sys.stderr)
    return totals

if __name__ == "__main__":
    main()
