#!/bin/sh
# A short tour for a newcomer: builds quietly, makes a fresh emulated card
# and shows a handful of commands with their output and exit status.
# Usage: scripts/demo.sh [build folder]
set -u
build=${1:-build}
mkdir -p "$build"
log="$build/demo-build.log"
printf 'Building the tools and the emulated card (output in %s) ...\n' "$log"
build_tools() {
	cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUK_TESTS=OFF &&
		NINJA_STATUS='[%f/%t] ' ninja -C "$build"
}
# A first build takes minutes: on a terminal, ninja's "[N/M] ..." lines are
# shown as one line rewritten in place, cut to the terminal's width so that
# it never wraps. A pipe or a file sees no progress.
progress() {
	cols=$(stty size 2>/dev/null </dev/tty | cut -d' ' -f2)
	case $cols in '' | *[!0-9]*) cols=80 ;; esac
	while IFS= read -r line; do
		case $line in
		'['[0-9]*/[0-9]*']'*) printf '\r\033[K%.*s' $((cols - 1)) "$line" ;;
		esac
	done
	printf '\r\033[K'
}
if [ -t 1 ]; then
	# The pipe loses the build's status: it comes back through a file.
	rm -f "$build/demo-build.status"
	{
		build_tools 2>&1
		echo $? >"$build/demo-build.status"
	} | tee "$log" | progress
	built=$(cat "$build/demo-build.status" 2>/dev/null)
	rm -f "$build/demo-build.status"
else
	build_tools >"$log" 2>&1
	built=$?
fi
if [ "$built" != 0 ]; then
	tail -n 20 "$log"
	echo "The build failed; the whole output is in $log."
	exit 1
fi
bin=$(cd "$build/bin" && pwd)
cd "$build" || exit 1
card=demo-card
node=/dev/tvruk0
rm -rf "$card"
"$bin/ruksim" create "$card" >/dev/null || exit 1

status() { printf '[exit status %d]\n' "$1"; }
# Shows a command line, runs it on the emulated card, shows its status; a
# command line with a pipe runs through sh and shows no status.
# Output that does not end its line (info's JSON) gets the line ended.
on_card() {
	printf '\n$ %s\n' "$*"
	PATH="$bin:$PATH" "$bin/ruksim" run --card "$node=$PWD/$card" -- sh -c "$*" >demo.out 2>&1
	rc=$?
	cat demo.out
	[ -s demo.out ] && [ "$(tail -c 1 demo.out | od -An -c | tr -d ' ')" != '\n' ] && echo
	case "$*" in *'|'*) ;; *) status $rc ;; esac
}
say() { printf '\n%s\n' "$*"; }

cat <<EOF

The Ruk card keeps its DRAM alive with a supercap and copies it to an SSD
when the power goes; a NOR flash holds its firmware, records and VPD. With
no card at hand, ruksim emulates one: a folder ($build/$card) that the
tools see as the device node $node when run under 'ruksim run'.
EOF

say "Is the card there, and what state is it in (one JSON line, for scripts)?"
on_card rukctl $node ping
on_card rukctl $node info
on_card rukctl $node events
on_card rukctl $node setattr maxtemp=80
on_card rukctl $node getattr maxtemp

say "A firmware package (made here with rukpkg, the package-builder stand-in)
is applied; the status is the number of images written, the reset starts
the new firmware:"
printf 'demo boot loader' >demo-boot.bin
printf '\010demo ddr configuration' >demo-ddr.bin
printf 'RUKE\004eeprom' >demo-ee.bin
printf 'RUK-FW 2.5.0 demo firmware' >demo-fw.bin
printf 'SF3.2.0\0demo ssd firmware' >demo-ssd.bin
pkg="$bin/rukpkg"
"$pkg" image demo-boot.img --type bootloader --ver "RUK-BOOT 1.7.0" --ld-addr 0 demo-boot.bin &&
	"$pkg" image demo-ddr.img --type ddr_config --ver 8 --ld-addr 0x200000 demo-ddr.bin &&
	"$pkg" image demo-ee.img --type eeprom --ver 4 demo-ee.bin &&
	"$pkg" image demo-fw.img --type firmware --ver "RUK-FW 2.5.0" demo-fw.bin &&
	"$pkg" image demo-ssd.img --type ssd_fw --ver SF3.2.0 demo-ssd.bin &&
	"$pkg" package demo.pkg --ver "RUK-PKG 2.5.0" --support 3.2 \
		demo-boot.img demo-ddr.img demo-ee.img demo-fw.img demo-ssd.img || exit 1
on_card rukctl $node update pkg=demo.pkg
on_card rukctl $node reset
on_card "rukctl $node info | grep -o '\"firmware\":\"[^\"]*\"'"

say "The factory tool and the calibration tool on the same card:"
on_card rukdiag $node w
on_card "ruknvrst $node dumpall | head -n 3"

say "Faults can be injected: the card is busy for the next CLEAR_ERROR only.
The card's request log shows what the programs asked:"
printf '\n$ ruksim fail %s CLEAR_ERROR ETIME --times 1\n' "$card"
"$bin/ruksim" fail "$card" CLEAR_ERROR ETIME --times 1
on_card rukctl $node clear_error
on_card rukctl $node clear_error
printf '\n$ ruksim log %s | tail -n 2\n' "$card"
"$bin/ruksim" log "$card" | tail -n 2

cat <<EOF

Where next:
  every rukctl command, hidden ones too:
    $build/bin/ruksim run --card $node=$build/$card -- $build/bin/rukctl $node hidden
  the emulated card's commands, fields and faults: $build/bin/ruksim help
  README.md: the tools, the emulator, installing them (make install-deb)
  every test: make check
EOF
