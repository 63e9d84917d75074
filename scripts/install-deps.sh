#!/bin/sh
# Installs the Debian packages the build ("build") or the build and the tests
# ("test") need, only when some are missing.
set -eu

pkgs="cmake ninja-build g++ make nlohmann-json3-dev"
if [ "${1:-build}" = test ]; then
	pkgs="$pkgs libgtest-dev python3-cram"
fi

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
