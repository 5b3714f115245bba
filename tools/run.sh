#!/usr/bin/env bash
# Sets everything up, builds, and starts the game. Arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target quillane
exec ./build/app/quillane "$@"
