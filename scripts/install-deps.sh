#!/bin/sh
# Installs the Debian packages the build ("build"), the build and the tests
# ("test"), the build of our own packages ("deb") or the fuzz target ("fuzz")
# need, only when some are missing.
set -eu

# scdoc turns the man pages' sources into roff; the exporter serves its
# metrics with prometheus-cpp over its civetweb server, whose options it sets.
pkgs="cmake ninja-build g++ make nlohmann-json3-dev scdoc prometheus-cpp-dev libcivetweb-dev"
case "${1:-build}" in
# The tests also build and lint the Debian packages (debhelper, lintian),
# check the man pages (mandoc, man-db) and the completion scripts
# (bash-completion), link an outside program against ruklib (pkgconf), and
# check the exporter's output, alert rules and units against a real
# Prometheus (prometheus, with promtool), its JSON schema (python3-jsonschema)
# and systemd-analyze (systemd); the Ansible collection's rollouts run under
# the real ansible-playbook and are linted (ansible, ansible-lint) and
# checked by ansible-test sanity with Debian's linters in place of the
# package index's (pylint, pycodestyle, python3-voluptuous, yamllint).
test) pkgs="$pkgs libgtest-dev python3-cram debhelper dpkg-dev lintian mandoc man-db bash-completion pkgconf
	prometheus python3-jsonschema systemd ansible ansible-lint pylint pycodestyle python3-voluptuous yamllint" ;;
# The Debian packages' build.
deb) pkgs="$pkgs debhelper dpkg-dev lintian" ;;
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
