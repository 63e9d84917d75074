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

echo
echo "Make the card busy for one request, then show the requests it received:"
ruksim fail "$card" CLEAR_ERROR ETIME --times 1
rukctl $node clear_error
rukctl $node clear_error
ruksim log "$card"
