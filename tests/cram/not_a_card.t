A path that is not a card's node is refused by every program that takes one,
before any request is sent or any window mapped: a character device of
another kind (/dev/zero, /dev/null, a terminal), a regular file, a folder, a
FIFO, a missing path. A card is told by the kernel's name for the node's
device number, so the emulated card is still one. Each row: the program and
path, what it says and its status; the card stays byte for byte what it was
and its request log empty.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null
  $ touch regular; mkdir folder; mkfifo fifo
  $ mems="flash.bin nvsram.bin eeprom.bin regs.bin state.json"
  $ row() {
  >   for f in $mems; do cp "card/$f" "snap.$f"; done
  >   ruksim log card --clear
  >   timeout 60 ruksim run --card "$card_node=$PWD/card" -- "$@" < /dev/null 2>&1
  >   echo "[$?]"
  >   for f in $mems; do cmp -s "card/$f" "snap.$f" || echo "$f changed"; done
  >   ruksim log card
  > }
  $ table() { while read -r prog path args; do echo "# $prog $path $args"; row $prog $path $args; done; }

The control tool and the calibration tool keep their words for a file that
is not a character device and for a missing path.

  $ table <<'ROWS'
  > rukctl /dev/zero nvsdump
  > rukctl /dev/null ping
  > rukctl /dev/tty info
  > rukctl regular ping
  > rukctl folder ping
  > rukctl fifo ping
  > rukctl missing ping
  > ruknvrst /dev/zero dumpall
  > ruknvrst /dev/null dumpall
  > ruknvrst /dev/tty vmin
  > ruknvrst regular dumpall
  > ruknvrst folder dumpall
  > ruknvrst fifo dumpall
  > ruknvrst missing dumpall
  > ROWS
  # rukctl /dev/zero nvsdump
  File /dev/zero is not a Ruk card
  [255]
  # rukctl /dev/null ping
  File /dev/null is not a Ruk card
  [255]
  # rukctl /dev/tty info
  File /dev/tty is not a Ruk card
  [255]
  # rukctl regular ping
  File regular is not a character device
  [255]
  # rukctl folder ping
  File folder is not a character device
  [255]
  # rukctl fifo ping
  File fifo is not a character device
  [255]
  # rukctl missing ping
  Cannot stat file missing
  stat: No such file or directory
  [255]
  # ruknvrst /dev/zero dumpall
  File /dev/zero is not a Ruk card
  [255]
  # ruknvrst /dev/null dumpall
  File /dev/null is not a Ruk card
  [255]
  # ruknvrst /dev/tty vmin
  File /dev/tty is not a Ruk card
  [255]
  # ruknvrst regular dumpall
  File regular is not a character device
  [255]
  # ruknvrst folder dumpall
  File folder is not a character device
  [255]
  # ruknvrst fifo dumpall
  File fifo is not a character device
  [255]
  # ruknvrst missing dumpall
  Cannot stat file missing
  stat: No such file or directory
  [255]

rukdiag and iospeed: the same words for what is no card; a path that cannot
be opened at all keeps their own.

  $ table <<'ROWS'
  > rukdiag /dev/zero p
  > rukdiag /dev/null I
  > rukdiag /dev/tty p
  > rukdiag regular p
  > rukdiag folder p
  > rukdiag fifo p
  > rukdiag missing p
  > iospeed /dev/zero 4k 64k 8 0
  > iospeed /dev/null 4k 64k 8 0
  > iospeed /dev/tty 4k 64k 8 0
  > iospeed regular 4k 64k 8 0
  > iospeed folder 4k 64k 8 0
  > iospeed fifo 4k 64k 8 0
  > iospeed missing 4k 64k 8 0
  > ROWS
  # rukdiag /dev/zero p
  File /dev/zero is not a Ruk card
  [255]
  # rukdiag /dev/null I
  File /dev/null is not a Ruk card
  [255]
  # rukdiag /dev/tty p
  File /dev/tty is not a Ruk card
  [255]
  # rukdiag regular p
  File regular is not a character device
  [255]
  # rukdiag folder p
  File folder is not a character device
  [255]
  # rukdiag fifo p
  File fifo is not a character device
  [255]
  # rukdiag missing p
  Failed to open device missing
  [255]
  # iospeed /dev/zero 4k 64k 8 0
  File /dev/zero is not a Ruk card
  [255]
  # iospeed /dev/null 4k 64k 8 0
  File /dev/null is not a Ruk card
  [255]
  # iospeed /dev/tty 4k 64k 8 0
  File /dev/tty is not a Ruk card
  [255]
  # iospeed regular 4k 64k 8 0
  File regular is not a character device
  [255]
  # iospeed folder 4k 64k 8 0
  File folder is not a character device
  [255]
  # iospeed fifo 4k 64k 8 0
  File fifo is not a character device
  [255]
  # iospeed missing 4k 64k 8 0
  Failed to open missing
  open: No such file or directory
  [255]

The exporter shows such a node as a card that cannot be read, with the
reason, and reads the real card beside it; a plan names the reason too.

  $ for p in /dev/zero /dev/tty regular folder missing; do
  >   ruksim run --card "$card_node=$PWD/card" -- ruk_exporter --once --device $p --device /dev/tvruk0 |
  >     grep -E '^ruk_card_(up|read_error)'
  >   echo "[${PIPESTATUS[0]}]"
  > done
  ruk_card_up{node="/dev/tvruk0",serial="RK2411000123"} 1
  ruk_card_up{node="/dev/zero",serial=""} 0
  ruk_card_read_error{node="/dev/zero",reason="not a Ruk card",serial=""} 1
  [1]
  ruk_card_up{node="/dev/tvruk0",serial="RK2411000123"} 1
  ruk_card_up{node="/dev/tty",serial=""} 0
  ruk_card_read_error{node="/dev/tty",reason="not a Ruk card",serial=""} 1
  [1]
  ruk_card_up{node="/dev/tvruk0",serial="RK2411000123"} 1
  ruk_card_up{node="regular",serial=""} 0
  ruk_card_read_error{node="regular",reason="not a character device",serial=""} 1
  [1]
  ruk_card_up{node="/dev/tvruk0",serial="RK2411000123"} 1
  ruk_card_up{node="folder",serial=""} 0
  ruk_card_read_error{node="folder",reason="not a character device",serial=""} 1
  [1]
  ruk_card_up{node="/dev/tvruk0",serial="RK2411000123"} 1
  ruk_card_up{node="missing",serial=""} 0
  ruk_card_read_error{node="missing",reason="open: No such file or directory",serial=""} 1
  [1]
  $ ruksim log card | grep -c GET_INFO
  5
  $ sh "$TESTDIR/new_package.sh"
  $ ruksim run --card "$card_node=$PWD/card" -- ruk_exporter --plan new.pkg --device /dev/zero --device regular > plan.json
  /dev/zero: not a Ruk card
  regular: not a character device
  [1]
  $ grep -o '"error": "[^"]*"' plan.json
  "error": "not a Ruk card"
  "error": "not a character device"
