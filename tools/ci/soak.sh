#!/usr/bin/env bash
# Soak under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer: random levels,
# random swipes, SOAK_CUTS cuts (default 1000; 100000 for a long run), checking the field, the
# runner and memory as it goes and leaks at exit. One level in SOAK_BOT_EVERY (default 50; 0 for
# none, 1 for every level) is played by the built-in player, two levels in a row, which also
# checks that every run of the bot ends (a level it finds no way to end is reported, not
# failed), that its result lines are right and that the saved progress loads again. Uses the
# sanitizer build of tools/test.sh.
#   SOAK_CUTS=N   cuts to play      SOAK_SEED=N   random seed (default: the date)
#   SOAK_BOT_EVERY=K   one level in K played by the bot
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-asan
if [ ! -x "$build/tools/soak" ]; then
  export CCACHE_BASEDIR="$PWD"
  cmake -S . -B "$build" -DQUILLANE_SANITIZE=ON -DQUILLANE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$build" -j"$(nproc)" --target soak
fi
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# A small quarantine: freed memory is still poisoned for a while, but resident memory reaches
# its plateau early enough for the flat-memory check to mean something.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0:quarantine_size_mb=16"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
exec "$build/tools/soak" --cuts "${SOAK_CUTS:-1000}" --seed "${SOAK_SEED:-$(date +%Y%m%d)}" --swipe-every 4 \
  --bot-every "${SOAK_BOT_EVERY:-50}"
