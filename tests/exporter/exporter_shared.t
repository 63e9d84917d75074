The exporter beside other programs on a card: it takes the card's lock only
for the board revision and the firmware record's versions, and reads without
consuming or writing anything.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create held > /dev/null
  $ on held ruk_exporter --device "$card_node" --once > alone.prom

While another program holds the card (here flock(1) on the node), a scrape
waits the card timeout (0.5 s unless --card-timeout says otherwise), then
reports the card busy and leaves out the board revision and the record's
versions; every other value is there as when the card is alone.

  $ on held flock "$card_node" sh -c 'echo $$ > holder.pid; exec sleep infinity' &
  $ until [ -s holder.pid ]; do sleep 0.05; done
  $ t0=$(date +%s%N)
  $ on held ruk_exporter --device "$card_node" --once > busy.prom; echo "status $?"
  status 0
  $ t1=$(date +%s%N)
  $ ms=$(( (t1 - t0) / 1000000 ))
  $ [ "$ms" -ge 500 ] && [ "$ms" -lt 60000 ] && echo "returned after the card timeout"
  returned after the card timeout
  $ diff --old-line-format='alone only: %L' --new-line-format='busy only: %L' \
  >   --unchanged-line-format= <(steady alone.prom) <(steady busy.prom)
  alone only: ruk_card_busy{node="/dev/tvruk0",serial="RK2411000123"} 0
  busy only: ruk_card_busy{node="/dev/tvruk0",serial="RK2411000123"} 1
  alone only: # HELP ruk_board_info The board revision (absent when the card was busy or its board data names none).
  alone only: # TYPE ruk_board_info gauge
  alone only: ruk_board_info{node="/dev/tvruk0",revision="3.2",serial="RK2411000123"} 1
  alone only: # HELP ruk_package_info The package last applied and the boot loader, as the firmware record keeps them (absent when the card was busy or no record copy is valid).
  alone only: # TYPE ruk_package_info gauge
  alone only: ruk_package_info{bootloader="RUK-BOOT 1.6.2",node="/dev/tvruk0",package="RUK-PKG 2.4.1",serial="RK2411000123"} 1
  alone only: # HELP ruk_reset_pending 1 when firmware written to the card waits for the firmware reset that starts it (absent while another program keeps the card).
  alone only: # TYPE ruk_reset_pending gauge
  alone only: ruk_reset_pending{node="/dev/tvruk0",serial="RK2411000123"} 0
  [1]
  $ kill "$(cat holder.pid)"; wait

Two cards held at once: the cards are read side by side and the bound is the
pass's, not each card's, so with a card timeout of 5 s the pass returns after
about 5 s (not 10, past a scraper's usual timeout), with both cards busy.
Without --device the exporter finds both nodes.

  $ ruksim create held2 > /dev/null
  $ both() { ruksim run --card /dev/tvruk0=$PWD/held --card /dev/tvruk1=$PWD/held2 -- "$@"; }
  $ rm -f holder.pid
  $ both sh -c 'flock /dev/tvruk0 flock /dev/tvruk1 sh -c "echo \$\$ > holder.pid; exec sleep infinity"' &
  $ until [ -s holder.pid ]; do sleep 0.05; done
  $ t0=$(date +%s%N)
  $ both ruk_exporter --card-timeout 5 --once > both.prom; echo "status $?"
  status 0
  $ t1=$(date +%s%N)
  $ ms=$(( (t1 - t0) / 1000000 ))
  $ [ "$ms" -ge 4900 ] && [ "$ms" -lt 10000 ] && echo "returned after one bound, not two"
  returned after one bound, not two
  $ samples ruk_card_busy both.prom
  ruk_card_busy{node="/dev/tvruk1",serial="RK2411000123"} 1
  ruk_card_busy{node="/dev/tvruk0",serial="RK2411000123"} 1
  $ kill "$(cat holder.pid)"; wait

Twenty scrapes leave the event ring (in nvsram.bin), the flash and the
records as they were, with the two unread events still unread; the card saw
only requests that read, and the window selections of the board revision.

  $ ruksim create quiet > /dev/null
  $ cp quiet/nvsram.bin quiet/flash.bin quiet/state.json .
  $ ruksim show quiet events info.r_events_unread | tee records.before
  events.e_nvsram_offset=4096
  events.e_rd_ptr=0
  events.e_wr_ptr=2
  events.e_max_events=1024
  info.r_events_unread=2
  $ ruksim log quiet --clear
  $ for i in $(seq 20); do
  >   on quiet ruk_exporter --device "$card_node" --once > last.prom || echo "scrape $i failed"
  > done
  $ cmp nvsram.bin quiet/nvsram.bin && cmp flash.bin quiet/flash.bin && cmp state.json quiet/state.json &&
  >   echo "ring, flash and records unchanged"
  ring, flash and records unchanged
  $ ruksim show quiet events info.r_events_unread | diff records.before - && echo "nothing consumed"
  nothing consumed
  $ grep '^ruk_events_unread' last.prom
  ruk_events_unread{node="/dev/tvruk0",serial="RK2411000123"} 2
  $ ruksim log quiet | sed 's/ .*//' | sort | uniq -c
       20 DRV_VERSION
       20 GET_BACKUP_STATS
       20 GET_INFO
       20 GET_STATUS
      100 MMAP_FLASH
      200 SET_FLASH_WINDOW
