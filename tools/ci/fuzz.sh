#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang (address and undefined-behaviour sanitizers)
# and runs each for FUZZ_SECONDS (default 60), starting from its seed corpus in fuzz/corpus/.
# Fails when any target crashes, leaks or trips a sanitizer; the crashing input is printed
# (hex) in the log and kept under build-fuzz/artifacts/.
#   FUZZ_SECONDS=N     seconds per target
#   FUZZ_TARGETS="a b" only these targets (names of fuzz/*.cpp without the extension)
#   FUZZ_JOBS=N        targets run side by side (default 1)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
seconds="${FUZZ_SECONDS:-60}"

need=()
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
# With the build's own packages, which the targets link.
bash tools/setup.sh "${need[@]}"

targets=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

build=build-fuzz
export CCACHE_BASEDIR="$root"
CC=clang CXX=clang++ cmake -S . -B "$build" -DQUILLANE_FUZZ=ON -DQUILLANE_TESTS=OFF -DQUILLANE_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

artifacts="$build/artifacts"
mkdir -p "$artifacts"
run_one() {
  local name=$1
  local corpus="$build/corpus/$name" log="$build/fuzz-$name.log"
  mkdir -p "$corpus"
  # The repository's seeds stay as they are; what the run finds goes to the build's copy.
  [ -d "fuzz/corpus/$name" ] && cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  local status=0
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$corpus" >"$log" 2>&1 || status=$?
  local runs rate
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $name FAILED (exit $status) after ${runs:-?} runs"
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$log" | head -20 || true
    tail -40 "$log"
    for input in "$artifacts/$name"-*; do
      [ -f "$input" ] || continue
      echo "fuzz: crashing input $input ($(stat -c %s "$input") bytes):"
      od -A x -t x1z -v "$input" | head -64
    done
    return 1
  fi
  echo "fuzz: $name ok: ${runs:-?} runs in ${seconds} s (${rate:-?}/s), corpus $(ls "$corpus" | wc -l) inputs"
}

failed=0
jobs="${FUZZ_JOBS:-1}"
pids=()
names=()
for name in "${targets[@]}"; do
  run_one "$name" &
  pids+=($!)
  names+=("$name")
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
