#!/bin/sh
# Installs the Debian packages the build ("build"), the build and the tests
# ("test") or the fuzz target ("fuzz") need, only when some are missing.
set -eu

pkgs="cmake ninja-build g++ make nlohmann-json3-dev"
case "${1:-build}" in
test) pkgs="$pkgs libgtest-dev python3-cram" ;;
fuzz) pkgs="clang libclang-rt-14-dev python3" ;;
esac

missing=""
for p in $pkgs; do
	dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" ||
		missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
