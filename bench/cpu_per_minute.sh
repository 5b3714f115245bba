#!/usr/bin/env bash
# CPU seconds a minute the game (and the X server showing it) spend in a real X window: Xvfb and
# the game pinned together to one core, the game left to settle, then the two processes' user and
# system time read from /proc over a measured stretch.
#   bench/cpu_per_minute.sh SCENE [PROGRAM] [CORE] [SECONDS]
# SCENE: idle       a level with the runner standing still (balls bouncing)
#        bot        the built-in player playing levels
#        selection  level selection at rest (reached from a level with Esc, Esc)
#        title      the title screen and its tutorial
#        limit      bench_limit drawing its full-screen quad at 60 frames a second (PROGRAM is
#                   then that program)
# Prints one line: scene, game CPU s/min, X server CPU s/min, load average before and after.
set -euo pipefail
scene=${1:?scene}
program=${2:-build/app/quillane}
core=${3:-3}
seconds=${4:-30}
settle=${SETTLE:-6}
display=:$((90 + core))
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  [ -n "${xserver:-}" ] && kill "$xserver" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

taskset -c "$core" Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xserver=$!
sleep 1
export DISPLAY=$display SDL_AUDIODRIVER=dummy QUILLANE_ASSETS="${QUILLANE_ASSETS:-$here/assets}"
case "$scene" in
  idle | selection) args=(--windowed --mute --level 1 --data-dir "$work") ;;
  bot) args=(--windowed --mute --bot --level 1 --levels 40) ;;
  title) args=(--windowed --mute --data-dir "$work") ;;
  limit) args=(--window --size 518 921 --seconds $((seconds + settle + 5))) ;;
  *) echo "unknown scene $scene" >&2; exit 2 ;;
esac
# SHOT=FILE.png: the game saves its last frame there when it is told to end (for a look at the
# scene measured; keeping every frame for it costs CPU, so not for figures).
if [ -n "${SHOT:-}" ] && [ "$scene" != limit ]; then args+=(--screenshot "$SHOT"); fi
taskset -c "$core" "$program" "${args[@]}" >"$work/out" 2>&1 &
game=$!
if [ "$scene" = selection ]; then
  sleep 3
  window=$(xdotool search --sync --onlyvisible --pid "$game" | head -1)
  xdotool key --window "$window" Escape
  sleep 0.5
  xdotool key --window "$window" Escape
fi
sleep "$settle"
load0=$(cut -d' ' -f1 /proc/loadavg)
g0=$(ticks "$game")
x0=$(ticks "$xserver")
sleep "$seconds"
g1=$(ticks "$game")
x1=$(ticks "$xserver")
load1=$(cut -d' ' -f1 /proc/loadavg)
kill -TERM "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
game=
awk -v s="$scene" -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v hz="$hz" -v t="$seconds" -v l0="$load0" -v l1="$load1" \
  'BEGIN { printf "%-9s game %6.2f  X %6.2f  CPU s/min  (load %s -> %s)\n", s, g / hz * 60 / t, x / hz * 60 / t, l0, l1 }'
