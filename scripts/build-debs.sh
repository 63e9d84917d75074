#!/bin/sh
# Builds the Debian packages of this tree into OUT (default: build-deb/):
# dpkg-buildpackage on a copy of the sources without the version control
# and build folders, so the tree itself stays as it was. Prints the
# packages made. Usage: scripts/build-debs.sh [OUT]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/build-deb}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Only what an earlier run made here is removed.
rm -rf "$out/src"
rm -f "$out"/*.deb "$out"/*.ddeb "$out"/*.buildinfo "$out"/*.changes "$out/build.log"
mkdir "$out/src"
# The output folder stays out of the copy too, wherever it is.
case "$out/" in "$src"/*) skip="./${out#"$src"/}" ;; *) skip="./build" ;; esac
(cd "$src" && tar --exclude-vcs --exclude='./build*' --exclude="$skip" -cf - .) | tar -xf - -C "$out/src"

if ! (cd "$out/src" && dpkg-buildpackage -us -uc -b -J"$(nproc)") >"$out/build.log" 2>&1; then
	tail -n 40 "$out/build.log" >&2
	echo "build-debs: dpkg-buildpackage failed, the whole log is $out/build.log" >&2
	exit 1
fi
rm -rf "$out/src"
ls "$out"/*.deb
