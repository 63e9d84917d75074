#!/bin/sh
# Builds the Debian packages of this tree into OUT (default: build-deb/):
# dpkg-buildpackage on a copy of the sources (OUT/src) without the version
# control and build folders, so the tree itself stays as it was. The copy's
# CMake build folder is kept, so a second run rebuilds only what changed.
# Prints the packages made. Usage: scripts/build-debs.sh [OUT]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/build-deb}
mkdir -p "$out"
out=$(cd "$out" && pwd)
copy=$out/src
# debhelper's build folder in the copy, and the checksums of the copy it
# last built the packages from.
obj=$copy/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)
sums=$out/src.md5

# Only what an earlier run made here is removed.
rm -f "$out"/*.deb "$out"/*.ddeb "$out"/*.buildinfo "$out"/*.changes "$out/build.log" "$sums.new"
# The copy is made anew each time, but for the build folder. That one is
# kept only with the checksums it goes with, and where it was made (CMake
# refuses a build folder that moved).
mkdir -p "$copy"
find "$copy" -mindepth 1 -maxdepth 1 ! -path "$obj" -exec rm -rf {} +
if [ ! -f "$sums" ] || ! grep -qsx "CMAKE_HOME_DIRECTORY:INTERNAL=$copy" "$obj/CMakeCache.txt"; then
	rm -rf "$obj"
fi
# The output folder stays out of the copy too, wherever it is.
case "$out/" in "$src"/*) skip="./${out#"$src"/}" ;; *) skip="./build" ;; esac
(cd "$src" && tar --exclude-vcs --exclude='./build*' --exclude='./obj-*' --exclude="$skip" -cf - .) |
	tar -xf - -C "$copy"

# tar keeps the files' times, so ninja rebuilds what is newer than its last
# build. A file whose content changed since then is made newer too: an
# older version put back with its old time would look built.
(cd "$copy" && find . -path "./${obj##*/}" -prune -o -type f -print0 | xargs -0 md5sum) |
	LC_ALL=C sort >"$sums.new"
if [ -f "$sums" ]; then
	LC_ALL=C comm -13 "$sums" "$sums.new" | cut -c35- | (cd "$copy" && xargs -r -d '\n' touch -c --)
fi

# -nc: the pre-build clean would remove the build folder.
if ! (cd "$copy" && dpkg-buildpackage -us -uc -b -nc -J"$(nproc)") >"$out/build.log" 2>&1; then
	tail -n 40 "$out/build.log" >&2
	echo "build-debs: dpkg-buildpackage failed, the whole log is $out/build.log" >&2
	# The files changed this time may not all be built: they stay out of
	# the checksums, so the next run makes them newer again.
	if [ -f "$sums" ]; then
		LC_ALL=C comm -12 "$sums" "$sums.new" >"$sums.kept"
		mv "$sums.kept" "$sums"
	else
		mv "$sums.new" "$sums"
	fi
	exit 1
fi
mv "$sums.new" "$sums"
ls "$out"/*.deb
