#!/bin/sh
# What sharing a card costs the programs beside an update, on the emulated
# card: how long `rukctl info` takes alone, and how long each run takes and
# what it prints while a firmware update holds the card. Builds nothing.
# Usage: scripts/shared_card_bench.sh BUILD_FOLDER [RUNS]
#
# A reader waits at most the card lock's bound (5 s) and then reports the
# card busy; its longest run beside an update is therefore about that bound
# plus its own time alone.
set -eu
[ $# -ge 1 ] || { echo "usage: $0 BUILD_FOLDER [RUNS]" >&2; exit 2; }
bin=$(cd "$1/bin" && pwd)
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node=/dev/tvruk0
now() { date +%s.%N; }
info() { "$bin/ruksim" run --card "$node=$1" -- "$bin/rukctl" "$node" info; }

"$bin/ruksim" create "$work/alone" >/dev/null
"$bin/ruksim" create "$work/shared" >/dev/null
info "$work/alone" > "$work/want"
t0=$(now)
for i in $(seq "$runs"); do info "$work/alone" >/dev/null; done
alone=$(echo "$t0 $(now) $runs" | awk '{printf "%.3f", ($2 - $1) / $3}')

# A firmware image of three sectors keeps the card locked for well over
# the bound.
head -c 150000 /dev/urandom > "$work/fw.bin"
"$bin/rukpkg" image "$work/fw.img" --type firmware --ver "RUK-FW 9.9.9" "$work/fw.bin"
"$bin/ruksim" run --card "$node=$work/shared" -- "$bin/rukctl" "$node" update \
	fw="$work/fw.img" >/dev/null &
update=$!
sleep 1
right=0 busy=0 wrong=0 longest=0
for i in $(seq "$runs"); do
	t0=$(now)
	if out=$(info "$work/shared" 2>&1) && [ "$out" = "$(cat "$work/want")" ]; then
		right=$((right + 1))
	elif [ "$out" = "Device is busy. Please try later" ]; then
		busy=$((busy + 1))
	else
		wrong=$((wrong + 1))
	fi
	longest=$(echo "$t0 $(now) $longest" | awk '{t = $2 - $1; printf "%.3f", (t > $3 ? t : $3)}')
done
wait $update
echo "info alone:          $alone s a run"
echo "info beside update:  longest run $longest s; $right right, $busy busy, $wrong wrong of $runs"
