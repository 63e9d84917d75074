A program stopped (SIGSTOP) inside the emulated driver holds the card's
driver lock. Every other program of the card waits for it a bounded time
(RUKSIM_LOCK_WAIT_MS, here 2 s; 5 s by default), then fails as on a busy
card, the emulator's own line naming the stopped program, and changes
nothing. Continued (SIGCONT), the holder ends as it would have, and
everything works again. A stop hold (`ruksim hold DIR REQUEST --stop`)
stops a program at a known request with the lock held.

  $ . "$TESTDIR/setup.sh"
  $ export RUKSIM_LOCK_WAIT_MS=2000
  $ on() { card=$1; shift; ruksim run --card "$card_node=$PWD/$card" -- "$@"; }
  $ stopped() { for i in $(seq 1200); do [ "$(ps -o stat= -p "$1" | cut -c1)" = T ] && return; sleep 0.05; done; false; }
  $ files() { cat "$1"/state.json "$1"/flash.bin "$1"/nvsram.bin "$1"/eeprom.bin "$1"/regs.bin | md5sum; }

The programs beside the holder, one a line: each runs on the card in
./card, and prints its status, whether it ended within the bound (not before
it: it waited; well before 60 s: it gave up), and its lines from the
emulator, the holder's pid shown as HOLDER. The exporter gets a card
timeout past the bound, so that it meets the emulator's bound rather than
giving the card up on its own first.

  $ cat > victims <<'EOF'
  > on card rukctl /dev/tvruk0 ping
  > on card rukctl /dev/tvruk0 info
  > on card rukctl /dev/tvruk0 events
  > on card rukdiag /dev/tvruk0 I
  > on card ruk_exporter --device /dev/tvruk0 --once --card-timeout 5
  > ruksim show card info.r_fw_ver
  > ruksim event card list
  > ruksim faults card
  > EOF
  $ beside() {
  >   while read -r cmd; do
  >     t0=$(date +%s%N)
  >     out=$(eval "$cmd" 2>&1 < /dev/null); st=$?
  >     ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  >     [ "$ms" -ge 2000 ] && [ "$ms" -lt 60000 ] && when="within the bound" || when="after $ms ms"
  >     echo "$cmd: [$st] $when"
  >     printf '%s\n' "$out" | grep '^ruksim:' | sed "s/process $1 /process HOLDER /; s#$PWD/##"
  >   done < victims
  > }
  $ alone() {
  >   while read -r cmd; do
  >     eval "$cmd" 2>&1 < /dev/null |
  >       grep -v -e '^ruk_exporter_scrape_duration' -e '^ruk_supercap_next_health_check_timestamp'
  >     echo "[${PIPESTATUS[0]}]"
  >   done < victims
  > }

What the card answers when alone, for comparison.

  $ ruksim create card > /dev/null
  $ alone > alone.out

A rukctl ping stopped at its PING request.

  $ ruksim hold card PING --stop
  $ ruksim run --card "$card_node=$PWD/card" -- rukctl "$card_node" ping > holder.out 2>&1 &
  $ holder=$!
  $ ruksim hold card wait
  $ stopped $holder && echo stopped
  stopped
  $ files card > before
  $ beside $holder
  on card rukctl /dev/tvruk0 ping: [255] within the bound
  ruksim: card card is held by process HOLDER (stopped) for over 2 s: PING fails with ETIME
  on card rukctl /dev/tvruk0 info: [255] within the bound
  ruksim: card card is held by process HOLDER (stopped) for over 2 s: DRV_VERSION fails with ETIME
  on card rukctl /dev/tvruk0 events: [255] within the bound
  ruksim: card card is held by process HOLDER (stopped) for over 2 s: GET_EVENT_LOG fails with ETIME
  on card rukdiag /dev/tvruk0 I: [255] within the bound
  ruksim: card card is held by process HOLDER (stopped) for over 2 s: DRV_VERSION fails with ETIME
  on card ruk_exporter --device /dev/tvruk0 --once --card-timeout 5: [1] within the bound
  ruksim: card card is held by process HOLDER (stopped) for over 2 s: GET_INFO fails with ETIME
  ruksim show card info.r_fw_ver: [4] within the bound
  ruksim: card card is held by process HOLDER (stopped) for over 2 s
  ruksim event card list: [4] within the bound
  ruksim: card card is held by process HOLDER (stopped) for over 2 s
  ruksim faults card: [4] within the bound
  ruksim: card card is held by process HOLDER (stopped) for over 2 s
  $ files card | cmp -s - before && echo "card unchanged"
  card unchanged
  $ kill -CONT $holder; wait $holder
  $ cat holder.out
  Firmware responded with Hello!
  $ alone | diff alone.out - && echo "as when alone"
  as when alone

