#!/usr/bin/env bash
# Style and lint gate: clang-format (.clang-format) over every C++ file git tracks, then clang-tidy
# (.clang-tidy) over every translation unit the build compiles, headers of the tree included.
# Any finding fails the run. The clang-tidy pass is bounded by QUILLANE_LINT_SECONDS (default 1500)
# and runs on QUILLANE_LINT_JOBS cores (default: all of them).
#   bash tools/ci/lint.sh            check everything
#   bash tools/ci/lint.sh Classes/   clang-tidy only the files whose path matches the pattern
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${QUILLANE_LINT_SECONDS:-1500}"
jobs="${QUILLANE_LINT_JOBS:-$(nproc)}"
filter="${1:-}"

for tool in clang-format clang-tidy run-clang-tidy; do
  command -v "$tool" >/dev/null || { echo "lint: $tool is not installed (tools/setup.sh installs it)"; exit 2; }
done

echo "lint: clang-format"
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.hpp' '*.cc' '*.c')
if ! clang-format --dry-run -Werror "${sources[@]}"; then
  echo "lint: files above are not formatted; run clang-format -i on them"
  exit 1
fi

# The playfield's test access (tests/support) is the set-up path of tests, benchmarks and tools:
# game code names it only where the layer befriends it, so nothing that ships can reach the state.
if git grep -n 'PlayfieldTestAccess' -- Classes app engine | grep -v '^Classes/playfield/MainGameLayer.h:[0-9]*: *friend class PlayfieldTestAccess;$'; then
  echo "lint: game code above uses the playfield's test access (tests/support/PlayfieldTestAccess.h)"
  exit 1
fi

# Configuring is enough: clang-tidy needs only the compile commands, nothing here is generated.
echo "lint: clang-tidy (at most ${seconds}s on ${jobs} cores)"
build=build-lint
cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# GCC-only options clang does not know (the texel reduction's vectoriser cost model) would stop
# clang-tidy at that file with no finding to show; they change nothing it checks.
sed -i -E 's/ -fvect-cost-model=[a-z-]+//g' "$build/compile_commands.json"
status=0
timeout --signal=TERM --kill-after=30 "$seconds" \
  run-clang-tidy -p "$build" -j "$jobs" -quiet ${filter:+"$filter"} >"$build/clang-tidy.log" 2>&1 || status=$?
# run-clang-tidy exits non-zero whenever a file has a finding; the known ones are sorted out below.
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "lint: clang-tidy did not finish within ${seconds}s (QUILLANE_LINT_SECONDS)"
  exit 1
fi
# Findings as "path [check]", one line each; the colours, per-file command lines and the
# "N warnings generated" counts are noise. A file that does not compile at all is a finding too.
sed -E 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" |
  { grep -E '^/.*: (warning|error): ' || true; } | sort -u |
  sed -E "s#^$PWD/##; s#^([^:]+):[0-9]+:[0-9]+: (warning|error): .* \[([a-z0-9.-]+)(,[^]]*)?\]\$#\1 [\3]#; t; s#^([^:]+):.*#\1 [compile-error]#" |
  sort | uniq -c | awk '{print $2, $3, $1}' >"$build/findings.txt"
# tools/ci/lint-known.txt: "path [check] count" for findings that predate the gate. More of a kind
# in a file than listed there fails; fewer is fine (lower the count when you fix one).
known=tools/ci/lint-known.txt
new_findings=$(awk 'FILENAME == ARGV[1] { if ($0 !~ /^#/ && NF == 3) allowed[$1 " " $2] = $3; next }
                    { if ($3 > (($1 " " $2) in allowed ? allowed[$1 " " $2] : 0)) print }' "$known" "$build/findings.txt")
if [ -n "$new_findings" ]; then
  echo "lint: new clang-tidy findings (path [check] count; known ones are in $known):"
  echo "$new_findings"
  grep -F -f <(echo "$new_findings" | awk '{print $1}') <(sed -E 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log") |
    grep -E ': (warning|error): ' | sort -u || true
  exit 1
fi
if [ "$status" -ne 0 ] && [ ! -s "$build/findings.txt" ]; then
  echo "lint: clang-tidy failed without a finding (exit $status); see $build/clang-tidy.log"
  exit 1
fi
echo "lint: clean ($(wc -l <"$build/findings.txt") known kinds of finding left, see $known)"
