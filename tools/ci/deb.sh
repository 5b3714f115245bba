#!/usr/bin/env bash
# CI: builds the Debian package, unpacks it into a scratch folder (as dpkg -x would anywhere) and
# runs the unpacked game headless on its own data, with a screenshot to show it drew.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build-deb
bash tools/deb.sh "$out"
deb=$(ls "$out"/quillane_*.deb | grep -v dbgsym | head -1)
tree=$(mktemp -d)
home=$(mktemp -d)
trap 'rm -rf "$tree" "$home"' EXIT
dpkg -x "$deb" "$tree"
# A link into a package the .deb depends on (a packaged font) dangles in a bare unpacked tree:
# the dependency, as this machine has it installed, goes where the link points.
find "$tree" -xtype l | while read -r link; do
  target=$(realpath -m "$link")
  system=/${target#"$tree"/}
  [ -e "$system" ] || { echo "deb: $link points at $system, which no installed package provides" >&2; exit 1; }
  mkdir -p "$(dirname "$target")"
  cp "$system" "$target"
  echo "deb: ${link#"$tree"} comes from the dependency's $system"
done
for f in usr/games/quillane usr/share/games/quillane/bg_pattern_1.png usr/share/applications/org.quillane.Quillane.desktop \
         usr/share/metainfo/org.quillane.Quillane.metainfo.xml usr/share/man/man6/quillane.6.gz usr/share/doc/quillane/copyright; do
  [ -e "$tree/$f" ] || { echo "deb: the package lacks /$f" >&2; exit 1; }
done
cd "$home"
env -u QUILLANE_ASSETS HOME="$home" XDG_STATE_HOME="$home/state" QUILLANE_DATA_DIR="$home/data" SDL_AUDIODRIVER=dummy \
  "$tree/usr/games/quillane" --headless --frames 30 --screenshot "$home/shot.png" >"$home/out" 2>&1 || {
  echo "deb: the unpacked game failed: $(cat "$home/out")" >&2; exit 1; }
[ -s "$home/shot.png" ] || { echo "deb: the unpacked game took no screenshot" >&2; exit 1; }
if grep -q "could not" "$home/state/quillane/quillane.log"; then
  echo "deb: the unpacked game missed files: $(grep 'could not' "$home/state/quillane/quillane.log")" >&2
  exit 1
fi
echo "deb: $deb unpacked and ran headless on its own data"
