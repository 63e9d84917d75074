#!/bin/sh
# Prints what one scrape of ruk_exporter costs on the emulated card, per
# scrape and per card: `--once` with 1, 2 and 4 cards, less the cost of
# starting the program under ruksim (`ruk_exporter --version` on the same
# cards, timed in the same run), and an HTTP scrape of `--listen` with 1 and
# 4 cards, less the server's cost of a request that reads no card (a 404).
# Beside each, the exporter's own figure for reading the cards
# (ruk_exporter_scrape_duration_seconds). Builds nothing; the exit status
# is 0 unless something fails to run.
# Usage: scripts/exporter_bench.sh BUILD_FOLDER [RUNS]
#
# RUNS (default 50) is the number of runs each mean is taken over. The
# emulator answers every request by reading and saving its card folder, so
# the figures are the emulator's cost as much as the exporter's; they are
# for comparing builds on one machine.
set -eu
[ $# -eq 1 ] || [ $# -eq 2 ] || {
	echo "usage: $0 BUILD_FOLDER [RUNS]" >&2
	exit 2
}
bin=$(cd "$1/bin" && pwd)
runs=${2:-50}
case $runs in '' | *[!0-9]* | 0) echo "$0: RUNS must be a positive number" >&2; exit 2 ;; esac
work=$(mktemp -d)
server=
cleanup() {
	if [ -n "$server" ]; then
		kill "$server" 2>/dev/null || :
		wait "$server" 2>/dev/null || :
	fi
	rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
case $work in *[[:space:]]*) echo "$0: no spaces in TMPDIR, please" >&2; exit 2 ;; esac

for i in 0 1 2 3; do
	"$bin/ruksim" create "$work/c$i" >/dev/null
done

# cards K / devices K: the ruksim and exporter arguments for the first K cards.
cards() { i=0; while [ $i -lt "$1" ]; do printf ' --card /dev/tvruk%d=%s/c%d' $i "$work" $i; i=$((i + 1)); done; }
devices() { i=0; while [ $i -lt "$1" ]; do printf ' --device /dev/tvruk%d' $i; i=$((i + 1)); done; }

# timed NAME K ARGS...: ruk_exporter ARGS under ruksim with K cards, $runs
# times, each output into $work/NAME.N; prints the mean in nanoseconds.
timed() {
	name=$1 k=$2
	shift 2
	# shellcheck disable=SC2046 # the card arguments hold no spaces
	set -- $(cards "$k") -- "$bin/ruk_exporter" $(devices "$k") "$@"
	"$bin/ruksim" run "$@" >/dev/null  # warm the page cache
	n=0
	t0=$(date +%s%N)
	while [ $n -lt "$runs" ]; do
		"$bin/ruksim" run "$@" >"$work/$name.$n"
		n=$((n + 1))
	done
	t1=$(date +%s%N)
	echo $(((t1 - t0) / runs))
}

# read_ms NAME: the mean of the exporter's own figure in $work/NAME.*, in ms.
read_ms() {
	cat "$work/$1".* | awk '/^ruk_exporter_scrape_duration_seconds / { s += $2; n++ }
		END { printf "%.3f", n ? s * 1000 / n : 0 }'
}

: >"$work/table"
for k in 1 2 4; do
	start=$(timed start$k $k --version)
	once=$(timed once$k $k --once)
	echo "once $k $runs $start $once $(read_ms once$k)" >>"$work/table"
done

# HTTP: one server per card count; python3 is the client (curl may be missing).
for k in 1 4; do
	# shellcheck disable=SC2046
	"$bin/ruksim" run $(cards $k) -- "$bin/ruk_exporter" $(devices $k) --listen 127.0.0.1:0 \
		2>"$work/http$k.log" &
	server=$!
	python3 - "$work/http$k.log" "$runs" "$k" >>"$work/table" <<'PY'
import sys, time, urllib.error, urllib.request

log, runs, cards = sys.argv[1], int(sys.argv[2]), sys.argv[3]
prefix = "ruk_exporter: serving "
url = None
for _ in range(200):
    with open(log) as f:
        url = next((l[len(prefix):].strip() for l in f if l.startswith(prefix)), None)
    if url:
        break
    time.sleep(0.05)
if not url:
    sys.exit("the exporter did not start: " + open(log).read())

def get(u):
    try:
        with urllib.request.urlopen(u, timeout=30) as r:
            return r.read().decode()
    except urllib.error.HTTPError as e:
        e.read()
        return None

def mean_ns(u):
    get(u)  # warm-up
    texts = []
    t = time.perf_counter_ns()
    for _ in range(runs):
        texts.append(get(u))
    return (time.perf_counter_ns() - t) // runs, texts

none_ns, _ = mean_ns(url.rsplit("/", 1)[0] + "/none")
scrape_ns, texts = mean_ns(url)
figures = [float(l.split()[1]) for t in texts for l in t.splitlines()
           if l.startswith("ruk_exporter_scrape_duration_seconds ")]
print("http", cards, runs, none_ns, scrape_ns, "%.3f" % (sum(figures) * 1000 / len(figures)))
PY
	kill "$server"
	wait "$server" || :
	server=
done

# mode cards runs base_ns total_ns read_ms
awk '
	BEGIN {
		printf "%-6s %5s %5s %9s %10s %10s %9s %9s\n", "mode", "cards", "runs", "total_ms",
			"base_ms", "scrape_ms", "per_card", "read_ms"
	}
	{
		total = $5 / 1e6; base = $4 / 1e6; scrape = total - base
		printf "%-6s %5d %5d %9.2f %10.2f %10.2f %9.2f %9.2f\n", $1, $2, $3, total, base,
			scrape, scrape / $2, $6
	}
	END {
		print ""
		print "total_ms   mean time of one run (once: the process under ruksim; http: one GET)"
		print "base_ms    once: ruk_exporter --version under ruksim; http: a GET of a path"
		print "           that reads no card (404)"
		print "scrape_ms  total_ms - base_ms: one scrape; per_card: scrape_ms / cards"
		print "read_ms    the exporter'\''s own ruk_exporter_scrape_duration_seconds"
	}' "$work/table"
