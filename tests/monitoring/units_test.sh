#!/bin/bash
# The exporter's systemd units pass `systemd-analyze verify` without a word
# (it reports bad settings and still exits 0, so any output fails), and
# their exposure scores go to the log.
#
# verify wants each ExecStart program to exist, and the exporter is not part
# of this build: the units are checked from copies whose ExecStart runs
# /bin/true with the same arguments. Documentation=man:rukctl(8) is checked
# against the page this build made, when it made one.
#
# Usage: units_test.sh UNIT_DIR SYSTEMD_ANALYZE [MAN_DIR]
set -u
units=$1
analyze=$2
mandir=${3:-}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$units"/*.service "$units"/*.timer "$tmp"/
sed -i 's|^ExecStart=/usr/sbin/ruk_exporter |ExecStart=/bin/true |' "$tmp"/*.service

man_check=--man=yes
if [ -n "$mandir" ] && [ -f "$mandir/rukctl.8" ]; then
	mkdir -p "$tmp/man/man8"
	ln -s "$mandir/rukctl.8" "$tmp/man/man8/rukctl.8"
	export MANPATH=$tmp/man
else
	echo "note: rukctl(8) was not built, Documentation= is not checked"
	man_check=--man=no
fi

status=0
for unit in "$tmp"/*.service "$tmp"/*.timer; do
	name=$(basename "$unit")
	out=$("$analyze" verify "$man_check" "$unit" 2>&1)
	rc=$?
	if [ "$rc" -ne 0 ] || [ -n "$out" ]; then
		echo "FAIL: systemd-analyze verify $name (status $rc):"
		printf '%s\n' "$out"
		status=1
	else
		echo "ok: systemd-analyze verify $name"
	fi
done

# The score is for the log only; what is left exposed is listed with it.
for unit in "$tmp"/*.service; do
	if "$analyze" security --help 2>/dev/null | grep -q -- '--offline'; then
		"$analyze" security --offline=true --no-pager "$unit" 2>&1 |
			grep -E '^(✗|→)' | sed "s|$tmp/||"
	else
		echo "note: this systemd-analyze has no security --offline"
		break
	fi
done
exit $status
