#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly, WebGL 2) into build/web, makes the
# release site build/web/release and serves it on http://127.0.0.1:8080/ compressed.
#   scripts/web.sh [--port N] [--build-only]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
port=8080
serve=1
while [ $# -gt 0 ]; do
  case $1 in
    --port)
      [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] && [ "$2" -ge 1 ] && [ "$2" -le 65535 ] || {
        echo "web.sh: --port needs a port number (1 to 65535)" >&2; exit 2; }
      port=$2; shift 2 ;;
    --build-only) serve=0; shift ;;
    -h|--help) sed -n 2,4p "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
done
jr_install_deps "${JR_WEB_PACKAGES[@]}"
jr_build web
# The release site (build/web/release) is what a player downloads: sizes as sent.
release=build/web/release
python3 scripts/web-release.py --sizes --out "$release"
[ "$serve" = 1 ] || exit 0
echo "Serving the release on http://127.0.0.1:$port/ (precompressed, Ctrl-C stops)"
exec python3 scripts/web-serve.py "$release" --port "$port" --bind 127.0.0.1
