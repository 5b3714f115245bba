#!/usr/bin/env bash
# Builds the game for browsers (Debian's emscripten, libraries from tools/web/deps.sh) into
# build-web/, then serves the page on 127.0.0.1.
#   bash tools/web.sh               build and serve on port 8080
#   bash tools/web.sh --port N      build and serve on port N
#   bash tools/web.sh --build-only  build only; the page is build-web/www/index.html
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
serve=1
while [ $# -gt 0 ]; do
    case "$1" in
        --port)
            [[ "${2:-}" =~ ^[0-9]+$ ]] && [ "$2" -ge 1 ] && [ "$2" -le 65535 ] || { echo "web.sh: --port needs a port number" >&2; exit 2; }
            port="$2"
            shift 2
            ;;
        --build-only) serve=0; shift ;;
        -h | --help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "web.sh: unknown option \"$1\"" >&2; exit 2 ;;
    esac
done

prefix="$(bash tools/web/deps.sh | tail -1)"
# Debian's emcc runs its JavaScript optimiser with require('acorn'), which a node that is not
# Debian's own finds only here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
export CCACHE_BASEDIR="$PWD"
mkdir -p build-web
# The libraries' folder is found once, at configure time: a new recipe (a new folder) needs a
# fresh configure, or the build goes on linking the old libraries.
if [ "$(cat build-web/deps-prefix.txt 2>/dev/null)" != "$prefix" ]; then
    rm -f build-web/CMakeCache.txt
    echo "$prefix" >build-web/deps-prefix.txt
fi
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DQUILLANE_TESTS=OFF -DQUILLANE_BENCH=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >build-web/configure.log 2>&1 ||
    { cat build-web/configure.log >&2; exit 1; }
cmake --build build-web -j"${JOBS:-$(nproc)}" --target quillane_page
echo "web.sh: the game is in build-web/www/"

if [ "$serve" = 1 ]; then
    echo "web.sh: serving http://127.0.0.1:$port/ (Ctrl-C stops)"
    exec python3 -m http.server --bind 127.0.0.1 --directory build-web/www "$port"
fi
