#!/usr/bin/env bash
# Regenerates every asset in assets/ from the sources in this folder:
#   svg/*.svg       drawings, rasterised with rsvg-convert (the runner and level frames go into sheets)
#   palette.py      warns of drawing colours off the 4-bit grid that 16-bit textures show exactly
#   sheet.py        packs frame pictures into a sprite sheet image and its property list
#   ../fontgen.cpp  renders the bitmap font from the TrueType file
#   icon/, icons.sh the program's icon at every desktop size (assets/icons/)
#   messages.sh     the message catalogues (po/ -> assets/locale/*.mo)
#   lettering.py    the pictures with words, lettered in each language (assets/locale/LANG/)
#   sounds.sh       synthesises the sound effects with sox, each at its own loudness (loudness.py)
# The results are committed, so building the game never needs this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$root/assets"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
py=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1
mkdir -p "$out"

"$py" "$here/palette.py" check "$here"/svg/*.svg || echo "assetgen: snap them with: palette.py snap FILE" >&2

for svg in "$here"/svg/*.svg; do
  name=$(basename "$svg" .svg)
  case "$name" in
    runner_*|level_*) rsvg-convert "$svg" -o "$work/$name.png" ;;
    *) rsvg-convert "$svg" -o "$out/$name.png" ;;
  esac
done

"$py" "$here/sheet.py" "$out" my_pointer_frame_sheet 2 \
  frame0="$work/runner_run.png" frame1="$work/runner_cut.png"
"$py" "$here/sheet.py" "$out" level_status_frame_sheet 2 \
  frame_level_0="$work/level_0.png" frame_level_1="$work/level_1.png" \
  frame_level_2="$work/level_2.png" frame_level_3="$work/level_3.png"

# The display face: Comfortaa Bold (rounded, SIL Open Font License 1.1, Debian's fonts-comfortaa)
# under the name the game asks for, with its licence beside it.
cp /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf "$out/OptimaExtraBlack.ttf"
cp /usr/share/doc/fonts-comfortaa/copyright "$out/OptimaExtraBlack-LICENSE.txt"

g++ -std=c++20 -O2 -Wall -Wextra "$root/tools/fontgen.cpp" -o "$work/fontgen" \
  $(pkg-config --cflags --libs sdl2 SDL2_ttf libpng)
# The bitmap font also gets every letter the translations use.
bash "$here/messages.sh" "$out"
sed -n 's/^msgstr "\(.*\)"$/\1/p' "$root"/po/*.po >"$work/translated.txt"
"$work/fontgen" "$out/OptimaExtraBlack.ttf" 40 "$out" defaultfont "$work/translated.txt"
# The pictures with words in them, lettered again in every language.
"$py" "$here/lettering.py" "$root" "$out"

bash "$here/sounds.sh" "$out"
bash "$here/icons.sh" "$out"
echo "assetgen: wrote $(ls "$out" | wc -l) files to $out"
