#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere and plays a
# level from there: the installed game must find its data, shaders and fonts beside
# itself, not through the source tree it was built from.
#   relocate.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset JR_ASSET_DIR JR_FONT_DIR
fail() { echo "relocate: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/first" >/dev/null
mv "$tmp/first" "$tmp/moved"
p=$tmp/moved
for f in bin/jelly-race bin/jelly-save bin/track-content share/jelly-race/scenes/build.json \
         share/jelly-race/shaders share/jelly-race/fonts/DejaVuSans.ttf share/jelly-race/fonts/DejaVuSans-Bold.ttf \
         share/applications/jelly-race.desktop share/icons/hicolor/48x48/apps/jelly-race.png \
         share/icons/hicolor/512x512/apps/jelly-race.png share/icons/hicolor/scalable/apps/jelly-race.svg \
         share/doc/jelly-race/copyright.dejavu-fonts; do
  [ -e "$p/$f" ] || fail "$f is not installed"
done
file "$p/share/icons/hicolor/48x48/apps/jelly-race.png" | grep -q 'PNG image data, 48 x 48' || fail "the 48 px icon is not a 48x48 PNG"

out=$("$p/bin/jelly-race" --version)
[ "$out" = "jelly-race $version" ] || fail "--version printed '$out'"

# Run from elsewhere, so nothing is found relative to the working folder either.
cd "$tmp"
"$p/bin/jelly-race" --headless --autoplay --fixed-step --levels 1 --seed 3 --size 108x192 \
  --data-dir "$tmp/data" --summary "$tmp/summary.json" || fail "the moved game did not play a level"
grep -q '"outcome": "win"' "$tmp/summary.json" || fail "the level was not won: $(cat "$tmp/summary.json")"
grep -q "\"version\": \"$version\"" "$tmp/summary.json" || fail "the summary does not carry version $version"

# A fault planted in the installed copy shows that copy is the one read.
build_list=$p/share/jelly-race/scenes/build.json
echo '{' > "$build_list.broken" && cat "$build_list" >> "$build_list.broken" && mv "$build_list.broken" "$build_list"
if err=$("$p/bin/jelly-race" --headless --fixed-step --frames 1 --data-dir "$tmp/data" 2>&1); then
  fail "a broken installed build list still started the game"
fi
grep -q "$p/share/jelly-race/scenes/build.json" <<<"$err" || fail "the error does not name the installed file: $err"
