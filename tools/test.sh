#!/usr/bin/env bash
# Sets everything up, builds, and runs every test headless.
#   QUILLANE_SANITIZE=1  builds with AddressSanitizer and UndefinedBehaviorSanitizer (in build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh --tests

build=build
flags=(-DQUILLANE_TESTS=ON -DQUILLANE_BENCH=ON -DQUILLANE_JNI=ON)
if [ "${QUILLANE_SANITIZE:-0}" = "1" ]; then
  build=build-asan
  flags+=(-DQUILLANE_SANITIZE=ON -DQUILLANE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  # The leak checker's own record of dynamically loaded TLS (the GL driver's) can be garbage
  # here, and its tracer then crashes at exit after every test passed; it is not needed to find leaks.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}"
  export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fi
export CCACHE_BASEDIR="$PWD"
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
cd "$build" && ctest --output-on-failure -j"$(nproc)" "$@"
