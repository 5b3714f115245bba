#!/usr/bin/env bash
# The message catalogues against the code: every text the code gives to tr, trFormat or trLater
# has a translation in every language (none missing, none fuzzy), every .po compiles cleanly, and
# the committed assets/locale/*.mo are what msgfmt makes of the .po files now.
#   catalogues_test.sh SOURCE_DIR
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "catalogues test: $*" >&2; exit 1; }
cd "$root"
for tool in xgettext msgfmt msgcmp; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (tools/setup.sh --tests installs gettext)"
done
mapfile -t sources < <(git ls-files 'Classes/*.cpp' 'Classes/*.h' 'app/*.cpp')
xgettext --language=C++ --from-code=UTF-8 --keyword=tr --keyword=trFormat --keyword=trLater \
  -o "$work/now.pot" "${sources[@]}"
[ -s "$work/now.pot" ] || fail "xgettext found no texts in the code"
for po in po/*.po; do
  lang=$(basename "$po" .po)
  grep -qx "$lang" po/LINGUAS || fail "$lang is not in po/LINGUAS"
  msgcmp "$po" "$work/now.pot" 2>"$work/cmp" ||
    fail "$po lacks texts the code shows (run tools/assetgen/messages.sh and translate them): $(cat "$work/cmp")"
  stats=$(msgfmt --check --statistics -o "$work/$lang.mo" "$po" 2>&1) || fail "$po: $stats"
  case "$stats" in *fuzzy*|*untranslated*) fail "$po: $stats" ;; esac
  cmp -s "$work/$lang.mo" "assets/locale/$lang.mo" ||
    fail "assets/locale/$lang.mo is not the compiled $po (run tools/assetgen/messages.sh)"
done
echo "catalogues test: passed ($(ls po/*.po | wc -l) languages)"
