#!/usr/bin/env bash
# How well the bot plays: each level from many random starts, one headless game a process.
#
#   bash tools/bot-survey.sh [--levels A-B] [--starts N] [--from S] [--jobs J] [--bin PATH]
#
# It plays starts S to S+N-1 of each level (default 0 to 19). Start 0 is the random stream as the
# game starts it; start s > 0 gives the game the 48-bit random state printed next to it
# (--random, the way a replay restores a recording's state), so every game can be played again
# on its own, or recorded:
#   quillane --headless --bot --level L --random HEX --record lost.rec
# Prints one line a game, then a table a level: wins, and the means of cleared %, stars, cuts,
# cuts closed early (another way than planned, as a ball came near), frames, planning time (the
# bot's own forecasting and planning) and wall time of the game.
# Pin it to cores with taskset; --jobs games run at once (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."

levels=1-12
starts=20
from=0
jobs=3
bin=build/app/quillane
while [ $# -gt 0 ]; do
  case "$1" in
    --levels) levels="$2"; shift 2 ;;
    --starts) starts="$2"; shift 2 ;;
    --from) from="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --bin) bin="$2"; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bot-survey: unknown argument $1" >&2; exit 2 ;;
  esac
done
first=${levels%-*}
last=${levels#*-}
if ! [[ "$first" =~ ^[0-9]+$ && "$last" =~ ^[0-9]+$ && "$starts" =~ ^[0-9]+$ && "$from" =~ ^[0-9]+$ && "$jobs" =~ ^[0-9]+$ ]] ||
   [ "$first" -lt 1 ] || [ "$last" -lt "$first" ] || [ "$starts" -lt 1 ] || [ "$jobs" -lt 1 ]; then
  echo "bot-survey: --levels A-B, --starts N, --from S and --jobs J take whole numbers" >&2
  exit 2
fi
[ -x "$bin" ] || { echo "bot-survey: no program at $bin (build it first)" >&2; exit 2; }

# The random state of start s: 0 for the first, then a spread of 48-bit states.
state() {
  local s=$1
  if [ "$s" -eq 0 ]; then printf '000000000000'; return; fi
  printf '%012x' $(( ((s * 0x9E3779B97F4A7C15) >> 13) & 0xFFFFFFFFFFFF ))
}

out=$(mktemp -d "${TMPDIR:-/tmp}/bot-survey-XXXXXX")
trap 'rm -rf "$out"' EXIT

# One game: "level L start S random HEX | <bot line> | planning P | wall W".
play() {
  local level=$1 start=$2 random result planning early began ended
  random=$(state "$start")
  began=$(date +%s.%N)
  result=$(QUILLANE_LOG=stderr "$bin" --headless --bot --level "$level" --random "$random" 2>"$out/$level-$start.log" |
           grep -E '^level [0-9]+ ' || true)
  ended=$(date +%s.%N)
  planning=$(sed -n 's/^.*Bot: level [0-9]* took \([0-9.]*\) s of planning.*$/\1/p' "$out/$level-$start.log" | tail -1)
  early=$(sed -n 's/^.*Bot: level [0-9]* took .*, \([0-9]*\) cuts closed early.*$/\1/p' "$out/$level-$start.log" | tail -1)
  [ -n "$result" ] || result="level $level crashed"
  printf 'start %s random %s | %s | closed early %s | planning %s | wall %.1f\n' "$start" "$random" "$result" \
    "${early:-0}" "${planning:-0}" \
    "$(awk -v a="$began" -v b="$ended" 'BEGIN { print b - a }')" | tee "$out/$level-$start.txt"
}
export -f play state
export out bin

for level in $(seq "$first" "$last"); do
  for start in $(seq "$from" $((from + starts - 1))); do echo "$level $start"; done
done | xargs -P "$jobs" -n 2 bash -c 'play "$0" "$1"'

echo
echo "| level | won | cleared % | stars | cuts | closed early | frames | planning s | wall s | lost (random state) |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |"
for level in $(seq "$first" "$last"); do
  cat "$out/$level-"*.txt | awk -v level="$level" '
    { n++
      if ($8 == "won") won++; else lost = lost " " $4
      cleared += $9 + 0; stars += $10; cuts += $12; frames += $14
      early += $(NF - 6); planning += $(NF - 3); wall += $NF }
    END { printf "| %d | %d/%d | %.1f | %.2f | %.1f | %.2f | %.0f | %.3f | %.1f |%s |\n", level, won, n,
                 cleared / n, stars / n, cuts / n, early / n, frames / n, planning / n, wall / n, lost }'
done
cat "$out"/*.txt | awk '{ n++; if ($8 == "won") won++ } END { printf "\nwon %d of %d games\n", won, n }'
