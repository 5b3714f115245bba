#!/usr/bin/env bash
# Installs the Debian packages the game needs to build and run.
#   setup.sh              what building and playing the game needs (tools/run.sh)
#   setup.sh --tests      that, and what the tests, benchmarks, lint, asset generator and the
#                         install checks need (tools/test.sh)
#   setup.sh [--tests] PACKAGE...
#                         and these as well: what another script needs beside the build (the
#                         Debian packaging tools for tools/deb.sh, say)
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config ccache
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libglu1-mesa-dev
  libchipmunk-dev libpolyclipping-dev libpugixml-dev libpng-dev
)
TEST_PACKAGES=(
  clang-format clang-tidy
  libboost-dev
  default-jdk-headless
  googletest libgtest-dev libgmock-dev libbenchmark-dev libstb-dev
  fonts-dejavu-core fonts-comfortaa librsvg2-bin sox vorbis-tools python3 python3-numpy
  desktop-file-utils appstream gettext
  strace
)

if [ "${1:-}" = "--tests" ]; then
  PACKAGES+=("${TEST_PACKAGES[@]}")
  shift
fi
for p in "$@"; do
  case "$p" in
    -*|*[!a-z0-9.+-]*) echo "usage: setup.sh [--tests] [PACKAGE...]" >&2; exit 2 ;;
  esac
  PACKAGES+=("$p")
done

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq || true
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi
