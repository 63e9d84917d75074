One card, several programs. A card has one flash window and one flash chip:
every program that uses the window takes the card's lock, waits up to five
seconds for a program that holds it, and otherwise reports the card busy
without touching it.

  $ . "$TESTDIR/setup.sh"
  $ on() { card=$1; shift; ruksim run --card "$card_node=$PWD/$card" -- "$@"; }
  $ head -c 3000 /dev/zero | tr '\0' 'F' > fw.bin
  $ rukpkg image fw.img --type firmware --ver "RUK-FW 2.5.0" fw.bin
  $ printf 'BOOT-1.7' > boot.bin
  $ printf '\x08DDR-CONFIG' > ddr.bin
  $ printf 'RUKE\x04eeprom' > ee.bin
  $ printf 'SF3.2.0\0ssd firmware' > ssd.bin
  $ rukpkg image boot.img --type bootloader --ver "RUK-BOOT 1.7.0" --ld-addr 0 boot.bin
  $ rukpkg image ddr.img --type ddr_config --ver 8 --ld-addr 0x200000 ddr.bin
  $ rukpkg image ee.img --type eeprom --ver 4 ee.bin
  $ rukpkg image ssd.img --type ssd_fw --ver SF3.2.0 ssd.bin
  $ rukpkg package new.pkg --ver "RUK-PKG 2.5.0" --support 3.2 boot.img ddr.img ee.img fw.img ssd.img

What a lone update leaves, for comparison.

  $ ruksim create lone-fw > /dev/null
  $ on lone-fw rukctl "$card_node" update fw=fw.img
  Firmware update successful!
  $ ruksim create lone-pkg > /dev/null
  $ on lone-pkg rukctl "$card_node" update pkg=new.pkg > /dev/null
  [5]

The emulated card shows the hazard the lock prevents: a program that selects
the flash window in a loop without the lock moves the window under an update,
whose byte programs then land in another sector. The chip's timing model makes
each byte program take a millisecond, so the firmware image is three seconds
of programming beside the loop.

  $ ruksim create hopped > /dev/null
  $ ruksim flash hopped timing program_us=1000
  $ ruksim run --card "$card_node=$PWD/hopped" -- window_hopper "$card_node" 0x6C0000 hopping &
  $ hopper=$!
  $ while [ ! -e hopping ]; do sleep 0.05; done
  $ on hopped rukctl "$card_node" update fw=fw.img > /dev/null 2>&1 || echo "the update failed"
  the update failed
  $ kill -TERM $hopper; wait $hopper
  $ cmp -s lone-fw/flash.bin hopped/flash.bin || echo "the card is not what the update meant"
  the card is not what the update meant

