#!/usr/bin/env bash
# Renders the program's icon (icon/quillane.svg) at every size desktops ask for, into
# assets/icons/quillane-N.png; the window uses the 64 px one, the install puts each into the
# hicolor theme. The page's icons (home screen, favicon, apple-touch-icon, and the maskable one
# that a launcher cuts to its own shape) go to app/web/icons/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="${1:-$here/../../assets}/icons"
mkdir -p "$out"
for size in 16 22 24 32 48 64 128 256 512; do
  rsvg-convert -w "$size" -h "$size" "$here/icon/quillane.svg" -o "$out/quillane-$size.png"
done
echo "icons: wrote $(ls "$out" | wc -l) sizes to $out"
web="$here/../../app/web/icons"
mkdir -p "$web"
for size in 32 180 192 512; do
  rsvg-convert -w "$size" -h "$size" "$here/icon/quillane.svg" -o "$web/icon-$size.png"
done
rsvg-convert -w 512 -h 512 "$here/icon/quillane-maskable.svg" -o "$web/icon-maskable-512.png"
echo "icons: wrote $(ls "$web" | wc -l) page icons to $web"
