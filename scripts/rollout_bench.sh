#!/bin/sh
# Prints what rolling a package out over four emulated cards costs with the
# ruk.cards collection (one host per card, batches 1, 1, 2, the rollout
# playbook: facts, pre-checks, plan, update, reset, plan again, post-checks),
# against the same updates and resets done by hand one card after the other
# (`rukctl NODE update pkg=` and `rukctl NODE reset`), timed in the same run;
# then the rollout again, with nothing left to do. Each figure is the mean
# of RUNS runs on fresh cards. Builds nothing; needs ansible-playbook.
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

fresh() {
	for n in 1 2 3 4; do
		rm -rf "$work/card$n"
		ruksim create "$work/card$n" >/dev/null
	done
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
hand=0 first=0 again=0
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
	t2=$(now); rollout; t3=$(now); rollout; t4=$(now)
	hand=$((hand + t1 - t0)) first=$((first + t3 - t2)) again=$((again + t4 - t3))
	i=$((i + 1))
done
awk -v h="$hand" -v f="$first" -v a="$again" -v r="$runs" 'BEGIN {
	h /= r * 1e9; f /= r * 1e9; a /= r * 1e9
	printf "four cards, mean of %d runs\n", r
	printf "  by hand, one card after the other (update, reset)  %6.2f s\n", h
	printf "  rollout, batches 1, 1, 2                            %6.2f s  (%.1f x by hand)\n", f, f / h
	printf "  rollout again, nothing to do                        %6.2f s\n", a
}'
