#!/usr/bin/env bash
# CI: builds the web version (the libraries once into the cache outside the clone), then plays it
# in headless Chromium with touch. Bounded in time: each stage has its own limit, and a stage
# that runs over fails the step with the stage named.
#   QUILLANE_WEB_DEPS_LIMIT   seconds for building the libraries (default 1500; from the cache: seconds)
#   QUILLANE_WEB_BUILD_LIMIT  seconds for building the game (default 600)
#   QUILLANE_WEB_TEST_LIMIT   seconds for the browser test (default 720)
set -euo pipefail
cd "$(dirname "$0")/../.."

deps_limit="${QUILLANE_WEB_DEPS_LIMIT:-1500}"
build_limit="${QUILLANE_WEB_BUILD_LIMIT:-600}"
test_limit="${QUILLANE_WEB_TEST_LIMIT:-720}"

stage() {  # name limit command...
    local name="$1" limit="$2" t0=$SECONDS code=0
    shift 2
    echo "ci/web: $name (limit ${limit} s)"
    timeout --kill-after=30 "$limit" "$@" || code=$?
    if [ "$code" -eq 124 ] || [ "$code" -eq 137 ]; then
        echo "ci/web: $name did not finish within $limit s" >&2
        exit 1
    fi
    [ "$code" -eq 0 ] || { echo "ci/web: $name failed ($code)" >&2; exit "$code"; }
    echo "ci/web: $name took $((SECONDS - t0)) s"
}

export DEBIAN_FRONTEND=noninteractive
need=()
for p in chromium nodejs npm; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
# A node and npm that came with the machine do as well as Debian's.
if command -v node >/dev/null && command -v npm >/dev/null; then
    need=("${need[@]/nodejs/}")
    need=("${need[@]/npm/}")
fi
read -r -a need <<<"${need[*]}"
if [ ${#need[@]} -gt 0 ]; then
    echo "ci/web: installing ${need[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq || true
    $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${need[@]}"
fi

stage "libraries for the web" "$deps_limit" bash tools/web/deps.sh
stage "web build" "$build_limit" bash tools/web.sh --build-only
bash tools/web/sizes.sh build-web/www
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
stage "browser test" "$test_limit" node --test tests/web/play.test.js
