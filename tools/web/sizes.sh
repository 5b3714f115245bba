#!/usr/bin/env bash
# Prints what a browser downloads for the game: each file's size as built and gzip-compressed
# (as a web server sends it with compression on), and the totals.
#   bash tools/web/sizes.sh [DIR]    (default: build-web/www)
set -euo pipefail
dir="${1:-build-web/www}"
total=0
total_gz=0
printf '%-16s %12s %12s\n' file bytes gzip
for f in "$dir"/index.html "$dir"/quillane.js "$dir"/quillane.wasm "$dir"/quillane.data; do
    [ -f "$f" ] || { echo "sizes: $f is missing" >&2; exit 1; }
    n=$(stat -c %s "$f")
    gz=$(gzip -9 -c "$f" | wc -c)
    total=$((total + n))
    total_gz=$((total_gz + gz))
    printf '%-16s %12d %12d\n' "$(basename "$f")" "$n" "$gz"
done
printf '%-16s %12d %12d\n' total "$total" "$total_gz"
