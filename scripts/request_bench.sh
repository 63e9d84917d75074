#!/bin/sh
# Prints what the emulated card costs per request of each kind, beside the
# system calls underneath measured in the same run, then iospeed against
# the DMA engine model at its default settings, and how all of it compares
# with the targets for the request path. Builds nothing; the targets are
# for reading, the exit status is 0 unless something fails to run.
# Usage: scripts/request_bench.sh BUILD_FOLDER
#
# The IO requests are timed against an engine that takes no time, so their
# figure is the emulator's own cost. x_syscall is a figure over the cost of
# getppid(), which shows how much of a slow figure is a slow machine.
set -eu
[ $# -eq 1 ] || { echo "usage: $0 BUILD_FOLDER" >&2; exit 2; }
bin=$(cd "$1/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node=/dev/tvruk0
"$bin/ruksim" create "$work/fast" >/dev/null
"$bin/ruksim" create "$work/card" >/dev/null
"$bin/ruksim" set "$work/fast" dma.bandwidth_mbs=1000000 dma.latency_us=0 >/dev/null
"$bin/ruksim" run --card "$node=$work/fast" -- \
	"$bin/request_bench" "$node" "$work/fast" >"$work/bench"

awk '
	/^#/ { next }
	!base { base = $3; printf "%-20s %8s %10s %10s\n", "primitive", "ops", "us", "x_syscall" }
	$1 == "PING" { printf "\n%-20s %8s %10s %10s\n", "request", "ops", "us", "x_syscall" }
	{
		note = $1 ~ /^AIO_/ ? "  emulator cost" : ""
		printf "%-20s %8d %10.2f %10.1f%s\n", $1, $2, $3, $3 / base, note
	}' "$work/bench"

# The model as iospeed_bench.sh describes it; a bandwidth of 0 is 3000 MB/s.
field() { "$bin/ruksim" show "$work/card" "$1" | sed 's/.*=//'; }
bw=$(field dma.bandwidth_mbs)
[ "$bw" != 0 ] || bw=3000
lat=$(field dma.latency_us)
echo
printf '%-6s %4s %8s %6s | %10s %10s %6s | %8s %8s %6s\n' \
	size qd MB/s lat_us model_MB/s iospeed ratio model_IO iospeed ratio
# size  bytes  total  queue depth
while read -r size bytes total qd; do
	out=$("$bin/ruksim" run --card "$node=$work/card" -- "$bin/iospeed" "$node" "$size" "$total" "$qd" 0)
	mbs=$(printf '%s\n' "$out" | sed -n 's/.*(\([0-9.]*\) MB\/s).*/\1/p')
	iops=$(printf '%s\n' "$out" | sed -n 's/^IOPS[^0-9]*\([0-9]*\)$/\1/p')
	awk -v s="$size" -v b="$bytes" -v q="$qd" -v bw="$bw" -v lat="$lat" \
	    -v mbs="$mbs" -v iops="$iops" 'BEGIN {
		us = lat + b / (bw * 1048576) * 1e6  # model microseconds per request
		mm = b / us * 1e6 / 1048576; mi = 1e6 / us
		printf "%-6s %4d %8d %6d | %10.1f %10.1f %6.3f | %8.0f %8d %6.3f\n",
			s, q, bw, lat, mm, mbs, mbs / mm, mi, iops, iops / mi
	}' | tee -a "$work/io"
done <<ROWS
4k 4096 40m 32
1m 1048576 2g 8
ROWS

echo
echo "targets (for reading; nothing fails on them)"
awk '
	function row(what, got, good) {
		printf "  %-34s %10s  %s\n", what, got, good ? "ok" : "over"
	}
	FILENAME ~ /bench$/ && !/^#/ {
		if ($1 ~ /^AIO_/) { if ($3 > aio) aio = $3 }
		else if ($1 ~ /^[A-Z]/ && $3 > other) { other = $3; worst = $1 }
	}
	FILENAME ~ /io$/ { ratio[$1] = $8 }  # the MB/s ratio
	END {
		row("AIO emulator cost <= 6 us", sprintf("%.2f", aio), aio <= 6)
		row("other requests <= 25 us (" worst ")", sprintf("%.2f", other), other <= 25)
		row("4k qd32 ratio >= 0.9", ratio["4k"], ratio["4k"] >= 0.9)
		d = ratio["1m"] - 1
		row("1m qd8 ratio within 3%", ratio["1m"], d <= 0.03 && d >= -0.03)
	}' "$work/bench" "$work/io"
