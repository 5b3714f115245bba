#!/usr/bin/env bash
# Builds the Debian package from this tree with Debian's own tools, offline, and checks it with
# lintian. The tree is copied (tracked files, as they are now) into a scratch folder first, so
# that dpkg-buildpackage's results never mix with a developer's build folders.
#   deb.sh [OUT_DIR]    the .deb, its .buildinfo and lintian's report land in OUT_DIR (build-deb/)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(realpath -m "${1:-build-deb}")

# The build's own packages and Debian's packaging tools.
bash tools/setup.sh debhelper dpkg-dev lintian

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/quillane"
mkdir -p "$src" "$out"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$src"
(cd "$src" && dpkg-buildpackage -b -us -uc -j"$(nproc)" >"$work/build.log" 2>&1) || {
  tail -40 "$work/build.log" >&2
  echo "deb: dpkg-buildpackage failed" >&2
  exit 1
}
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
deb="quillane_${version}_${arch}.deb"
cp "$work/$deb" "$work"/quillane_"${version}"_"${arch}".buildinfo "$out/"
rm -f "$out"/quillane-dbgsym_*.deb
cp "$work"/quillane-dbgsym_"${version}"_"${arch}".deb "$out/" 2>/dev/null || true

# Errors fail the build; every warning left is explained in debian/quillane.lintian-overrides.
lintian --fail-on error,warning --info "$out/$deb" | tee "$out/lintian.txt"
echo "deb: $out/$deb ($(du -k "$out/$deb" | cut -f1) KiB), lintian: $(grep -c '^[EW]:' "$out/lintian.txt" || true) errors and warnings"
