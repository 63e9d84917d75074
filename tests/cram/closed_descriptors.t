A program started with standard input, output or error closed would get
that descriptor back from its first open: the card's node or an output
file would then receive the report. Every program first puts a
placeholder on a closed standard descriptor, opened so that a write (or a
read) on it still fails as on the closed one. Such a run fails with the
system's message and consumes nothing; the card's memories stay byte for
byte what they were.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null
  $ mems="flash.bin nvsram.bin eeprom.bin regs.bin state.json"
  $ row() {
  >   for f in $mems; do cp "card/$f" "snap.$f"; done
  >   eval "$1" 2> err < /dev/null
  >   local st=$?
  >   cat err
  >   echo "[$st]"
  >   for f in $mems; do cmp -s "card/$f" "snap.$f" || echo "$f changed"; done
  > }
  $ table() { while IFS= read -r r; do echo "# $r"; row "$r"; done; }

Standard output closed: the reports that consume what they show (the event
log, the thermal log, rukdiag's z) consume nothing, and every other report
fails the same way, the calibration dump of ruknvrst included.

  $ table <<'ROWS'
  > rukctl /dev/tvruk0 events clear >&-
  > rukctl /dev/tvruk0 tlog clear >&-
  > rukdiag /dev/tvruk0 z >&-
  > rukctl /dev/tvruk0 info >&-
  > rukctl /dev/tvruk0 events >&-
  > rukctl /dev/tvruk0 nvsdump >&-
  > rukdiag /dev/tvruk0 I >&-
  > ruknvrst /dev/tvruk0 dumpall >&-
  > ROWS
  # rukctl /dev/tvruk0 events clear >&-
  write: Bad file descriptor
  [255]
  # rukctl /dev/tvruk0 tlog clear >&-
  write: Bad file descriptor
  [255]
  # rukdiag /dev/tvruk0 z >&-
  write: Bad file descriptor
  [255]
  # rukctl /dev/tvruk0 info >&-
  write: Bad file descriptor
  [255]
  # rukctl /dev/tvruk0 events >&-
  write: Bad file descriptor
  [255]
  # rukctl /dev/tvruk0 nvsdump >&-
  write: Bad file descriptor
  [255]
  # rukdiag /dev/tvruk0 I >&-
  write: Bad file descriptor
  [255]
  # ruknvrst /dev/tvruk0 dumpall >&-
  write: Bad file descriptor
  [255]

The benchmark's writes are its work, done; the figures it could not print
fail the run.

  $ iospeed /dev/tvruk0 4k 64k 8 0 >&-
  write: Bad file descriptor
  [255]

Standard error closed: the messages are lost, but nothing else is. A report
that reaches standard output is consumed as in a sound run: the card ends
exactly as a copy of it does after the same command with standard error
open.

  $ cp -a card sound
  $ ruksim run --card "$card_node=$PWD/sound" -- rukctl /dev/tvruk0 events clear > sound.out
  $ rukctl /dev/tvruk0 events clear 2>&- > closed.out
  $ cmp sound.out closed.out && cat closed.out
  [____-__-__ __:__:02]: FW Bootup                                - Cold Boot
  [____-__-__ __:__:35]: Device Write Ready                       - 0x0000110E
  $ for f in $mems; do cmp -s "card/$f" "sound/$f" || echo "$f differs"; done
  $ ruksim show card events.e_rd_ptr
  events.e_rd_ptr=2
  $ ruksim event card add 47 0x101 > /dev/null

A failure with standard error closed still fails, and changes nothing.

  $ table <<'ROWS'
  > rukctl /dev/tvruk0 update pkg=missing.pkg 2>&-
  > rukctl /dev/tvruk0 nosuchcommand 2>&-
  > rukctl /dev/tvruk0 events clear >&- 2>&-
  > rukdiag /dev/tvruk0 z >&- 2>&-
  > ROWS
  # rukctl /dev/tvruk0 update pkg=missing.pkg 2>&-
  updating package: missing.pkg
  [255]
  # rukctl /dev/tvruk0 nosuchcommand 2>&-
  [255]
  # rukctl /dev/tvruk0 events clear >&- 2>&-
  [255]
  # rukdiag /dev/tvruk0 z >&- 2>&-
  [255]

Standard input closed: the update's question reads no answer and stops
before anything is written, as at the end of input.

  $ sh "$TESTDIR/new_package.sh"
  $ rukpkg image dnoint.img --type ddr_config --ver v9 --ld-addr 0x200000 --interruptible 0 ddr.bin
  $ rukpkg package ask.pkg --ver "RUK-PKG ASK" --support 3.2,3.0 boot.img dnoint.img ee.img fw.img ssd.img
  $ table <<'ROWS'
  > rukctl /dev/tvruk0 update pkg=ask.pkg <&-
  > rukctl /dev/tvruk0 update pkg=ask.pkg <&- >&-
  > ROWS
  # rukctl /dev/tvruk0 update pkg=ask.pkg <&-
  updating package: ask.pkg
  Warning: This package update is not interruptible.  Continue? (y/n): [255]
  # rukctl /dev/tvruk0 update pkg=ask.pkg <&- >&-
  write: Bad file descriptor
  [255]

The benchmark reads no input: with standard input closed it runs as ever
(the card is never descriptor 0).

  $ iospeed /dev/tvruk0 4k 64k 8 0 <&- > /dev/null

A file the tools write gets only its own contents: rukdiag's flash image
built with standard output closed is the same image as one built normally,
and the lost line fails the command.

  $ printf 'BOOT%.0s' $(seq 1 300) > uboot.bin
  $ printf 'FW-%03d' $(seq 1 5000) > fw.bin
  $ rukdiag /dev/tvruk0 V uboot.bin fw.bin fresh.img
  creating zv image with uboot.bin fw.bin, output fresh.img
  $ table <<'ROWS'
  > rukdiag /dev/tvruk0 V uboot.bin fw.bin closed.img >&-
  > rukdiag /dev/tvruk0 V uboot.bin fw.bin closed2.img >&- 2>&-
  > ROWS
  # rukdiag /dev/tvruk0 V uboot.bin fw.bin closed.img >&-
  write: Bad file descriptor
  [255]
  # rukdiag /dev/tvruk0 V uboot.bin fw.bin closed2.img >&- 2>&-
  [255]
  $ cmp fresh.img closed.img && cmp fresh.img closed2.img

The exporter likewise: a document it cannot print fails with its message,
and the metrics file it writes holds metrics only.

  $ table <<'ROWS'
  > ruksim run --card "$card_node=$PWD/card" -- ruk_exporter --once >&-
  > ROWS
  # ruksim run --card "$card_node=$PWD/card" -- ruk_exporter --once >&-
  ruk_exporter: write: Bad file descriptor
  [1]
  $ mkdir metrics
  $ ruksim run --card "$card_node=$PWD/card" -- ruk_exporter --textfile metrics >&- 2>&-
  $ grep -v -c -E '^(# (HELP|TYPE) )?ruk_' metrics/ruk.prom
  0
  [1]
  $ grep -c '^ruk_card_up.* 1$' metrics/ruk.prom
  1

ruksim as well: its output that cannot be written fails with 1 (its status
for that), and ruksim run hands the program the descriptors it was given,
closed ones included.

  $ ruksim show card events.e_rd_ptr >&-
  [1]
  $ ruksim run -- test -e /proc/self/fd/1
  $ ruksim run -- test -e /proc/self/fd/1 >&-
  [1]
  $ ruksim run -- test -e /proc/self/fd/0 <&-
  [1]

A consume the card refuses (the read pointer's or the thermal log's clear
request fails) fails the command after the report, with the system's text
and what failed, or the busy text for a busy card; nothing is consumed.

  $ refused() {
  >   ruksim fail card "$1" "$2" --times 1 > /dev/null
  >   shift 2
  >   row "$*"
  > }
  $ while read -r req err cmd; do echo "# $req $err: $cmd"; refused $req $err $cmd; done <<'ROWS'
  > SET_EVENT_RD_PTR EIO rukctl /dev/tvruk0 events clear
  > SET_EVENT_RD_PTR ETIME rukctl /dev/tvruk0 events clear
  > SET_EVENT_RD_PTR EINVAL rukdiag /dev/tvruk0 z
  > CLEAR_THERMAL_LOG EIO rukctl /dev/tvruk0 tlog clear
  > CLEAR_THERMAL_LOG ETIME rukctl /dev/tvruk0 tlog clear
  > ROWS
  # SET_EVENT_RD_PTR EIO: rukctl /dev/tvruk0 events clear
  [____-__-01 02:03:04]: Supercap Voltage                         - 257 mV
  ioctl: Input/output error
  Failed to clear the event log
  [255]
  # SET_EVENT_RD_PTR ETIME: rukctl /dev/tvruk0 events clear
  [____-__-01 02:03:04]: Supercap Voltage                         - 257 mV
  Device is busy. Please try later
  [255]
  # SET_EVENT_RD_PTR EINVAL: rukdiag /dev/tvruk0 z
  [____-__-01 02:03:04]: Supercap Voltage                         - 257 mV
  ioctl: Invalid argument
  Failed to clear the event log
  [255]
  # CLEAR_THERMAL_LOG EIO: rukctl /dev/tvruk0 tlog clear
              Timestamp   Avg   Max (HR)   Min (HR)
  [____-__-__ 01:00:00]   40C   44C (14)   36C (04)
  [____-__-__ 02:00:00]   41C   45C (14)   37C (04)
  [____-__-__ 03:00:00]   42C   46C (14)   38C (04)
  ioctl: Input/output error
  Failed to clear the thermal log
  [255]
  # CLEAR_THERMAL_LOG ETIME: rukctl /dev/tvruk0 tlog clear
              Timestamp   Avg   Max (HR)   Min (HR)
  [____-__-__ 01:00:00]   40C   44C (14)   36C (04)
  [____-__-__ 02:00:00]   41C   45C (14)   37C (04)
  [____-__-__ 03:00:00]   42C   46C (14)   38C (04)
  Device is busy. Please try later
  [255]
  $ ruksim fail card --clear > /dev/null
