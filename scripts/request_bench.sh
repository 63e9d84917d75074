#!/bin/sh
# Prints what the emulated card costs per request of each kind, beside the
# system calls underneath measured in the same run, then iospeed against
# the DMA engine model at its default settings, and how all of it compares
# with the targets for the request path. Builds nothing; the targets are
# for reading, the exit status is 0 unless something fails to run.
# Usage: scripts/request_bench.sh BUILD_FOLDER [BASELINE_BUILD_FOLDER]
#
# The IO requests are timed against an engine that takes no time, so their
# figure is the emulator's own cost. x_syscall is a figure over the cost of
# getppid(), which shows how much of a slow figure is a slow machine. With
# a baseline build (an older checkout, built), the same runs go through its
# ruksim and iospeed too, and `speedup` is the baseline's figure over this
# build's. request_bench itself is always this build's: it only sends
# requests.
set -eu
[ $# -eq 1 ] || [ $# -eq 2 ] || {
	echo "usage: $0 BUILD_FOLDER [BASELINE_BUILD_FOLDER]" >&2
	exit 2
}
bin=$(cd "$1/bin" && pwd)
base_bin=
[ $# -eq 1 ] || base_bin=$(cd "$2/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node=/dev/tvruk0

# bench BIN NAME: request_bench through BIN's ruksim on a zero-time card,
# then iospeed from BIN at the model's defaults, into $work/NAME.*
bench() {
	"$1/ruksim" create "$work/$2.fast" >/dev/null
	"$1/ruksim" set "$work/$2.fast" dma.bandwidth_mbs=1000000 dma.latency_us=0 >/dev/null
	"$1/ruksim" run --card "$node=$work/$2.fast" -- \
		"$bin/request_bench" "$node" "$work/$2.fast" | grep -v '^#' >"$work/$2.bench"
	"$1/ruksim" create "$work/$2.card" >/dev/null
	: >"$work/$2.io"
	# size  bytes  total  queue depth
	while read -r size bytes total qd; do
		out=$("$1/ruksim" run --card "$node=$work/$2.card" -- \
			"$1/iospeed" "$node" "$size" "$total" "$qd" 0)
		mbs=$(printf '%s\n' "$out" | sed -n 's/.*(\([0-9.]*\) MB\/s).*/\1/p')
		iops=$(printf '%s\n' "$out" | sed -n 's/^IOPS[^0-9]*\([0-9]*\)$/\1/p')
		echo "$size $bytes $qd $mbs $iops" >>"$work/$2.io"
	done <<ROWS
4k 4096 40m 32
1m 1048576 2g 8
ROWS
}

bench "$bin" new
if [ -n "$base_bin" ]; then
	bench "$base_bin" base
else
	cp "$work/new.bench" "$work/base.bench"
	cp "$work/new.io" "$work/base.io"
fi

# The request figures, with the baseline's beside them when there is one.
awk -v have_base="$base_bin" '
	FILENAME ~ /base.bench$/ { base[$1] = $3; next }
	!sys { sys = $3 }
	FNR == 1 || $1 == "PING" {
		printf "%s%-18s %8s %10s %10s", FNR == 1 ? "" : "\n",
			FNR == 1 ? "primitive" : "request", "ops", "us", "x_syscall"
		if (have_base) printf " %11s %8s", "baseline_us", "speedup"
		printf "\n"
	}
	{
		printf "%-18s %8d %10.2f %10.1f", $1, $2, $3, $3 / sys
		if (have_base) printf " %11.2f %8.1f", base[$1], base[$1] / $3
		note = $1 ~ /^AIO_/ ? "  emulator cost" : $1 == "SET_ATTR" ? "  saves the state" : ""
		printf "%s\n", note
	}' "$work/base.bench" "$work/new.bench"

# The model as iospeed_bench.sh describes it; a bandwidth of 0 is 3000 MB/s.
field() { "$bin/ruksim" show "$work/new.card" "$1" | sed 's/.*=//'; }
bw=$(field dma.bandwidth_mbs)
[ "$bw" != 0 ] || bw=3000
lat=$(field dma.latency_us)
echo
awk -v bw="$bw" -v lat="$lat" -v have_base="$base_bin" '
	FILENAME ~ /base.io$/ { base[$1] = $4; next }
	FNR == 1 {
		printf "%-6s %4s %8s %6s | %10s %10s %6s | %8s %8s %6s", "size", "qd", "MB/s",
			"lat_us", "model_MB/s", "iospeed", "ratio", "model_IO", "iospeed", "ratio"
		if (have_base) printf " | %9s", "baseline"
		printf "\n"
	}
	{
		us = lat + $2 / (bw * 1048576) * 1e6  # model microseconds per request
		mm = $2 / us * 1e6 / 1048576; mi = 1e6 / us
		printf "%-6s %4d %8d %6d | %10.1f %10.1f %6.3f | %8.0f %8d %6.3f", $1, $3, bw,
			lat, mm, $4, $4 / mm, mi, $5, $5 / mi
		if (have_base) printf " | %9.3f", base[$1] / mm
		printf "\n"
	}' "$work/base.io" "$work/new.io" | tee "$work/table"

echo
echo "targets (for reading; nothing fails on them)"
awk '
	function row(what, got, good) {
		printf "  %-34s %10s  %s\n", what, got, good ? "ok" : "over"
	}
	FILENAME ~ /bench$/ {
		if ($1 == "SET_ATTR") save = $3
		if ($1 ~ /^AIO_/) { if ($3 > aio) aio = $3 }
		else if ($1 ~ /^[A-Z]/ && $1 != "SET_ATTR" && $3 > other) { other = $3; worst = $1 }
	}
	FILENAME ~ /table$/ && FNR > 1 { ratio[$1] = $8 }  # the MB/s ratio
	END {
		row("AIO emulator cost <= 6 us", sprintf("%.2f", aio), aio <= 6)
		row("other requests <= 25 us (" worst ")", sprintf("%.2f", other), other <= 25)
		row("4k qd32 ratio >= 0.9", ratio["4k"], ratio["4k"] >= 0.9)
		d = ratio["1m"] - 1
		row("1m qd8 ratio within 3%", ratio["1m"], d <= 0.03 && d >= -0.03)
		printf "  %-34s %10.2f  %s\n", "a request that saves (SET_ATTR)", save,
			"no target: the state is JSON"
	}' "$work/new.bench" "$work/table"
