#!/bin/sh
# Prints what rolling a package out over four emulated cards costs with the
# ruk.cards collection (one host per card, batches 1, 1, 2, the rollout
# playbook: pre-checks, plan, update, reset, plan again and the reading
# after in the update task, then the post-checks), against the same updates
# and resets done by hand one card after the other (`rukctl NODE update
# pkg=` and `rukctl NODE reset`), timed in the same run, and by hand with
# `ruk update --yes --reset NODE PACKAGE`; then the rollout again, with
# nothing left to do. Then the same on cards
# whose flash chip keeps a real chip's typical times (the `typical` timing
# profile): one update, the time the chip was busy in it (what the flash
# work of that update takes on a real card), and the rollout. Each figure
# is the mean of RUNS runs on fresh cards. Builds nothing; needs
# ansible-playbook.
# Usage: scripts/rollout_bench.sh BUILD_FOLDER [RUNS]
set -eu
[ $# -eq 1 ] || [ $# -eq 2 ] || {
	echo "usage: $0 BUILD_FOLDER [RUNS]" >&2
	exit 2
}
bin=$(cd "$1/bin" && pwd)
runs=${2:-3}
case $runs in '' | *[!0-9]* | 0) echo "$0: RUNS must be a positive number" >&2; exit 2 ;; esac
command -v ansible-playbook >/dev/null || { echo "$0: ansible-playbook is not installed" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
case $work in *[[:space:]]*) echo "$0: no spaces in TMPDIR, please" >&2; exit 2 ;; esac

export PATH="$bin:$PATH" LC_ALL=C.UTF-8 ANSIBLE_COLLECTIONS_PATH="$src/ansible" \
	ANSIBLE_CONFIG="$work/ansible.cfg" ANSIBLE_LOCAL_TEMP="$work/tmp" ANSIBLE_REMOTE_TEMP="$work/tmp" \
	PYTHONDONTWRITEBYTECODE=1
: > "$work/ansible.cfg"
(cd "$work" && sh "$src/tests/cram/new_package.sh" >/dev/null)
{
	echo "[cards]"
	for n in 1 2 3 4; do echo "host$n ruk_devices=\"['/dev/tvruk$n']\""; done
	printf '[cards:vars]\nansible_connection=local\nansible_python_interpreter=/usr/bin/python3\n'
} > "$work/hosts.ini"

# fresh [TIMING]: four new cards, with that flash timing (default none).
fresh() {
	for n in 1 2 3 4; do
		rm -rf "$work/card$n"
		RUKSIM_FLASH_TIMING=${1:-} ruksim create "$work/card$n" >/dev/null
	done
}
# The chip's modeled busy time of a card, in ns.
busy_ns() {
	ruksim flash "$1" stats | awk '/^modeled busy time/ { split($4, t, "."); printf "%.0f\n", t[1] * 1000000000 + t[2] * 1000 }'
}
cards() {
	ruksim run --card /dev/tvruk1="$work/card1" --card /dev/tvruk2="$work/card2" \
		--card /dev/tvruk3="$work/card3" --card /dev/tvruk4="$work/card4" -- "$@"
}
now() { date +%s%N; }
rollout() {
	cards ansible-playbook -i "$work/hosts.ini" ruk.cards.rollout \
		-e ruk_package_file="$work/new.pkg" -e '{"ruk_rollout_batches": [1, 1, 2]}' > "$work/out.txt" 2>&1 ||
		{ cat "$work/out.txt" >&2; echo "$0: the rollout failed" >&2; exit 1; }
}

export work
hand=0 hand_ruk=0 first=0 again=0 real_one=0 real_busy=0 real_rollout=0
i=0
while [ $i -lt "$runs" ]; do
	fresh
	t0=$(now)
	cards sh -c '
		for n in 1 2 3 4; do
			rukctl /dev/tvruk$n update pkg="$work/new.pkg" >/dev/null; [ $? -eq 5 ] || exit 1
			rukctl /dev/tvruk$n reset >/dev/null || exit 1
		done' || { echo "$0: an update by hand failed" >&2; exit 1; }
	t1=$(now)
	fresh
	t5=$(now)
	cards sh -c '
		for n in 1 2 3 4; do
			ruk update --yes --reset /dev/tvruk$n "$work/new.pkg" >/dev/null 2>"$work/ruk.err" || exit 1
		done' || { cat "$work/ruk.err" >&2; echo "$0: an update by hand with ruk failed" >&2; exit 1; }
	t6=$(now)
	fresh
	t2=$(now); rollout; t3=$(now); rollout; t4=$(now)
	hand=$((hand + t1 - t0)) hand_ruk=$((hand_ruk + t6 - t5))
	first=$((first + t3 - t2)) again=$((again + t4 - t3))
	fresh typical
	t0=$(now)
	rc=0
	cards rukctl /dev/tvruk1 update pkg="$work/new.pkg" >/dev/null || rc=$?
	[ "$rc" -eq 5 ] || { echo "$0: the update failed" >&2; exit 1; }
	t1=$(now)
	fresh typical
	t2=$(now); rollout; t3=$(now)
	real_one=$((real_one + t1 - t0)) real_busy=$((real_busy + $(busy_ns "$work/card1")))
	real_rollout=$((real_rollout + t3 - t2))
	i=$((i + 1))
done
awk -v h="$hand" -v k="$hand_ruk" -v f="$first" -v a="$again" -v r="$runs" \
    -v o="$real_one" -v b="$real_busy" -v t="$real_rollout" 'BEGIN {
	h /= r * 1e9; k /= r * 1e9; f /= r * 1e9; a /= r * 1e9; o /= r * 1e9; b /= r * 1e9; t /= r * 1e9
	printf "four cards, mean of %d runs\n", r
	printf "  by hand, one card after the other (update, reset)  %6.2f s\n", h
	printf "  the same with ruk update --yes --reset              %6.2f s\n", k
	printf "  rollout, batches 1, 1, 2                            %6.2f s  (%.1f x by hand)\n", f, f / h
	printf "  rollout again, nothing to do                        %6.2f s\n", a
	printf "the chips at a real chip'"'"'s typical times (timing profile typical)\n"
	printf "  one update on the emulated card                     %6.2f s\n", o
	printf "  the chip busy in it: a real card'"'"'s flash work       %6.2f s\n", b
	printf "  rollout, batches 1, 1, 2                            %6.2f s  (%.1f x untimed)\n", t, t / f
}'
