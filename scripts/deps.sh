#!/usr/bin/env bash
# Installs the Debian packages the build needs; sourced by play.sh and test.sh.
set -euo pipefail
JR_PACKAGES=(cmake g++ ninja-build pkg-config librsvg2-bin
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libopenal-dev libopenal1 libvorbis-dev nlohmann-json3-dev libstb-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core libimgui-dev
  libharfbuzz-dev libfribidi-dev libfreetype-dev fonts-noto-core fonts-noto-cjk libharfbuzz-bin)
# The tests need these too: ffmpeg measures the mix's loudness.
JR_TEST_PACKAGES=(ffmpeg)
# The clang and fuzz presets need these too.
JR_CLANG_PACKAGES=(clang)
JR_FUZZ_PACKAGES=(clang libclang-rt-dev)
# The browser build (scripts/web.sh) and its tests in headless Chromium (tests/web).
# npm comes with the machine's Node.js where that is not Debian's own.
JR_WEB_PACKAGES=(emscripten python3 nodejs brotli librsvg2-bin)
JR_WEB_TEST_PACKAGES=(chromium)
# scripts/release.sh: the Debian package's library dependencies (dpkg-shlibdeps, file), the zip.
JR_RELEASE_PACKAGES=(dpkg-dev file zip)
command -v npm >/dev/null 2>&1 || JR_WEB_TEST_PACKAGES+=(npm)

jr_install_deps() {
  local missing=()
  for p in "${JR_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing Debian packages. Run this once, then try again:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# The Node packages of the browser tests, as pinned in tests/web/package-lock.json.
jr_web_test_modules() {
  if ! cmp -s tests/web/package-lock.json tests/web/node_modules/.package-lock.json.installed; then
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
    cp tests/web/package-lock.json tests/web/node_modules/.package-lock.json.installed
  fi
}

jr_build() {
  local preset=$1; shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "${JR_JOBS:-$(nproc)}" "$@"
}
