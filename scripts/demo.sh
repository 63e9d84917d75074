#!/bin/sh
# Runs the tools against a freshly created emulated card and shows each
# command with its output and exit status. Usage: scripts/demo.sh [build folder]
set -u
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
cd "$build" || exit 1
PATH="$bin:$PATH"
card=demo-card
node=/dev/tvruk0

rm -rf "$card"
"$bin/ruksim" create "$card" >/dev/null || exit 1

status() { printf '[exit status %d]\n' "$1"; }
ruksim() {
	printf '\n$ ruksim %s\n' "$*"
	"$bin/ruksim" "$@"
	status $?
}
# rukctl on the emulated card; rukctl_piped passes its output through a filter.
rukctl() {
	printf '\n$ rukctl %s\n' "$*"
	"$bin/ruksim" run --card "$node=$PWD/$card" -- rukctl "$@"
	status $?
}
rukctl_piped() {
	filter=$1
	shift
	printf '\n$ rukctl %s | %s\n' "$*" "$filter"
	"$bin/ruksim" run --card "$node=$PWD/$card" -- rukctl "$@" | sh -c "$filter"
}

echo "A fresh emulated card in $build/$card, visible to the tools as $node."
rukctl
rukctl $node ping
rukctl_piped "cat; echo" $node info
rukctl_piped "cat; echo" $node info verbose
rukctl $node events
rukctl $node tlog
rukctl $node list_errors
rukctl $node getattr pwronhchktype hchkschedule maxtemp
rukctl $node setattr maxtemp=80 hchkschedule=2w
rukctl $node reg_rw 10010
rukctl $node reg_rw 1a0=ff
rukctl $node reg_rw 100000
rukctl_piped "head -4" $node regdump
rukctl_piped "wc -c" $node nvsdump
rukctl $node clear_error
rukctl $node format_ssd
rukctl $node reset
rukctl $node hardreset
rukctl $node events clear
rukctl $node boardid
rukctl $node vpd

echo
echo "A firmware package made with the package-builder stand-in, applied, then the card reset:"
printf 'RUK-FW 2.5.0 demo firmware' > demo-fw.bin
"$bin/rukpkg" image demo-fw.img --type firmware --ver "RUK-FW 2.5.0" demo-fw.bin
printf 'SF3.2.0\0demo ssd firmware' > demo-ssd.bin
"$bin/rukpkg" image demo-ssd.img --type ssd_fw --ver SF3.2.0 demo-ssd.bin
printf 'RUKE\004eeprom' > demo-ee.bin
"$bin/rukpkg" image demo-ee.img --type eeprom --ver 4 demo-ee.bin
printf 'demo boot loader' > demo-boot.bin
"$bin/rukpkg" image demo-boot.img --type bootloader --ver "RUK-BOOT 1.7.0" --ld-addr 0 demo-boot.bin
printf '\010demo ddr configuration' > demo-ddr.bin
"$bin/rukpkg" image demo-ddr.img --type ddr_config --ver 8 --ld-addr 0x200000 demo-ddr.bin
"$bin/rukpkg" package demo.pkg --ver "RUK-PKG 2.5.0" --support 3.2 \
	demo-boot.img demo-ddr.img demo-ee.img demo-fw.img demo-ssd.img
rukctl $node update pkg=demo.pkg
rukctl $node reset
rukctl_piped "tr ',' '\\n' | grep -E '\"(firmware|ssdFirmware|eepromRevision|ddrConfigurationRevision)\"'" $node info
rukctl $node update pkg=demo.pkg

echo
echo "The other tools on the same card:"
diag() {
	printf '\n$ rukdiag %s\n' "$*"
	"$bin/ruksim" run --card "$node=$PWD/$card" -- rukdiag "$@"
	status $?
}
diag $node p
diag $node w
diag $node x
printf '\n$ ruknvrst %s | head -3\n' "$node dumpall"
"$bin/ruksim" run --card "$node=$PWD/$card" -- ruknvrst $node dumpall | head -3
printf '\n$ iospeed %s\n' "$node 1m 64m 8 0"
"$bin/ruksim" run --card "$node=$PWD/$card" -- iospeed $node 1m 64m 8 0

echo
echo "Make the card busy for one request, then show the requests it received:"
ruksim fail "$card" CLEAR_ERROR ETIME --times 1
rukctl $node clear_error
rukctl $node clear_error
ruksim log "$card"
