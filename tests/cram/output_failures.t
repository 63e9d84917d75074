Output that cannot be written is a failed command: the tools exit non-zero
and say why, as perror would. Whatever consumes what it shows (the event
log, the thermal log) consumes only what reached the reader. Files the
tools write are replaced whole or not at all.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null

Every command family writing its report, usage or raw dump to a full disk:
the status is 255 and the message says what failed.

  $ while read -r tool args; do
  >   $tool /dev/tvruk0 $args > /dev/full 2> err
  >   echo "$tool $args: $? $(cat err)"
  > done <<'ROWS'
  > rukctl info
  > rukctl info v
  > rukctl events
  > rukctl tlog
  > rukctl list_errors
  > rukctl getattr maxtemp
  > rukctl boardid
  > rukctl hidden
  > rukctl regdump
  > rukctl nvsdump
  > rukctl read_eeprom
  > rukctl nosuchcommand
  > rukdiag I
  > rukdiag v
  > rukdiag g
  > rukdiag x
  > rukdiag ?
  > iospeed 4k 64k 8 0
  > iospeed 4k
  > ROWS
  rukctl info: 255 write: No space left on device
  rukctl info v: 255 write: No space left on device
  rukctl events: 255 write: No space left on device
  rukctl tlog: 255 write: No space left on device
  rukctl list_errors: 255 write: No space left on device
  rukctl getattr maxtemp: 255 write: No space left on device
  rukctl boardid: 255 write: No space left on device
  rukctl hidden: 255 write: No space left on device
  rukctl regdump: 255 write: No space left on device
  rukctl nvsdump: 255 write: No space left on device
  rukctl read_eeprom: 255 write to stdout failed!
  write: No space left on device
  rukctl nosuchcommand: 255 Unknown command 'nosuchcommand'
  rukdiag I: 255 write: No space left on device
  rukdiag v: 255 write: No space left on device
  rukdiag g: 255 write: No space left on device
  rukdiag x: 255 write: No space left on device
  rukdiag ?: 255 write: No space left on device
  iospeed 4k 64k 8 0: 255 write: No space left on device
  iospeed 4k: 255 write: No space left on device

A wrong argument count keeps its status 1, and still says the usage was lost.

  $ rukctl /dev/tvruk0 info v extra > /dev/full
  Too many arguments for info
  write: No space left on device
  [1]

The same commands with somewhere to write succeed as before.

  $ rukctl /dev/tvruk0 hidden | wc -l
  84
  $ rukctl /dev/tvruk0 nvsdump | wc -c
  131072

Showing and clearing the event log into a full disk consumes nothing: the
events are still there to be shown. The same for rukdiag's z.

  $ rukctl /dev/tvruk0 events clear > /dev/full
  write: No space left on device
  [255]
  $ rukdiag /dev/tvruk0 z > /dev/full
  write: No space left on device
  [255]
  $ ruksim show card events.e_rd_ptr
  events.e_rd_ptr=0
  $ rukctl /dev/tvruk0 events
  [____-__-__ __:__:02]: FW Bootup                                - Cold Boot
  [____-__-__ __:__:35]: Device Write Ready                       - 0x0000110E

The thermal log likewise keeps its records.

  $ rukctl /dev/tvruk0 tlog clear > /dev/full
  write: No space left on device
  [255]
  $ ruksim show card thermal.count
  thermal.count=3

A reader that went away before anything was written: the program is not
killed by the signal, it reports the broken pipe, and nothing is consumed.
The helper runs a command with its output on a pipe whose reading end is
already closed and prints the status (a negative one would be a signal).

  $ closed_pipe() {
  >   python3 -c 'import os, subprocess, sys
  > r, w = os.pipe()
  > os.close(r)
  > print(subprocess.run(sys.argv[1:], stdout=w).returncode)' \
  >     ruksim run --card "$card_node=$PWD/card" -- "$@"
  > }
  $ closed_pipe rukctl /dev/tvruk0 events clear
  write: Broken pipe
  255
  $ closed_pipe rukctl /dev/tvruk0 tlog clear
  write: Broken pipe
  255
  $ closed_pipe rukdiag /dev/tvruk0 z
  write: Broken pipe
  255
  $ closed_pipe rukctl /dev/tvruk0 nvsdump
  write: Broken pipe
  255
  $ ruksim show card events.e_rd_ptr thermal.count
  events.e_rd_ptr=0
  thermal.count=3

Written out, the same commands consume exactly what they showed.

  $ rukctl /dev/tvruk0 tlog clear | wc -l
  4
  $ rukctl /dev/tvruk0 tlog
  No entries in thermal log
  $ rukdiag /dev/tvruk0 z | wc -l
  2
  $ rukctl /dev/tvruk0 events clear
  No new event

A failed benchmark run exits non-zero.

  $ ruksim fail card AIO EIO --times 1 > /dev/null
  $ iospeed /dev/tvruk0 4k 64k 8 0
  async io: Input/output error
  async io failed after 0 requests
  [255]

The flash image written over a larger file replaces it whole: exactly
512 KiB, the same bytes as an image written fresh.

  $ printf 'BOOT%.0s' $(seq 1 300) > uboot.bin
  $ printf 'FW-%03d' $(seq 1 5000) > fw.bin
  $ rukdiag /dev/tvruk0 V uboot.bin fw.bin fresh.img
  creating zv image with uboot.bin fw.bin, output fresh.img
  $ head -c 1048576 /dev/zero > zv.img
  $ rukdiag /dev/tvruk0 V uboot.bin fw.bin zv.img
  creating zv image with uboot.bin fw.bin, output zv.img
  $ wc -c < zv.img
  524288
  $ cmp fresh.img zv.img
  $ ls
  card
  err
  fresh.img
  fw.bin
  uboot.bin
  zv.img

A failed build leaves the old file as it was.

  $ printf 'FW-%03d' $(seq 1 40000) > big.bin
  $ rukdiag /dev/tvruk0 V uboot.bin big.bin zv.img
  creating zv image with uboot.bin big.bin, output zv.img
  FW file size 309002 too large. max size: 196608
  [255]
  $ cmp fresh.img zv.img

Inputs that are not regular files are refused at once: a FIFO would wait
for a writer without end (the time limit only keeps a broken build from
hanging the suite).

  $ mkfifo fifo
  $ timeout 60 ruksim run --card "$card_node=$PWD/card" -- rukdiag /dev/tvruk0 V fifo fw.bin out.img
  creating zv image with fifo fw.bin, output out.img
  fifo is not a regular file
  [255]
  $ rukdiag /dev/tvruk0 V uboot.bin /dev/null out.img
  creating zv image with uboot.bin /dev/null, output out.img
  /dev/null is not a regular file
  [255]
  $ rukdiag /dev/tvruk0 V uboot.bin . out.img
  creating zv image with uboot.bin ., output out.img
  . is not a regular file
  [255]
  $ test -e out.img
  [1]
