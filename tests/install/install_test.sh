#!/usr/bin/env bash
# Installs the built game into a fresh prefix and checks what a desktop needs of it: the
# program, its data, a desktop entry, icons at every size, AppStream metainfo and a man page,
# the validators' verdicts, and that the installed program runs on its installed data alone.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
home=$(mktemp -d)
trap 'rm -rf "$prefix" "$home"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
id=org.quillane.Quillane
for f in bin/quillane share/quillane/bg_pattern_1.png share/quillane/icons/quillane-64.png \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/man/man6/quillane.6; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
for size in 16 22 24 32 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$icon" ] || fail "missing the ${size} px icon"
  # The PNG header's width, big-endian at byte 16.
  width=$(od -An -tu1 -j16 -N4 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  [ "$width" = "$size" ] || fail "the ${size} px icon is $width px wide"
done
grep -q "^Icon=$id$" "$prefix/share/applications/$id.desktop" || fail "the desktop entry names another icon"
grep -q "<release version=" "$prefix/share/metainfo/$id.metainfo.xml" || fail "no release in the metainfo"
grep -q "title.png</image>" "$prefix/share/metainfo/$id.metainfo.xml" || fail "no screenshot in the metainfo"
grep -q "<project_license>MIT AND CC-BY-4.0" "$prefix/share/metainfo/$id.metainfo.xml" || fail "the metainfo names no free licence"
grep -q '<url type="homepage">' "$prefix/share/metainfo/$id.metainfo.xml" || fail "no home page in the metainfo"
for f in LICENSE CREDITS; do
  [ -s "$prefix/share/doc/quillane/$f" ] || fail "missing share/doc/quillane/$f"
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate refused the entry"
else
  echo "install test: desktop-file-validate not installed, entry not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null ||
    fail "appstreamcli refused the metainfo: $(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml")"
else
  echo "install test: appstreamcli not installed, metainfo not validated"
fi
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$prefix/share/man/man6/quillane.6" 2>&1 >/dev/null | grep -v '^$' && fail "man reports problems"
fi

# Run from somewhere else, with no asset path given: only the installed data can be found.
cd "$home"
env -u QUILLANE_ASSETS HOME="$home" XDG_STATE_HOME="$home/state" QUILLANE_DATA_DIR="$home/data" \
  SDL_AUDIODRIVER=dummy "$prefix/bin/quillane" --headless --frames 20 --screenshot "$home/shot.png" \
  >"$home/out" 2>&1 || fail "the installed program failed: $(cat "$home/out")"
[ -s "$home/shot.png" ] || fail "no screenshot"
[ ! -s "$home/out" ] || fail "the installed program printed: $(cat "$home/out")"
grep -q "could not" "$home/state/quillane/quillane.log" && fail "assets missing: $(grep 'could not' "$home/state/quillane/quillane.log")"
echo "install test: passed"
