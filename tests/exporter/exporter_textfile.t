--textfile DIR writes DIR/ruk.prom for a collector of metric files: the
Prometheus text, written to a temporary file in DIR, synced and renamed over
the old file, so that a reader never sees part of one.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create healthy > /dev/null
  $ mkdir out
  $ on healthy ruk_exporter --device "$card_node" --textfile out
  $ ls -A out
  ruk.prom
  $ stat -c %a out/ruk.prom
  644
  $ on healthy ruk_exporter --device "$card_node" --once > once.prom
  $ diff <(steady once.prom) <(steady out/ruk.prom) && echo "what --once prints"
  what --once prints

Rewritten while a reader copies it in a loop, the file is always whole (the
last family ends it) and no temporary file is left behind.

  $ lines=$(wc -l < out/ruk.prom)
  $ last=$(tail -1 out/ruk.prom)
  $ (n=0; while [ ! -e stop ]; do
  >    mapfile -t copy < out/ruk.prom
  >    [ "${#copy[@]}" = "$lines" ] && [ "${copy[-1]}" = "$last" ] || printf '%s\n' "${copy[@]}" > "part.$n"
  >    n=$((n + 1))
  >  done; echo "$n" > reads) &
  $ for i in $(seq 30); do on healthy ruk_exporter --device "$card_node" --textfile out || echo "run $i failed"; done
  $ touch stop; wait
  $ [ "$(cat reads)" -gt 100 ] && ls part.* 2>/dev/null | wc -l
  0
  $ ls -A out
  ruk.prom

A card that cannot be read is written as not up; the status tells of it.

  $ ruksim run --card "$card_node=$PWD/healthy" -- \
  >   ruk_exporter --device "$card_node" --device /dev/tvruk1 --textfile out
  [1]
  $ grep '^ruk_card_up' out/ruk.prom
  ruk_card_up{node="/dev/tvruk1",serial=""} 0
  ruk_card_up{node="/dev/tvruk0",serial="RK2411000123"} 1

A folder that cannot take the file fails with the reason and leaves the old
file as it was and nothing else (root is kept out of the read-only folder by
dropping its capability to override file modes).

  $ mkdir ro
  $ cp out/ruk.prom ro/
  $ chmod 555 ro
  $ unprivileged() {
  >   if [ "$(id -u)" = 0 ]; then setpriv --bounding-set=-dac_override,-dac_read_search -- "$@"; else "$@"; fi
  > }
  $ unprivileged ruksim run --card "$card_node=$PWD/healthy" -- \
  >   ruk_exporter --device "$card_node" --textfile ro
  ruk_exporter: ro/ruk.prom: Permission denied
  [1]
  $ ls -A ro
  ruk.prom
  $ cmp ro/ruk.prom out/ruk.prom && echo "the old file stays"
  the old file stays
  $ on healthy ruk_exporter --device "$card_node" --textfile missing
  ruk_exporter: missing/ruk.prom: No such file or directory
  [1]
