#!/usr/bin/env bash
# Makes docs/bot-level1.png: an animated PNG of the built-in player winning level 1.
# The bot plays once headless and records the game; the recording is then replayed up to
# every STEP-th frame with a screenshot of that frame, at half size (same shape, so the game
# plays the same), and apngasm (Debian package apngasm, installed by tools/setup.sh when missing)
# puts the pictures together.
#   tools/bot-animation.sh [build-dir]    (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program="$build/app/quillane"
step=${STEP:-8}
out=docs/bot-level1.png
command -v apngasm >/dev/null || bash tools/setup.sh apngasm
[ -x "$program" ] || { echo "bot-animation: build the game first ($program is missing)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
"$program" --headless --bot --level 1 --record "$work/full.rec" >/dev/null 2>&1
# Half the window, the same design size and shape: only the pixels change.
sed 's/^window 640 1136$/window 320 568/' "$work/full.rec" >"$work/half.rec"
end=$(awk '$2 == "end" { print $1 }' "$work/half.rec")
n=0
for ((frame = step; frame < end; frame += step)); do
  "$program" --headless --replay "$work/half.rec" --frames "$frame" \
    --screenshot "$(printf '%s/frame%04d.png' "$work" "$n")" >/dev/null 2>&1
  n=$((n + 1))
done
# STEP frames of the game a picture, shown at the game's speed (60 a second); the last one held.
apngasm "$work/anim.png" "$work"/frame*.png "$step" 60 -l0 >/dev/null
cp "$work/anim.png" "$out"
echo "bot-animation: $out ($n pictures, $(du -k "$out" | cut -f1) KB)"
