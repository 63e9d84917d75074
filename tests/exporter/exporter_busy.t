One card in trouble costs only its own values. Three cards behind one
--listen exporter, each read on a thread of its own within the card timeout
(2 s here); the middle card is made busy or faulty in turn by the emulator's
own means, and each situation is scraped twice.

When another program holds its lock, the card is up and busy, without the
board revision and the record's versions, every other value as usual. When
a request of its reading hangs (caught by a hold: the information request,
or a flash window selection made under the card's own lock), it is not up,
"no answer within 2 s", and while that read is still out the next scrape
starts no other. When its flash window cannot be used (the selection or the
mapping fails) it is a read error, never a card that is up with its board
revision and versions silently missing; so is a node whose folder is gone.

Whatever the trouble, the card keeps the serial label an earlier scrape
read, the other two cards are exported whole (their series, in any order),
and once the trouble is over the card is exported whole again.

  $ . "$TESTDIR/setup.sh"
  $ for c in 0 1 2; do ruksim create card$c > /dev/null; done
  $ ruksim set card1 info.r_sn=RK2411000456
  $ ruksim set card2 info.r_sn=RK2411000789
  $ for c in 0 1 2; do
  >   mkdir -p before/card$c
  >   cp card$c/flash.bin card$c/nvsram.bin card$c/eeprom.bin card$c/state.json before/card$c/
  > done
  $ ruksim run --card /dev/tvruk0=$PWD/card0 --card /dev/tvruk1=$PWD/card1 --card /dev/tvruk2=$PWD/card2 -- \
  >   ruk_exporter --device /dev/tvruk0 --device /dev/tvruk1 --device /dev/tvruk2 --card-timeout 2 \
  >   --listen 127.0.0.1:0 2> serve.log &
  $ server=$!
  $ until grep -qs serving serve.log; do sleep 0.05; done
  $ url=$(sed -n 's/.*serving //p' serve.log)
  $ scrape() {
  >   python3 -c 'import sys, urllib.request; sys.stdout.write(urllib.request.urlopen(sys.argv[1], timeout=60).read().decode())' "$url" |
  >     grep '^ruk_' | steady
  > }
  $ card() { grep "node=\"/dev/tvruk$1\"" "$2" | sort; }
  $ scrape > alone.prom
  $ card 1 alone.prom | grep -c .
  80

Each row: the trouble, two scrapes, the trouble over, then scrapes until the
card is whole again (a hung read has to finish first).

  $ row() {
  >   echo "== $1"
  >   eval "$2"
  >   for n in 1 2; do
  >     scrape > "trouble$n.prom"
  >     for c in 0 2; do
  >       diff <(card $c alone.prom) <(card $c "trouble$n.prom") > /dev/null || echo "tvruk$c differs"
  >     done
  >   done
  >   card 1 trouble1.prom | grep -E '^ruk_card_(up|busy|read_error)\{'
  >   echo "$(card 1 trouble1.prom | grep -c .) series of tvruk1"
  >   diff <(card 1 trouble1.prom) <(card 1 trouble2.prom) > /dev/null && echo "the second scrape the same"
  >   eval "$3"
  >   for i in $(seq 600); do
  >     scrape > again.prom
  >     diff <(card 1 alone.prom) <(card 1 again.prom) > /dev/null && break
  >     sleep 0.1
  >   done
  >   diff <(card 1 alone.prom) <(card 1 again.prom) > /dev/null && echo "whole again"
  > }
  $ holder() {
  >   rm -f holder.pid
  >   ruksim run --card /dev/tvruk1=$PWD/card1 -- flock /dev/tvruk1 sh -c 'echo $$ > holder.pid; exec sleep infinity' &
  >   holder_job=$!
  >   until [ -s holder.pid ]; do sleep 0.05; done
  > }
  $ row "lock held by another program" holder 'kill "$(cat holder.pid)"; wait "$holder_job"'
  == lock held by another program
  ruk_card_busy{node="/dev/tvruk1",serial="RK2411000456"} 1
  ruk_card_up{node="/dev/tvruk1",serial="RK2411000456"} 1
  77 series of tvruk1
  the second scrape the same
  whole again
  $ row "information request hangs" 'ruksim hold card1 GET_INFO' 'ruksim hold card1 release'
  == information request hangs
  ruk_card_busy{node="/dev/tvruk1",serial="RK2411000456"} 0
  ruk_card_read_error{node="/dev/tvruk1",reason="no answer within 2 s",serial="RK2411000456"} 1
  ruk_card_up{node="/dev/tvruk1",serial="RK2411000456"} 0
  3 series of tvruk1
  the second scrape the same
  whole again
  $ row "window selection hangs under the card's lock" 'ruksim hold card1 SET_FLASH_WINDOW' \
  >   'ruksim hold card1 release'
  == window selection hangs under the card's lock
  ruk_card_busy{node="/dev/tvruk1",serial="RK2411000456"} 0
  ruk_card_read_error{node="/dev/tvruk1",reason="no answer within 2 s",serial="RK2411000456"} 1
  ruk_card_up{node="/dev/tvruk1",serial="RK2411000456"} 0
  3 series of tvruk1
  the second scrape the same
  whole again
  $ row "window selection fails" 'ruksim fail card1 SET_FLASH_WINDOW EIO' 'ruksim fail card1 --clear'
  == window selection fails
  ruk_card_busy{node="/dev/tvruk1",serial="RK2411000456"} 0
  ruk_card_read_error{node="/dev/tvruk1",reason="flash window: Input/output error",serial="RK2411000456"} 1
  ruk_card_up{node="/dev/tvruk1",serial="RK2411000456"} 0
  3 series of tvruk1
  the second scrape the same
  whole again
  $ row "window mapping fails" 'ruksim fail card1 MMAP_FLASH EIO' 'ruksim fail card1 --clear'
  == window mapping fails
  ruk_card_busy{node="/dev/tvruk1",serial="RK2411000456"} 0
  ruk_card_read_error{node="/dev/tvruk1",reason="flash window: Input/output error",serial="RK2411000456"} 1
  ruk_card_up{node="/dev/tvruk1",serial="RK2411000456"} 0
  3 series of tvruk1
  the second scrape the same
  whole again
  $ row "folder gone" 'mv card1 card1.away' 'mv card1.away card1'
  == folder gone
  ruk_card_busy{node="/dev/tvruk1",serial="RK2411000456"} 0
  ruk_card_read_error{node="/dev/tvruk1",reason="open: No such device or address",serial="RK2411000456"} 1
  ruk_card_up{node="/dev/tvruk1",serial="RK2411000456"} 0
  3 series of tvruk1
  the second scrape the same
  whole again

A read failure is logged on standard error when it appears and when the
card is read again (a busy card is read, so it logs nothing); the library's
own messages about the failed flash reads come with them.

  $ grep '^ruk_exporter: /dev/' serve.log
  ruk_exporter: /dev/tvruk1 (serial RK2411000456): cannot read: no answer within 2 s
  ruk_exporter: /dev/tvruk1 (serial RK2411000456): read again
  ruk_exporter: /dev/tvruk1 (serial RK2411000456): cannot read: no answer within 2 s
  ruk_exporter: /dev/tvruk1 (serial RK2411000456): read again
  ruk_exporter: /dev/tvruk1 (serial RK2411000456): cannot read: flash window: Input/output error
  ruk_exporter: /dev/tvruk1 (serial RK2411000456): read again
  ruk_exporter: /dev/tvruk1 (serial RK2411000456): cannot read: flash window: Input/output error
  ruk_exporter: /dev/tvruk1 (serial RK2411000456): read again
  ruk_exporter: /dev/tvruk1 (serial RK2411000456): cannot read: open: No such device or address
  ruk_exporter: /dev/tvruk1 (serial RK2411000456): read again

The cards' memories are as they were.

  $ for c in 0 1 2; do
  >   for f in flash.bin nvsram.bin eeprom.bin state.json; do
  >     cmp -s before/card$c/$f card$c/$f || echo "card$c/$f changed"
  >   done
  > done
  $ kill -TERM "$server"; wait "$server"; echo "status $?"
  status 0
