#!/usr/bin/env bash
# Makes a release: the desktop game and the browser site built from scratch in Release
# (build/dist, build/dist-web), every test run on them, then dist/ holds the .deb, the
# tarball, the browser release as a folder and a zip, and SHA256SUMS.
#   scripts/release.sh        (refuses a work tree with uncommitted changes:
#                              JR_RELEASE_DIRTY=1 builds it anyway, for trying this script)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
case ${1:-} in
  "") ;;
  -h|--help) sed -n 2,6p "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "release.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
esac
if [ -n "$(git status --porcelain --untracked-files=normal)" ] && [ "${JR_RELEASE_DIRTY:-0}" != 1 ]; then
  echo "release.sh: the work tree has uncommitted changes; a release is made from a commit" >&2
  git status --short >&2
  exit 1
fi
jr_install_deps "${JR_WEB_PACKAGES[@]}" "${JR_WEB_TEST_PACKAGES[@]}" "${JR_RELEASE_PACKAGES[@]}"

rm -rf build/dist build/dist-web dist
jr_build dist
jr_build dist-web
jr_web_test_modules
ctest --preset dist -j "${JR_JOBS:-$(nproc)}"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/dist/CMakeCache.txt)
mkdir -p dist
(cd build/dist && cpack -G "DEB;TGZ" -B "$PWD/packages" >/dev/null)
cp build/dist/packages/jelly-race_"$version"_amd64.deb build/dist/packages/jelly-race-"$version"-linux-x86_64.tar.gz dist/
web=jelly-race-web-$version
cp -r build/dist-web/release "dist/$web"
(cd dist && zip -qr "$web.zip" "$web")
(cd dist && sha256sum -- *.deb *.tar.gz *.zip > SHA256SUMS)

echo "Release $version in dist/:"
(cd dist && ls -l -- *.deb *.tar.gz *.zip SHA256SUMS)
python3 scripts/web-release.py --sizes --out "dist/$web"
