#!/usr/bin/env bash
# The message catalogues: collects every text the game shows (the English texts given to tr,
# trFormat and trLater in Classes/ and app/) into po/quillane.pot, merges new texts into each
# language's po/LANG.po (translations kept), and compiles each into assets/locale/LANG.mo.
# Languages are the po/*.po files; po/LINGUAS lists them for other tools.
#   messages.sh [OUT_DIR]    (default: assets/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="${1:-$root/assets}"
cd "$root"
mapfile -t sources < <(git ls-files 'Classes/*.cpp' 'Classes/*.h' 'app/*.cpp' | LC_ALL=C sort)
xgettext --language=C++ --from-code=UTF-8 --keyword=tr --keyword=trFormat --keyword=trLater \
  --add-comments=TRANSLATORS: --sort-by-file --add-location=file --no-wrap --package-name=Quillane \
  --msgid-bugs-address=developers@quillane.org -o po/quillane.pot "${sources[@]}"
mkdir -p "$out/locale"
: >po/LINGUAS
for po in po/*.po; do
  lang=$(basename "$po" .po)
  echo "$lang" >>po/LINGUAS
  msgmerge --quiet --update --backup=none --no-wrap --no-fuzzy-matching "$po" po/quillane.pot
  msgfmt --check --output-file="$out/locale/$lang.mo" "$po"
  echo "messages: $lang: $(msgfmt --statistics -o /dev/null "$po" 2>&1)"
done
