#!/bin/sh
# Runs the test suite of a build beside one busy loop per core, as on a
# machine half as fast: no test may lean on how fast the host is.
# Usage: scripts/check_busy.sh BUILD [ctest arguments...]
set -eu
build=$1
shift
cores=$(nproc)
loops=
stop_loops() {
	[ -z "$loops" ] || kill $loops 2>/dev/null || true
}
trap stop_loops EXIT
trap 'exit 130' INT TERM
i=0
while [ "$i" -lt "$cores" ]; do
	sh -c 'while :; do :; done' &
	loops="$loops $!"
	i=$((i + 1))
done
echo "check-busy: $cores busy loops beside the suite"
cd "$build"
start=$(date +%s)
status=0
ctest --output-on-failure -j "$cores" "$@" || status=$?
echo "check-busy: the suite took $(( $(date +%s) - start )) s beside $cores busy loops"
exit $status