The failure is the tools' busy card: a request fails with ETIME, which
rukctl reports as such (here the bad block list beside a stopped info).

  $ ruksim hold card GET_INFO --stop
  $ ruksim run --card "$card_node=$PWD/card" -- rukctl "$card_node" info > holder.out 2>&1 &
  $ holder=$!
  $ ruksim hold card wait
  $ stopped $holder
  $ on card rukctl /dev/tvruk0 list_errors 2>&1 | sed "s/process $holder /process HOLDER /; s#$PWD/##"
  ruksim: card card is held by process HOLDER (stopped) for over 2 s: GET_ERR_BLKS fails with ETIME
  Device is busy. Please try later
  $ kill -CONT $holder; wait $holder
  $ grep -c serialNumbers holder.out
  1

An iospeed stopped inside the driver (at its fifth AIO request, with four
in flight) holds the others the same way; continued, its run completes, and
every request it sent is accounted for.

  $ ruksim set card dma.latency_us=1000
  $ ruksim hold card AIO --after 4 --stop
  $ ruksim run --card "$card_node=$PWD/card" -- iospeed "$card_node" 4k 64k 4 0 > holder.out 2>&1 &
  $ holder=$!
  $ ruksim hold card wait
  $ stopped $holder
  $ files card > before
  $ beside $holder | grep -v '^on card rukctl /dev/tvruk0 events\|GET_EVENT_LOG'
  on card rukctl /dev/tvruk0 ping: [255] within the bound
  ruksim: card card is held by process HOLDER (stopped) for over 2 s: PING fails with ETIME
  on card rukctl /dev/tvruk0 info: [255] within the bound
  ruksim: card card is held by process HOLDER (stopped) for over 2 s: DRV_VERSION fails with ETIME
  on card rukdiag /dev/tvruk0 I: [255] within the bound
  ruksim: card card is held by process HOLDER (stopped) for over 2 s: DRV_VERSION fails with ETIME
  on card ruk_exporter --device /dev/tvruk0 --once --card-timeout 5: [1] within the bound
  ruksim: card card is held by process HOLDER (stopped) for over 2 s: GET_INFO fails with ETIME
  ruksim show card info.r_fw_ver: [4] within the bound
  ruksim: card card is held by process HOLDER (stopped) for over 2 s
  ruksim event card list: [4] within the bound
  ruksim: card card is held by process HOLDER (stopped) for over 2 s
  ruksim faults card: [4] within the bound
  ruksim: card card is held by process HOLDER (stopped) for over 2 s
  $ files card | cmp -s - before && echo "card unchanged"
  card unchanged
  $ kill -CONT $holder; wait $holder
  $ cat holder.out
  Throughput\t\t: *.??? B/us (*.??? MB/s) (esc) (glob)
  IOPS\t\t\t: * (esc) (glob)
  $ ruksim show card aio.next_id aio.completed_id counters.aio
  aio.next_id=16
  aio.completed_id=15
  counters.aio=16
  $ on card rukctl /dev/tvruk0 ping
  Firmware responded with Hello!

A program stopped outside the lock holds nobody: an iospeed whose request a
plain hold catches waits without the lock, so stopped there, the others run
at once.

  $ ruksim hold card WAIT_COMPLETION
  $ ruksim run --card "$card_node=$PWD/card" -- iospeed "$card_node" 4k 64k 4 0 > holder.out 2>&1 &
  $ holder=$!
  $ ruksim hold card wait
  $ kill -STOP $holder
  $ stopped $holder
  $ on card rukctl /dev/tvruk0 ping
  Firmware responded with Hello!
  $ ruksim show card aio.next_id
  aio.next_id=16
  $ kill -CONT $holder
  $ ruksim hold card release
  $ wait $holder
  $ cat holder.out
  Throughput\t\t: *.??? B/us (*.??? MB/s) (esc) (glob)
  IOPS\t\t\t: * (esc) (glob)
