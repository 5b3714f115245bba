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
# Every picture with words has a lettered copy in each language that translates its words.
python3 - "$root" <<'PY' || fail "a lettered picture is missing (run tools/assetgen/lettering.py . assets)"
import os, sys
sys.path.insert(0, os.path.join(sys.argv[1], "tools/assetgen"))
import lettering
root = sys.argv[1]
missing = []
for picture, english in lettering.lettered_pictures(root):
    for po in sorted(os.listdir(os.path.join(root, "po"))):
        if not po.endswith(".po"):
            continue
        words = lettering.translations(os.path.join(root, "po", po)).get(english, "")
        path = os.path.join(root, "assets/locale", po[:-3], picture)
        if words and words != english and not os.path.isfile(path):
            missing.append(path)
print("\n".join(missing), file=sys.stderr)
sys.exit(1 if missing or not lettering.lettered_pictures(root) else 0)
PY
echo "catalogues test: passed ($(ls po/*.po | wc -l) languages)"
