#!/bin/sh
# Runs rukctl against a freshly created emulated card and shows each command
# with its output. Usage: scripts/demo.sh [build folder]
set -u
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
card="$(cd "$build" && pwd)/demo-card"
node=/dev/tvruk0

rm -rf "$card"
"$bin/ruksim" create "$card" >/dev/null || exit 1

run() {
	printf '\n$ %s\n' "$*"
	"$@"
	printf '[exit status %d]\n' $?
}
rukctl() {
	printf '\n$ rukctl %s\n' "$*"
	"$bin/ruksim" run --card "$node=$card" -- "$bin/rukctl" "$@"
	printf '[exit status %d]\n' $?
}

echo "Emulated card created in $card, visible as $node"
rukctl
rukctl $node ping
rukctl $node reg_rw 10010
rukctl $node reg_rw 1a0=ff
rukctl $node reg_rw 1a0
rukctl $node reg_rw 100000
printf '\n$ rukctl %s | head -4\n' "$node regdump"
"$bin/ruksim" run --card "$node=$card" -- "$bin/rukctl" $node regdump | head -4
printf '\n$ rukctl %s | wc -c\n' "$node nvsdump"
"$bin/ruksim" run --card "$node=$card" -- "$bin/rukctl" $node nvsdump | wc -c
rukctl $node clear_error
rukctl $node format_ssd
rukctl $node reset
rukctl $node hardreset
echo
echo "Make the card busy for the next ping, then show the requests it received:"
run "$bin/ruksim" fail "$card" PING ETIME --times 1
rukctl $node ping
rukctl $node clear_error
run "$bin/ruksim" fail "$card" CLEAR_ERROR ETIME --times 1
rukctl $node clear_error
run "$bin/ruksim" log "$card"