Readers beside an update, exactly: the update is caught half way (its eighth
flash mapping waits until released, with the card's lock held), and info,
boardid, vpd and rukdiag's device report each wait the five seconds and give
up as busy. Released, the update ends as a lone one does.

  $ readers="info boardid vpd"
  $ ruksim create caught > /dev/null
  $ ruksim hold caught MMAP_FLASH --after 7
  $ (on caught rukctl "$card_node" update fw=fw.img > caught.out 2>&1; echo "status $?" >> caught.out) &
  $ ruksim hold caught wait
  $ pids=
  $ for c in $readers; do
  >   (on caught rukctl "$card_node" $c > "caught.$c" 2>&1; echo "[$?]" >> "caught.$c") & pids="$pids $!"
  > done
  $ (on caught rukdiag "$card_node" I > caught.I 2>&1; echo "[$?]" >> caught.I) & pids="$pids $!"
  $ wait $pids
  $ cat caught.info caught.boardid caught.vpd caught.I
  Device is busy. Please try later
  [255]
  Device is busy. Please try later
  [255]
  Device is busy. Please try later
  [255]
  Device is busy. Please try later
  [255]
  $ ruksim hold caught release
  $ wait
  $ cat caught.out
  Firmware update successful!
  status 0
  $ cmp lone-fw/flash.bin caught/flash.bin && echo "same card"
  same card

Readers beside an update, in a loop: info, boardid, vpd and rukdiag's device
report run one after another from before the update starts until after it
ends; the timing model makes every byte program take a millisecond, so the
update lasts seconds. Each output is either the one the card gives when alone
or the busy text, never a wrong value; the update leaves exactly the card a
lone update leaves.

  $ cat > readers.sh <<'EOF'
  > # readers.sh CARD: runs the readers until CARD/stop exists; counts outputs
  > # that are neither what the card says alone nor the busy text. CARD/started
  > # appears when the first round begins.
  > card=$1 runs=0 wrong=0
  > read_all() {
  >   for c in "rukctl $card_node info" "rukctl $card_node boardid" \
  >            "rukctl $card_node vpd" "rukdiag $card_node I"; do
  >     echo "== $c"
  >     ruksim run --card "$card_node=$PWD/$card" -- $c 2>&1
  >     echo "== $?"
  >   done
  > }
  > alone=$(read_all)
  > busy="Device is busy. Please try later"
  > touch "$card/started"
  > while [ ! -e "$card/stop" ]; do
  >   for c in "rukctl $card_node info" "rukctl $card_node boardid" \
  >            "rukctl $card_node vpd" "rukdiag $card_node I"; do
  >     out=$(ruksim run --card "$card_node=$PWD/$card" -- $c 2>&1; echo "== $?")
  >     want=$(printf '%s\n' "$alone" | sed -n "/^== $c\$/,/^== [0-9]*\$/p" | sed 1d)
  >     [ "$out" = "$want" ] || [ "$out" = "$busy
  > == 255" ] || { wrong=$((wrong + 1)); printf '%s\n' "$out" > "$card/wrong.$wrong"; }
  >     runs=$((runs + 1))
  >   done
  > done
  > echo "$runs $wrong" > "$card/readers"
  > EOF
  $ beside() {
  >   ruksim create "$1" > /dev/null
  >   ruksim flash "$1" timing program_us=1000
  >   sh readers.sh "$1" & pid=$!
  >   until [ -e "$1/started" ]; do sleep 0.05; done
  >   on "$1" rukctl "$card_node" update "$2"
  >   echo "status $?"
  >   touch "$1/stop"; wait $pid
  >   read runs wrong < "$1/readers"
  >   [ "$runs" -ge 4 ] && echo "wrong outputs: $wrong"
  > }
  $ beside read-fw fw=fw.img
  Firmware update successful!
  status 0
  wrong outputs: 0
  $ cmp lone-fw/flash.bin read-fw/flash.bin && echo "same card"
  same card
  $ beside read-pkg pkg=new.pkg | grep -E 'status|wrong'
  status 5
  wrong outputs: 0
  $ cmp lone-pkg/flash.bin read-pkg/flash.bin && echo "same card"
  same card

Two updates at once: the first is caught half way, holding the card; the
second waits the five seconds and gives up as busy without touching the card;
the first, released, ends as a lone one.

  $ ruksim create twice > /dev/null
  $ ruksim hold twice MMAP_FLASH --after 7
  $ (on twice rukctl "$card_node" update fw=fw.img > one.out 2>&1; echo "status $?" >> one.out) &
  $ ruksim hold twice wait
  $ cp twice/flash.bin twice.mid
  $ on twice rukctl "$card_node" update fw=fw.img
  Device is busy. Please try later
  [255]
  $ cmp twice.mid twice/flash.bin && echo "the second changed nothing"
  the second changed nothing
  $ ruksim hold twice release
  $ wait
  $ cat one.out
  Firmware update successful!
  status 0
  $ cmp lone-fw/flash.bin twice/flash.bin && echo "same card"
  same card

A holder killed outright (SIGKILL) in the middle of an update leaves no lock
behind: the next update runs at once and repairs the card as after a power
cut. The update is caught at its eighth flash mapping, the firmware slot
written and the record not yet, and killed there.

  $ ruksim create killed > /dev/null
  $ cp killed/flash.bin killed.before
  $ ruksim hold killed MMAP_FLASH --after 7
  $ ruksim run --card "$card_node=$PWD/killed" -- rukctl "$card_node" update fw=fw.img > /dev/null 2>&1 &
  $ pid=$!
  $ ruksim hold killed wait
  $ kill -KILL $pid; wait $pid 2>/dev/null
  [137]
  $ ruksim hold killed release
  $ cmp -s killed.before killed/flash.bin || echo "the card is half written"
  the card is half written
  $ cmp -s lone-fw/flash.bin killed/flash.bin || echo "and not yet what the update meant"
  and not yet what the update meant
  $ on killed rukctl "$card_node" update fw=fw.img
  Firmware update successful!
  $ cmp lone-fw/flash.bin killed/flash.bin && echo "same card"
  same card

While another program holds the card (here flock(1) on the node), every
command that must be alone on it waits the five seconds and gives up as busy,
changing nothing; commands that use no flash window and consume nothing run
at once.

  $ ruksim create held > /dev/null
  $ cp held/flash.bin held/nvsram.bin held/eeprom.bin .
  $ on held flock "$card_node" sh -c 'echo $$ > holder.pid; exec sleep infinity' &
  $ until [ -s holder.pid ]; do sleep 0.05; done
  $ wc -l < held/requests.log > log.mark
  $ on held rukctl "$card_node" ping
  Firmware responded with Hello!
  $ on held rukctl "$card_node" events | tail -1
  [____-__-__ __:__:35]: Device Write Ready                       - 0x0000110E
  $ on held rukctl "$card_node" reg_rw 0 > /dev/null && echo done
  done
  $ on held rukdiag "$card_node" v > /dev/null && echo done
  done
  $ on held ruknvrst "$card_node" dumpall > /dev/null && echo done
  done
  $ n=0 pids=; while read -r cmd; do
  >   n=$((n + 1))
  >   (out=$(on held $cmd 2>&1 < /dev/null); echo "$cmd: $out [$?]" > "busy.$n") & pids="$pids $!"
  > done <<'CMDS'
  > rukctl /dev/tvruk0 info
  > rukctl /dev/tvruk0 boardid
  > rukctl /dev/tvruk0 vpd
  > rukctl /dev/tvruk0 convert_vpd
  > rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=12345678 SN=ruk1pr2x WWN=1 PN=2
  > rukctl /dev/tvruk0 events clear
  > rukctl /dev/tvruk0 tlog clear
  > rukctl /dev/tvruk0 update fw=fw.img
  > rukctl /dev/tvruk0 update pkg=new.pkg
  > rukctl /dev/tvruk0 update_eeprom ee.bin
  > rukctl /dev/tvruk0 update_ssd ssd.bin
  > rukctl /dev/tvruk0 reset
  > rukctl /dev/tvruk0 hardreset
  > rukdiag /dev/tvruk0 I
  > rukdiag /dev/tvruk0 z
  > rukdiag /dev/tvruk0 R
  > rukdiag /dev/tvruk0 u ssd.bin
  > ruknvrst /dev/tvruk0 vmin
  > CMDS
  $ wait $pids
  $ for i in $(seq 1 18); do cat busy.$i; done
  rukctl /dev/tvruk0 info: Device is busy. Please try later [255]
  rukctl /dev/tvruk0 boardid: Device is busy. Please try later [255]
  rukctl /dev/tvruk0 vpd: Device is busy. Please try later [255]
  rukctl /dev/tvruk0 convert_vpd: Device is busy. Please try later [255]
  rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=12345678 SN=ruk1pr2x WWN=1 PN=2: Device is busy. Please try later [255]
  rukctl /dev/tvruk0 events clear: Device is busy. Please try later [255]
  rukctl /dev/tvruk0 tlog clear: Device is busy. Please try later [255]
  rukctl /dev/tvruk0 update fw=fw.img: Device is busy. Please try later [255]
  rukctl /dev/tvruk0 update pkg=new.pkg: updating package: new.pkg
  Device is busy. Please try later [255]
  rukctl /dev/tvruk0 update_eeprom ee.bin: Device is busy. Please try later [255]
  rukctl /dev/tvruk0 update_ssd ssd.bin: Device is busy. Please try later [255]
  rukctl /dev/tvruk0 reset: Device is busy. Please try later [255]
  rukctl /dev/tvruk0 hardreset: Device is busy. Please try later [255]
  rukdiag /dev/tvruk0 I: Device is busy. Please try later [255]
  rukdiag /dev/tvruk0 z: Device is busy. Please try later [255]
  rukdiag /dev/tvruk0 R: Device is busy. Please try later [255]
  rukdiag /dev/tvruk0 u ssd.bin: Device is busy. Please try later [255]
  ruknvrst /dev/tvruk0 vmin: Device is busy. Please try later [255]
  $ cmp flash.bin held/flash.bin && cmp nvsram.bin held/nvsram.bin && cmp eeprom.bin held/eeprom.bin && echo "card unchanged"
  card unchanged

The card saw only the requests of the commands that ran at once, and info's
driver version query, sent before it needs the window.

  $ tail -n +$(($(cat log.mark) + 1)) held/requests.log | cut -d' ' -f1 | sort -u
  DRV_VERSION
  GET_EVENT_LOG
  GET_FW_VER
  MMAP_NVSRAM
  PING
  REG_RW
  $ kill "$(cat holder.pid)"; wait

Two `events clear` at once show every event exactly once between them.

  $ ruksim create events > /dev/null
  $ for i in $(seq 1 40); do ruksim event events add 40 $i --time $i; done
  $ (on events rukctl "$card_node" events clear > ev1.out 2>&1) &
  $ (on events rukctl "$card_node" events clear > ev2.out 2>&1) &
  $ wait
  $ cat ev1.out ev2.out | grep -v "^No new event" | sort | uniq -d
  $ cat ev1.out ev2.out | grep -c "Data Backup Started"
  40
  $ on events rukctl "$card_node" events
  No new event
