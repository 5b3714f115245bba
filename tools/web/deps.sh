#!/usr/bin/env bash
# Builds the libraries the web build links, for emscripten, from Debian's source packages, once,
# into a cache folder outside the clone. The folder is named after the package versions, the
# compiler's version and the recipe below, so a later build (another checkout, a CI rerun)
# reuses it and a changed version builds afresh. Prints the install prefix on its last line.
#
#   bash tools/web/deps.sh            build what is missing, print the prefix
#   QUILLANE_WEB_CACHE=DIR            cache folder (default: $XDG_CACHE_HOME/quillane/web-deps)
#   JOBS=N                            parallel compile jobs (default: the number of cores)
set -euo pipefail
shopt -s inherit_errexit

# Bump when a build step below changes in a way that changes the libraries.
RECIPE=6

# Debian binary package whose source we build, and the source package name it comes from.
LIBS=(zlib1g-dev libpng-dev libfreetype-dev libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev
      libchipmunk-dev libpolyclipping-dev libpugixml-dev libglu1-mesa-dev)

CACHE_ROOT="${QUILLANE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillane/web-deps}"
JOBS="${JOBS:-$(nproc)}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

say() { echo "web-deps: $*" >&2; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# --- the toolchain -------------------------------------------------------------------------
# fonttools, vorbis-tools and brotli make the page's smaller assets (tools/web/assets.py).
TOOLS=(emscripten dpkg-dev cmake make pkg-config python3 ccache python3-fonttools vorbis-tools brotli)
missing=()
for p in "${TOOLS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get -o DPkg::Lock::Timeout=600 update -qq || true
    as_root apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# --- source entries: deb-src for the Debian suites the machine already uses ----------------
SRC_LIST=/etc/apt/sources.list.d/quillane-deb-src.sources
have_sources() { apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package: libsdl2'; }
if ! have_sources; then
    tmp="$(mktemp)"
    python3 - "$tmp" <<'PY'
# Turns every enabled Debian "deb" entry (deb822 .sources files and one-line .list files)
# into a "deb-src" entry for the same archive, suites and components.
import glob, re, sys

entries = []

def debian(uri):
    return re.search(r"//[^/]*debian\.org/|/debian(-security)?/?$", uri) is not None

for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    if path.endswith("quillane-deb-src.sources"):
        continue
    for stanza in re.split(r"\n\s*\n", open(path).read()):
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line or line[0].isspace():
                continue
            key, value = line.split(":", 1)
            fields[key.strip().lower()] = value.strip()
        if "deb" not in fields.get("types", "").split() or fields.get("enabled", "yes") == "no":
            continue
        uris = [u for u in fields.get("uris", "").split() if debian(u)]
        if uris:
            entries.append((uris, fields.get("suites", ""), fields.get("components", ""),
                            fields.get("signed-by", "")))

for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(path).read().splitlines()
    except OSError:
        continue
    for line in lines:
        m = re.match(r"^\s*deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.*)$", line)
        if m and debian(m.group(2)):
            opts = m.group(1) or ""
            signed = re.search(r"signed-by=(\S+?)\]?(\s|$)", opts)
            entries.append(([m.group(2)], m.group(3), m.group(4).strip(), signed.group(1) if signed else ""))

with open(sys.argv[1], "w") as out:
    out.write("# Source entries for the web build's libraries (tools/web/deps.sh).\n")
    for uris, suites, comps, signed in entries:
        out.write("\nTypes: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n" % (" ".join(uris), suites, comps))
        if signed:
            out.write("Signed-By: %s\n" % signed)
    if not entries:
        sys.exit("no Debian archive entry found in the apt sources")
PY
    say "adding $SRC_LIST"
    as_root install -m 644 "$tmp" "$SRC_LIST"
    rm -f "$tmp"
    as_root apt-get -o DPkg::Lock::Timeout=600 update -qq >&2 || true
    have_sources || { say "apt still knows no source packages; see $SRC_LIST"; exit 1; }
fi

# --- the cache key -------------------------------------------------------------------------
declare -A SRC VER
key_text="recipe $RECIPE
$(emcc --version 2>/dev/null | sed -n 1p)"
for bin in "${LIBS[@]}"; do
    info="$(apt-cache show --no-all-versions "$bin")"
    src="$(sed -n 's/^Source: //p' <<<"$info" | head -1)"
    ver="$(sed -n 's/^Version: //p' <<<"$info" | head -1)"
    [ -n "$src" ] || src="$bin"
    # "Source: name (version)" when the source version differs from the binary's.
    if [[ "$src" =~ ^([^ ]+)\ \((.+)\)$ ]]; then src="${BASH_REMATCH[1]}"; ver="${BASH_REMATCH[2]}"; fi
    SRC[$bin]="$src"
    VER[$bin]="$ver"
    key_text+=$'\n'"$src $ver"
done
KEY="$(sha256sum <<<"$key_text" | cut -c1-16)"
ROOT="$CACHE_ROOT/$KEY"
PREFIX="$ROOT/prefix"
# A library built from an older source than the one Debian offers now (the mirror did not hold
# the newest) is said on every run, not only in the log of the run that built it.
report_fallbacks() {
    [ -f "$ROOT/fallbacks.txt" ] || return 0
    local line
    while IFS= read -r line; do say "note: $line"; done <"$ROOT/fallbacks.txt"
}
if [ -f "$ROOT/done" ]; then
    report_fallbacks
    echo "$PREFIX"
    exit 0
fi
mkdir -p "$ROOT/src" "$ROOT/build" "$PREFIX"
printf '%s\n' "$key_text" >"$ROOT/versions.txt"
say "building into $ROOT"

# Several builds (a CI run and a developer) may start at once; one builds, the others wait.
exec 9>"$ROOT/lock"
flock 9
if [ -f "$ROOT/done" ]; then
    report_fallbacks
    echo "$PREFIX"
    exit 0
fi

if command -v ccache >/dev/null; then
    export EM_COMPILER_WRAPPER=ccache
    LAUNCH=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
    LAUNCH=()
fi
# Every byte of code is downloaded by a phone before the first frame: built for size.
OPT="-Os"
CMAKE_COMMON=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX"
              -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
              -DCMAKE_C_FLAGS="$OPT" -DCMAKE_CXX_FLAGS="$OPT" "${LAUNCH[@]}")

# Unpacks one source package (Debian's patches applied) into SRCDIR. The version apt offers
# first; a mirror that lists a version it does not hold yet falls back to the next one it lists.
fetch() {
    local bin="$1" src="${SRC[$1]}" ver="${VER[$1]}"
    local dir="$ROOT/src/$src"
    if [ ! -f "$dir/.unpacked" ]; then
        local sandbox=()
        [ "$(id -u)" -eq 0 ] && sandbox=(-o APT::Sandbox::User=root)
        local v ok=""
        for v in "$ver" $(apt-cache showsrc --only-source "$src" | sed -n 's/^Version: //p' | sort -u -r -V | grep -v -x -F "$ver"); do
            rm -rf "$dir"
            mkdir -p "$dir"
            say "fetching $src $v"
            if (cd "$dir" && apt-get source -qq "${sandbox[@]}" "$src=$v" >"$dir.log" 2>&1); then
                ok="$v"
                break
            fi
            say "$src $v could not be fetched: $(grep -m1 '^E:' "$dir.log" || tail -1 "$dir.log")"
        done
        if [ -z "$ok" ]; then
            # The mirror may hold the upstream tarball but not Debian's changes to it (a
            # format 1.0 .diff.gz): build from the tarball alone, and say so.
            rm -rf "$dir"
            mkdir -p "$dir"
            (cd "$dir" && apt-get source -qq --download-only "${sandbox[@]}" "$src=$ver" >"$dir.log" 2>&1) || true
            local orig
            orig="$(find "$dir" -maxdepth 1 -name '*.orig.tar.*' ! -name '*.asc' | head -1)"
            [ -n "$orig" ] || { say "no version of $src could be fetched"; return 1; }
            say "$src $ver: only the upstream tarball could be fetched; building it without Debian's changes"
            tar -xf "$orig" -C "$dir"
            ok="$ver (upstream tarball only)"
        fi
        echo "$src $ok" >>"$ROOT/fetched.txt"
        if [ "$ok" != "$ver" ]; then
            echo "$src is built from $ok, not Debian's current $ver (the mirror does not hold its source)" >>"$ROOT/fallbacks.txt"
            say "$src: falling back to $ok (Debian's current is $ver)"
        fi
        touch "$dir/.unpacked"
    fi
    SRCDIR="$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1)"
}

cmake_lib() {  # name source-dir [cmake options...]
    local name="$1" srcdir="$2"
    shift 2
    local b="$ROOT/build/$name"
    rm -rf "$b"
    emcmake cmake -S "$srcdir" -B "$b" "${CMAKE_COMMON[@]}" "$@" >"$ROOT/build/$name.log" 2>&1 ||
        { tail -40 "$ROOT/build/$name.log" >&2; return 1; }
    cmake --build "$b" -j"$JOBS" >>"$ROOT/build/$name.log" 2>&1 ||
        { tail -40 "$ROOT/build/$name.log" >&2; return 1; }
    cmake --install "$b" >>"$ROOT/build/$name.log" 2>&1 ||
        { tail -40 "$ROOT/build/$name.log" >&2; return 1; }
}

step() {  # name function
    if [ -f "$ROOT/build/$1.done" ]; then return 0; fi
    say "building $1"
    local t0=$SECONDS
    "$2"
    touch "$ROOT/build/$1.done"
    say "built $1 in $((SECONDS - t0)) s"
}

build_zlib() {
    fetch zlib1g-dev
    local s="$SRCDIR"
    # zlib's own configure script; its CMake build would make two libz.a from one name.
    (cd "$s" && emconfigure ./configure --static --prefix="$PREFIX" >"$ROOT/build/zlib.log" 2>&1 &&
        emmake make -j"$JOBS" libz.a >>"$ROOT/build/zlib.log" 2>&1 &&
        emmake make install >>"$ROOT/build/zlib.log" 2>&1) || { tail -40 "$ROOT/build/zlib.log" >&2; return 1; }
}

build_png() {
    fetch libpng-dev
    cmake_lib libpng "$SRCDIR" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$PREFIX" -DSKIP_INSTALL_PROGRAMS=ON
}

build_freetype() {
    fetch libfreetype-dev
    # The game draws TrueType fonts only (tools/web/assets.py refuses any other kind): the
    # other font drivers, the PostScript hinter and the SDF and SVG renderers stay out, about
    # a quarter of the game's code.
    cat >"$SRCDIR/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
MODULES
    # Its gzip support uses our zlib: its own copy would clash with it at link time.
    cmake_lib freetype "$SRCDIR" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$PREFIX" \
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_BROTLI=ON
}

build_sdl2() {
    fetch libsdl2-dev
    # The game draws with GL itself: SDL's own renderer stays out, as does HIDAPI (no USB here).
    # SDL's own character set conversion (UTF-8, UTF-16/32, Latin-1, ASCII: what the mixer's
    # tag reader asks of it) in place of the C library's, whose tables for East Asian legacy
    # sets are a sixth of the compressed code.
    cmake_lib SDL2 "$SRCDIR" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
        -DSDL_RENDER=OFF -DSDL_HIDAPI=OFF -DSDL_SYSTEM_ICONV=OFF
}

build_mixer() {
    # WAV, and Ogg Vorbis (the decoder SDL_mixer carries in its own source, stb_vorbis) for the
    # music and for the effects, which the page ships as Vorbis, a tenth of the WAVs' size.
    fetch libsdl2-mixer-dev
    cmake_lib SDL2_mixer "$SRCDIR" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON -DSDL2MIXER_DEPS_SHARED=OFF
}

build_ttf() {
    fetch libsdl2-ttf-dev
    cmake_lib SDL2_ttf "$SRCDIR" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
        -DSDL2TTF_HARFBUZZ=OFF
}

build_chipmunk() {
    fetch libchipmunk-dev
    cmake_lib chipmunk "$SRCDIR" -DBUILD_DEMOS=OFF -DBUILD_SHARED=OFF -DBUILD_STATIC=ON \
        -DINSTALL_STATIC=ON -DINSTALL_DEMOS=OFF
}

build_clipper() {
    fetch libpolyclipping-dev
    local s="$SRCDIR"
    [ -f "$s/cpp/CMakeLists.txt" ] && s="$s/cpp"
    cmake_lib polyclipping "$s"
}

build_pugixml() {
    fetch libpugixml-dev
    cmake_lib pugixml "$SRCDIR" -DPUGIXML_BUILD_TESTS=OFF
}

build_glu() {
    # Only the tessellator: the game triangulates with it and uses nothing else of GLU.
    fetch libglu1-mesa-dev
    local s="$SRCDIR" b="$ROOT/build/glu"
    rm -rf "$b"
    mkdir -p "$b"
    # The units GLU's own build compiles (priorityq.c includes priorityq-heap.c itself).
    for f in dict geom memalloc mesh normal priorityq render sweep tess tessmono; do
        emcc $OPT -I"$s/include" -I"$s/src/include" -c "$s/src/libtess/$f.c" -o "$b/$f.o"
    done
    emar rcs "$PREFIX/lib/libGLU.a" "$b"/*.o
    mkdir -p "$PREFIX/include/GL" "$PREFIX/lib/pkgconfig"
    install -m 644 "$s/include/GL/glu.h" "$PREFIX/include/GL/glu.h"
    cat >"$PREFIX/lib/pkgconfig/glu.pc" <<PC
prefix=$PREFIX
Name: glu
Description: GLU tessellator
Version: ${VER[libglu1-mesa-dev]}
Libs: -L\${prefix}/lib -lGLU
Cflags: -I\${prefix}/include
PC
}

step zlib build_zlib
step libpng build_png
step freetype build_freetype
step SDL2 build_sdl2
step SDL2_mixer build_mixer
step SDL2_ttf build_ttf
step chipmunk build_chipmunk
step polyclipping build_clipper
step pugixml build_pugixml
step glu build_glu

# Every library is static here, so what libpng needs must be linked with it: a plain
# (not --static) pkg-config query has to name zlib too.
for pc in "$PREFIX"/lib/pkgconfig/libpng*.pc; do
    sed -i -e 's/^Requires.private: *zlib/Requires: zlib/' "$pc"
done

# SDL_mixer's and SDL_ttf's CMake builds write no pkg-config file for emscripten.
cat >"$PREFIX/lib/pkgconfig/SDL2_mixer.pc" <<PC
prefix=$PREFIX
Name: SDL2_mixer
Description: SDL2 mixer (WAV, Ogg Vorbis)
Version: ${VER[libsdl2-mixer-dev]}
Requires: sdl2
Libs: -L\${prefix}/lib -lSDL2_mixer
Cflags: -I\${prefix}/include/SDL2
PC
cat >"$PREFIX/lib/pkgconfig/SDL2_ttf.pc" <<PC
prefix=$PREFIX
Name: SDL2_ttf
Description: SDL2 TrueType fonts
Version: ${VER[libsdl2-ttf-dev]}
Requires: sdl2 freetype2
Libs: -L\${prefix}/lib -lSDL2_ttf
Cflags: -I\${prefix}/include/SDL2
PC

# WebGL is GL ES 2.0 in emscripten's own libraries: the game's build asks for it by name.
cat >"$PREFIX/lib/pkgconfig/glesv2.pc" <<PC
Name: glesv2
Description: OpenGL ES 2.0 through WebGL
Version: 2.0
Libs:
Cflags:
PC

touch "$ROOT/done"
say "done"
report_fallbacks
echo "$PREFIX"
