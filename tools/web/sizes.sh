#!/usr/bin/env bash
# Prints what a browser downloads for the game on a first visit (the files the page's service
# worker keeps, listed in files.json): each file's size as built and as a host sends it
# compressed (the .gz and .br files beside it), and the totals. Pictures are sent as they are.
#   bash tools/web/sizes.sh [DIR]    (default: build-web/www)
set -euo pipefail
dir="${1:-build-web/www}"
[ -f "$dir/files.json" ] || { echo "sizes: $dir/files.json is missing (build with tools/web.sh)" >&2; exit 1; }
mapfile -t files < <(/usr/bin/python3 -c 'import json,sys; print("\n".join(json.load(open(sys.argv[1]))["files"]))' "$dir/files.json")
total=0
total_gz=0
total_br=0
printf '%-32s %10s %10s %10s\n' file bytes gzip brotli
for name in "${files[@]}"; do
    f="$dir/$name"
    [ -f "$f" ] || { echo "sizes: $f is missing" >&2; exit 1; }
    n=$(stat -c %s "$f")
    gz=$n
    br=$n
    [ -f "$f.gz" ] && gz=$(stat -c %s "$f.gz")
    [ -f "$f.br" ] && br=$(stat -c %s "$f.br")
    total=$((total + n))
    total_gz=$((total_gz + gz))
    total_br=$((total_br + br))
    printf '%-32s %10d %10d %10d\n' "$name" "$n" "$gz" "$br"
done
printf '%-32s %10d %10d %10d\n' total "$total" "$total_gz" "$total_br"
