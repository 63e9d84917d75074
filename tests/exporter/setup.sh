# Sourced at the top of each exporter transcript: `on CARD PROGRAM...` runs
# a program with the emulated card in ./CARD as /dev/tvruk0.
export TZ=UTC LC_ALL=C
card_node=/dev/tvruk0
on() { card=$1; shift; ruksim run --card "$card_node=$PWD/$card" -- "$@"; }
# The exporter's samples of one metric, labels and value.
samples() { grep "^$1[{ ]" "$2"; }
# The metrics without the two values that move with the clock: the scrape's
# duration and the next health check placed against the time of reading.
steady() { grep -v -e '^ruk_exporter_scrape_duration_seconds ' \
  -e '^ruk_supercap_next_health_check_timestamp_seconds{' "$@"; }
