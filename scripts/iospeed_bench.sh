#!/bin/sh
# Runs iospeed against the emulated card's DMA engine model for a few request
# sizes and queue depths and prints, side by side, the figure the model
# allows and the one iospeed reports. Builds nothing.
# Usage: scripts/iospeed_bench.sh BUILD_FOLDER
#
# The model: each request takes latency_us + size / bandwidth_mbs (MB is
# 1048576 bytes, as iospeed counts), one after another, so with the queue
# kept full the card gives size / (latency + size / bandwidth) per second.
# Where the emulator's own cost per request (last line) exceeds the model's,
# iospeed measures the emulator, not the model.
set -eu
[ $# -eq 1 ] || { echo "usage: $0 BUILD_FOLDER" >&2; exit 2; }
bin=$(cd "$1/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
card=$work/card
node=/dev/tvruk0
"$bin/ruksim" create "$card" >/dev/null

printf '%-6s %4s %8s %6s | %10s %10s %6s | %8s %8s %6s\n' \
	size qd MB/s lat_us model_MB/s iospeed ratio model_IO iospeed ratio
# size  bytes  total  queue depth  bandwidth  latency
while read -r size bytes total qd bw lat; do
	"$bin/ruksim" set "$card" dma.bandwidth_mbs="$bw" dma.latency_us="$lat" >/dev/null
	out=$("$bin/ruksim" run --card "$node=$card" -- "$bin/iospeed" "$node" "$size" "$total" "$qd" 0)
	mbs=$(printf '%s\n' "$out" | sed -n 's/.*(\([0-9.]*\) MB\/s).*/\1/p')
	iops=$(printf '%s\n' "$out" | sed -n 's/^IOPS[^0-9]*\([0-9]*\)$/\1/p')
	awk -v s="$size" -v b="$bytes" -v q="$qd" -v bw="$bw" -v lat="$lat" \
	    -v mbs="$mbs" -v iops="$iops" 'BEGIN {
		us = lat + b / (bw * 1048576) * 1e6  # model microseconds per request
		mm = b / us * 1e6 / 1048576; mi = 1e6 / us
		printf "%-6s %4d %8d %6d | %10.1f %10.1f %6.3f | %8.0f %8d %6.3f\n",
			s, q, bw, lat, mm, mbs, mbs / mm, mi, iops, iops / mi
	}'
done <<ROWS
1m 1048576 2g 8 3000 10
1m 1048576 1g 8 1000 10
64k 65536 512m 16 3000 10
4k 4096 40m 32 3000 10
4k 4096 20m 32 3000 100
ROWS

# The emulator's cost per request: 4 KiB requests against an engine that
# takes no time at all.
"$bin/ruksim" set "$card" dma.bandwidth_mbs=1000000 dma.latency_us=0 >/dev/null
iops=$("$bin/ruksim" run --card "$node=$card" -- "$bin/iospeed" "$node" 4k 40m 32 0 |
	sed -n 's/^IOPS[^0-9]*\([0-9]*\)$/\1/p')
awk -v iops="$iops" 'BEGIN { printf "emulator: %d requests/s, %.1f us per request\n", iops, 1e6 / iops }'
