#!/usr/bin/env bash
# Subsets the game's fonts to the characters its texts use: every localization
# table, printable ASCII (numbers, names typed in) and the few symbols the
# screens draw. Each fallback keeps only its own script's letters beside the
# blanks, digits and punctuation, which DejaVu Sans draws for every other
# script. Usage: subset_fonts.sh OUT_DIR TABLE.csv...
# Face N of a collection (the CJK .ttc) is written as NAME-N.otf; each face keeps
# only the ideographs of the tables it draws (see cjk_tables).
set -euo pipefail
out=$1; shift
tables=("$@")
mkdir -p "$out"
texts() {  # OUTPUT TABLE...
  local file=$1; shift
  { cat "$@"; printf '\n'; for c in $(seq 32 126); do printf "\\$(printf %03o "$c")"; done; printf '◀▶…–—‘’“”«»'; } > "$file"
}
text="$out/.texts"
texts "$text" "${tables[@]}"
# The tables a face of the CJK collection draws: 0 Japanese, 1 Korean, 3 Traditional
# Chinese, and 2 (Simplified Chinese) every other one, as the text shaper picks them.
cjk_tables() {  # FACE
  local t
  for t in "${tables[@]}"; do
    case "$(basename "$t" .csv):$1" in
      ja:0|ko:1|zh-Hant:3) echo "$t" ;;
      ja:*|ko:*|zh-Hant:*) ;;
      *:2) echo "$t" ;;
    esac
  done
}
find_font() {
  for d in /usr/share/fonts/truetype/dejavu /usr/share/fonts/truetype/noto /usr/share/fonts/opentype/noto; do
    [ -f "$d/$1" ] && { echo "$d/$1"; return; }
  done
  echo "subset_fonts.sh: font $1 not found (install fonts-dejavu-core, fonts-noto-core, fonts-noto-cjk)" >&2
  exit 1
}
# The code points of the texts inside the given ranges, as hb-subset's list.
codes() {
  perl -CSD -e '
    my @r = map { [map hex, split /-/] } @ARGV; @ARGV = ();
    my %seen; local $/; my $t = <STDIN>;
    for my $c (map ord, split //, $t) {
      for (@r) { if ($c >= $_->[0] && $c <= ($_->[1] // $_->[0])) { $seen{$c} = 1; last } }
    }
    print join(",", map { sprintf "%X", $_ } sort { $a <=> $b } keys %seen), "\n";
  ' "$@" < "$text"
}
common="20-40 5B-60 7B-7E A0-BF 2000-206F 25CC"
# hb-subset's default layout features are the ones shaping applies by default, all
# the game's shaper asks for; the others (width and vertical forms) would only add glyphs.
subset() {  # FILE FACE OUTPUT RANGES...
  local file=$1 face=$2 name=$3; shift 3
  hb-subset --font-file="$(find_font "$file")" --face-index="$face" --unicodes="$(codes "$@")" \
    --no-hinting --desubroutinize --output-file="$out/$name"
}
for w in "" "-Bold"; do subset "DejaVuSans$w.ttf" 0 "DejaVuSans$w.ttf" 0-10FFFF; done
for w in Regular Bold; do
  subset "NotoSansArabic-$w.ttf" 0 "NotoSansArabic-$w.ttf" $common 600-6FF 750-77F 8A0-8FF FB50-FDFF FE70-FEFF
  subset "NotoSansHebrew-$w.ttf" 0 "NotoSansHebrew-$w.ttf" $common 590-5FF FB1D-FB4F
  subset "NotoSansDevanagari-$w.ttf" 0 "NotoSansDevanagari-$w.ttf" $common 900-97F A8E0-A8FF 1CD0-1CFF
  subset "NotoSansThai-$w.ttf" 0 "NotoSansThai-$w.ttf" $common E00-E7F
  for face in 0 1 2 3; do
    mapfile -t face_tables < <(cjk_tables "$face")
    text="$out/.texts-$face"
    [ -f "$text" ] || texts "$text" "${face_tables[@]}"
    subset "NotoSansCJK-$w.ttc" "$face" "NotoSansCJK-$w-$face.otf" $common 1100-11FF 2E80-33FF 3400-4DBF 4E00-9FFF \
      AC00-D7AF F900-FAFF FE30-FE4F FF00-FFEF
  done
  text="$out/.texts"
done
rm "$out"/.texts*
