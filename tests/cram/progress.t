The progress line of a long flash write: on standard error, and only when
that is a terminal. `script` runs an update on a pseudo-terminal; screen
replays what it received the way a terminal shows it (a carriage return goes
back to the start of the line, later characters cover earlier ones). The
emulated chip's timing model makes a byte program take 750 us on the wall
clock, so that writing the 4 KiB firmware image takes three seconds however
fast the host is, while the other images of the package are a few bytes
each.

  $ . "$TESTDIR/setup.sh"
  $ on_tty() { script -qfec "ruksim run --card $card_node=$PWD/card -- $1" /dev/null < /dev/null; }
  $ screen() {
  >   python3 -c 'import sys
  > lines = sys.stdin.read().split("\n")
  > if lines[-1] == "":
  >     lines.pop()
  > for line in lines:
  >     row, col = [], 0
  >     for ch in line:
  >         if ch == "\r":
  >             col = 0
  >             continue
  >         row[col:col + 1] = ch
  >         col += 1
  >     print("".join(row).rstrip(" "))'
  > }
  $ FW_BYTES=4096 . "$TESTDIR/new_package.sh"
  $ ruksim create card.new > /dev/null
  $ ruksim flash card.new timing program_us=750
  $ fresh() { rm -rf card && cp -r card.new card; }

Without a terminal the update prints what it always did, and nothing at all
on standard error, though it takes over three seconds.

  $ fresh
  $ start=$(date +%s%N)
  $ rukctl /dev/tvruk0 update pkg=new.pkg > plain.out 2> plain.err
  [5]
  $ echo "over three seconds: $(( $(date +%s%N) - start > 3000000000 ))"
  over three seconds: 1
  $ cat plain.out
  updating package: new.pkg
  Updating bootloader to RUK-BOOT 1.7.0
  Updating ddr config to 8
  Updating eeprom to 4
  Updating firmware to RUK-FW 2.5.0, current running version: RUK-FW 2.4.1
  Firmware update successful!
  Updating ssd fw to SF3.2.0
  $ wc -c < plain.err
  0

On a terminal the firmware image shows its progress; the short boot loader
and DDR configuration images show none. Every line names the bytes written
so far and their share of the image, the count never going back.

  $ fresh
  $ on_tty 'rukctl /dev/tvruk0 update pkg=new.pkg' > tty.out
  [5]
  $ tr '\r' '\n' < tty.out | grep -o '^Writing [^:]*' | sort -u
  Writing firmware
  $ tr '\r' '\n' < tty.out | sed -n 's/^Writing firmware: \([0-9]*\)% (\([0-9]*\) of 4096 bytes)$/\1 \2/p' |
  >   awk '$1 != int($2 * 100 / 4096) || $2 < last { bad++ } { last = $2; n++ }
  >        END { print (n > 0 && !bad) ? "consistent" : "wrong: " n " lines, " bad " bad" }'
  consistent

The line is wiped (spaces over it, back to the start of the line) just
before the next message, so the terminal ends up showing exactly what the
run without one printed.

  $ tr '\r' '|' < tty.out | grep -o ' *|Firmware update successful!' | sed 's/^ */<blank>/'
  <blank>|Firmware update successful!
  $ screen < tty.out | diff - plain.out

Standard output on the terminal but standard error in a file: no line, and
no byte of it in the file.

  $ fresh
  $ on_tty 'rukctl /dev/tvruk0 update pkg=new.pkg 2> tty.err' > tty2.out
  [5]
  $ sed 's/\r$//' tty2.out | diff - plain.out
  $ wc -c < tty.err
  0

A write that fails in the middle of the image: the failure's messages come
after the wiped line, as without a terminal.

  $ fail_run() { fresh; ruksim flash card fault program-timeout 3000; }
  $ fail_run
  $ rukctl /dev/tvruk0 update pkg=new.pkg > fail.out 2>&1
  [255]
  $ cat fail.out
  updating package: new.pkg
  Updating bootloader to RUK-BOOT 1.7.0
  Updating ddr config to 8
  Updating eeprom to 4
  Updating firmware to RUK-FW 2.5.0, current running version: RUK-FW 2.4.1
  write fail
  write flash fail, ret -1, 46 46
  write new firmware failed
  Firmware update failed!
  Update failed, Cannot continue.
  $ fail_run
  $ on_tty 'rukctl /dev/tvruk0 update pkg=new.pkg' > tty.out
  [255]
  $ tr '\r' '\n' < tty.out | grep -c '^Writing firmware: '
  [1-9][0-9]* (re)
  $ screen < tty.out | diff - fail.out
