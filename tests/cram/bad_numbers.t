Numbers and fields an operator gives to rukctl, rukdiag, ruknvrst and iospeed,
and the answers they ask for, are read whole, in the command's own base, and
must fit where they go. Anything else
is refused with one line naming the text, and nothing reaches the card: the
card's memories stay byte for byte the same and the request log stays empty
(ruknvrst maps its NVSRAM window, which the log shows, and stores nothing).

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null
  $ mems="flash.bin nvsram.bin eeprom.bin regs.bin state.json"
  $ refuse() {
  >   for f in $mems; do cp "card/$f" "snap.$f"; done
  >   ruksim log card --clear
  >   "$@" 2>&1
  >   echo "[$?]"
  >   for f in $mems; do cmp -s "card/$f" "snap.$f" || echo "$f changed"; done
  >   ruksim log card
  > }
  $ table() { while IFS= read -r row; do echo "# $row"; eval "refuse $row"; done; }

rukctl: register offsets and values in hexadecimal (letters, trailing junk,
empty, negative, past 32 bits, past 64 bits), temperatures and schedule
counts in decimal.

  $ table <<'EOF'
  > rukctl /dev/tvruk0 reg_rw zz
  > rukctl /dev/tvruk0 reg_rw 1a0xyz
  > rukctl /dev/tvruk0 reg_rw ''
  > rukctl /dev/tvruk0 reg_rw -4
  > rukctl /dev/tvruk0 reg_rw 1ffffffffffffffff
  > rukctl /dev/tvruk0 reg_rw 0 zz
  > rukctl /dev/tvruk0 reg_rw 0=zz
  > rukctl /dev/tvruk0 reg_rw 1a0 12x
  > rukctl /dev/tvruk0 reg_rw 1a0 ''
  > rukctl /dev/tvruk0 reg_rw 1a0 -1
  > rukctl /dev/tvruk0 reg_rw 1a0 100000000
  > rukctl /dev/tvruk0 setattr maxtemp=abc
  > rukctl /dev/tvruk0 setattr maxtemp=
  > rukctl /dev/tvruk0 setattr maxtemp=-5
  > rukctl /dev/tvruk0 setattr maxtemp=85C
  > rukctl /dev/tvruk0 setattr maxtemp=4294967296
  > rukctl /dev/tvruk0 setattr hchkschedule=-2w
  > rukctl /dev/tvruk0 setattr 'hchkschedule= 2w'
  > rukctl /dev/tvruk0 setattr hchkschedule=99999999999999999999d
  > EOF
  # rukctl /dev/tvruk0 reg_rw zz
  Invalid address: zz. Addressable range: 0 to FFFFF
  [255]
  # rukctl /dev/tvruk0 reg_rw 1a0xyz
  Invalid address: 1a0xyz. Addressable range: 0 to FFFFF
  [255]
  # rukctl /dev/tvruk0 reg_rw ''
  Invalid address: . Addressable range: 0 to FFFFF
  [255]
  # rukctl /dev/tvruk0 reg_rw -4
  Invalid address: -4. Addressable range: 0 to FFFFF
  [255]
  # rukctl /dev/tvruk0 reg_rw 1ffffffffffffffff
  Invalid address: 1ffffffffffffffff. Addressable range: 0 to FFFFF
  [255]
  # rukctl /dev/tvruk0 reg_rw 0 zz
  Invalid register value: zz (32-bit hexadecimal)
  [255]
  # rukctl /dev/tvruk0 reg_rw 0=zz
  Invalid register value: zz (32-bit hexadecimal)
  [255]
  # rukctl /dev/tvruk0 reg_rw 1a0 12x
  Invalid register value: 12x (32-bit hexadecimal)
  [255]
  # rukctl /dev/tvruk0 reg_rw 1a0 ''
  Invalid register value:  (32-bit hexadecimal)
  [255]
  # rukctl /dev/tvruk0 reg_rw 1a0 -1
  Invalid register value: -1 (32-bit hexadecimal)
  [255]
  # rukctl /dev/tvruk0 reg_rw 1a0 100000000
  Invalid register value: 100000000 (32-bit hexadecimal)
  [255]
  # rukctl /dev/tvruk0 setattr maxtemp=abc
  Invalid temperature: abc
  [255]
  # rukctl /dev/tvruk0 setattr maxtemp=
  Invalid temperature: 
  [255]
  # rukctl /dev/tvruk0 setattr maxtemp=-5
  Invalid temperature: -5
  [255]
  # rukctl /dev/tvruk0 setattr maxtemp=85C
  Invalid temperature: 85C
  [255]
  # rukctl /dev/tvruk0 setattr maxtemp=4294967296
  Invalid temperature: 4294967296
  [255]
  # rukctl /dev/tvruk0 setattr hchkschedule=-2w
  Invalid time period: -2w
  [255]
  # rukctl /dev/tvruk0 setattr 'hchkschedule= 2w'
  Invalid time period:  2w
  [255]
  # rukctl /dev/tvruk0 setattr hchkschedule=99999999999999999999d
  Invalid time period: 99999999999999999999d
  [255]

rukctl prog_vpd: a WWN that is not hexadecimal or is wider than 8 bytes, a
board version that is not two bytes, text wider than its field, and a field
given more than once.

  $ table <<'EOF'
  > rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=1 SN=1 WWN=zz PN=KQ3TE51730FH-PM2v03
  > rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=1 SN=1 WWN=0x123456789ABCDEF01 PN=KQ3TE51730FH-PM2v03
  > rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=1 SN=1 WWN= PN=KQ3TE51730FH-PM2v03
  > rukctl /dev/tvruk0 prog_vpd BOARDV=3.x BN=1 SN=1 WWN=1 PN=KQ3TE51730FH-PM2v03
  > rukctl /dev/tvruk0 prog_vpd BOARDV=256.0 BN=1 SN=1 WWN=1 PN=KQ3TE51730FH-PM2v03
  > rukctl /dev/tvruk0 prog_vpd BOARDV=3.2.1 BN=1 SN=1 WWN=1 PN=KQ3TE51730FH-PM2v03
  > rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=123456789 SN=1 WWN=1 PN=KQ3TE51730FH-PM2v03
  > rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=1 SN=1234567890123456789 WWN=1 PN=KQ3TE51730FH-PM2v03
  > rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=1 SN= WWN=1 PN=KQ3TE51730FH-PM2v03
  > rukctl /dev/tvruk0 prog_vpd SN=1 SN=1 SN=1 SN=1 SN=1
  > rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=1 SN=1 WWN=1 wwn=2
  > EOF
  # rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=1 SN=1 WWN=zz PN=KQ3TE51730FH-PM2v03
  WWN (zz) is not a hexadecimal number of at most 64 bits
  [255]
  # rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=1 SN=1 WWN=0x123456789ABCDEF01 PN=KQ3TE51730FH-PM2v03
  WWN (0x123456789ABCDEF01) is not a hexadecimal number of at most 64 bits
  [255]
  # rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=1 SN=1 WWN= PN=KQ3TE51730FH-PM2v03
  WWN () is not a hexadecimal number of at most 64 bits
  [255]
  # rukctl /dev/tvruk0 prog_vpd BOARDV=3.x BN=1 SN=1 WWN=1 PN=KQ3TE51730FH-PM2v03
  Board version (3.x) is not of the form <major.minor>
  [255]
  # rukctl /dev/tvruk0 prog_vpd BOARDV=256.0 BN=1 SN=1 WWN=1 PN=KQ3TE51730FH-PM2v03
  Board version (256.0) is out of range (0.0 to 255.255)
  [255]
  # rukctl /dev/tvruk0 prog_vpd BOARDV=3.2.1 BN=1 SN=1 WWN=1 PN=KQ3TE51730FH-PM2v03
  Board version (3.2.1) is not of the form <major.minor>
  [255]
  # rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=123456789 SN=1 WWN=1 PN=KQ3TE51730FH-PM2v03
  Batch number (123456789) is not of 1 to 8 characters
  [255]
  # rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=1 SN=1234567890123456789 WWN=1 PN=KQ3TE51730FH-PM2v03
  Serial number (1234567890123456789) is not of 1 to 18 characters
  [255]
  # rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=1 SN= WWN=1 PN=KQ3TE51730FH-PM2v03
  Serial number () is not of 1 to 18 characters
  [255]
  # rukctl /dev/tvruk0 prog_vpd SN=1 SN=1 SN=1 SN=1 SN=1
  Field given twice: SN=1
  [255]
  # rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=1 SN=1 WWN=1 wwn=2
  Field given twice: wwn=2
  [255]

rukdiag: register offsets, values and bytes in hexadecimal; voltages,
selectors, error numbers and counts in decimal; request sizes with their
suffixes. A 33-bit number no longer wraps into a valid-looking value
(4294970296 is 2^32 + 3000, 4294967301 is 2^32 + 5).

  $ table <<'EOF'
  > rukdiag /dev/tvruk0 i zz
  > rukdiag /dev/tvruk0 i 1a0q
  > rukdiag /dev/tvruk0 i 1a0 zz
  > rukdiag /dev/tvruk0 i 1a0 100000000
  > rukdiag /dev/tvruk0 e on zz
  > rukdiag /dev/tvruk0 e on 100000000
  > rukdiag /dev/tvruk0 S abc
  > rukdiag /dev/tvruk0 S 3000x
  > rukdiag /dev/tvruk0 S ''
  > rukdiag /dev/tvruk0 S -3000
  > rukdiag /dev/tvruk0 S 4294970296
  > rukdiag /dev/tvruk0 D high
  > rukdiag /dev/tvruk0 D 1x
  > rukdiag /dev/tvruk0 D 4294967296
  > rukdiag /dev/tvruk0 E 5x
  > rukdiag /dev/tvruk0 E 4294967301
  > rukdiag /dev/tvruk0 k w 4294967306 4k 5a
  > rukdiag /dev/tvruk0 k w 10x 4k 5a
  > rukdiag /dev/tvruk0 k w 10 4x 5a
  > rukdiag /dev/tvruk0 k w 10 1ah 5a
  > rukdiag /dev/tvruk0 k w 10 4194304k 5a
  > rukdiag /dev/tvruk0 k w 10 4k zz
  > EOF
  # rukdiag /dev/tvruk0 i zz
  Invalid address: zz. Addressable range: 0 to FFFFF
  [255]
  # rukdiag /dev/tvruk0 i 1a0q
  Invalid address: 1a0q. Addressable range: 0 to FFFFF
  [255]
  # rukdiag /dev/tvruk0 i 1a0 zz
  Invalid register value: zz (32-bit hexadecimal)
  [255]
  # rukdiag /dev/tvruk0 i 1a0 100000000
  Invalid register value: 100000000 (32-bit hexadecimal)
  [255]
  # rukdiag /dev/tvruk0 e on zz
  Invalid ECC byte: zz
  [255]
  # rukdiag /dev/tvruk0 e on 100000000
  Invalid ECC byte: 100000000
  [255]
  # rukdiag /dev/tvruk0 S abc
  Supercap charging voltage[abc] should in the range of 3000 mV to 5500 mV
  [255]
  # rukdiag /dev/tvruk0 S 3000x
  Supercap charging voltage[3000x] should in the range of 3000 mV to 5500 mV
  [255]
  # rukdiag /dev/tvruk0 S ''
  Supercap charging voltage[] should in the range of 3000 mV to 5500 mV
  [255]
  # rukdiag /dev/tvruk0 S -3000
  Supercap charging voltage[-3000] should in the range of 3000 mV to 5500 mV
  [255]
  # rukdiag /dev/tvruk0 S 4294970296
  Supercap charging voltage[4294970296] should in the range of 3000 mV to 5500 mV
  [255]
  # rukdiag /dev/tvruk0 D high
  Not a valid voltage selector: high (valid values: 0 to 3)
  [255]
  # rukdiag /dev/tvruk0 D 1x
  Not a valid voltage selector: 1x (valid values: 0 to 3)
  [255]
  # rukdiag /dev/tvruk0 D 4294967296
  Not a valid voltage selector: 4294967296 (valid values: 0 to 3)
  [255]
  # rukdiag /dev/tvruk0 E 5x
  Not a valid selection: 5x (valid values: 1 to 6)
  [255]
  # rukdiag /dev/tvruk0 E 4294967301
  Not a valid selection: 4294967301 (valid values: 1 to 6)
  [255]
  # rukdiag /dev/tvruk0 k w 4294967306 4k 5a
  Invalid number of IO requests 4294967306
  [255]
  # rukdiag /dev/tvruk0 k w 10x 4k 5a
  Invalid number of IO requests 10x
  [255]
  # rukdiag /dev/tvruk0 k w 10 4x 5a
  Invalid IO Size 4x
  [255]
  # rukdiag /dev/tvruk0 k w 10 1ah 5a
  Invalid IO Size 1ah
  [255]
  # rukdiag /dev/tvruk0 k w 10 4194304k 5a
  Invalid IO Size 4194304k
  [255]
  # rukdiag /dev/tvruk0 k w 10 4k zz
  Invalid pattern byte zz
  [255]

ruknvrst: values with base prefixes (decimal, 0x, leading 0 octal).

  $ table <<'EOF'
  > ruknvrst /dev/tvruk0 cap zz
  > ruknvrst /dev/tvruk0 cap ''
  > ruknvrst /dev/tvruk0 cap -1
  > ruknvrst /dev/tvruk0 cap 80F
  > ruknvrst /dev/tvruk0 cap 4294967376
  > ruknvrst /dev/tvruk0 vmin 4800x
  > ruknvrst /dev/tvruk0 vmin 08
  > ruknvrst /dev/tvruk0 vtrim 0x
  > ruknvrst /dev/tvruk0 vtrim 18446744073709551617
  > EOF
  # ruknvrst /dev/tvruk0 cap zz
  Invalid number: zz
  [255]
  MMAP_NVSRAM = 0
  # ruknvrst /dev/tvruk0 cap ''
  Invalid number: 
  [255]
  MMAP_NVSRAM = 0
  # ruknvrst /dev/tvruk0 cap -1
  Invalid number: -1
  [255]
  MMAP_NVSRAM = 0
  # ruknvrst /dev/tvruk0 cap 80F
  Invalid number: 80F
  [255]
  MMAP_NVSRAM = 0
  # ruknvrst /dev/tvruk0 cap 4294967376
  Capacitor value too high (<= 80 mV)
  [255]
  MMAP_NVSRAM = 0
  # ruknvrst /dev/tvruk0 vmin 4800x
  Invalid number: 4800x
  [255]
  MMAP_NVSRAM = 0
  # ruknvrst /dev/tvruk0 vmin 08
  Invalid number: 08
  [255]
  MMAP_NVSRAM = 0
  # ruknvrst /dev/tvruk0 vtrim 0x
  Invalid number: 0x
  [255]
  MMAP_NVSRAM = 0
  # ruknvrst /dev/tvruk0 vtrim 18446744073709551617
  Invalid number: 18446744073709551617
  [255]
  MMAP_NVSRAM = 0

The check sees a change when there is one: valid uses of the same commands
write the card and log their requests.

  $ table <<'EOF'
  > rukctl /dev/tvruk0 reg_rw 1a0 5
  > rukdiag /dev/tvruk0 S 3000
  > ruknvrst /dev/tvruk0 cap 0x10
  > EOF
  # rukctl /dev/tvruk0 reg_rw 1a0 5
  000001A0: 00000005
  [0]
  regs.bin changed
  REG_RW {rw=1, reg_addr=0x1a0, reg_val=0x5} = 0
  # rukdiag /dev/tvruk0 S 3000
  [0]
  state.json changed
  SET_SCAP_VOL 3000 = 0
  # ruknvrst /dev/tvruk0 cap 0x10
  Setting capacitance to 16 F
  [0]
  nvsram.bin changed
  MMAP_NVSRAM = 0

ruknvrst fails when its output cannot be written.

  $ ruknvrst /dev/tvruk0 dumpall > /dev/full
  write: No space left on device
  [255]
  $ ruknvrst /dev/tvruk0 vtrim 5 > /dev/full
  write: No space left on device
  [255]

The board question of the package update and of convert_vpd takes one line
holding a whole number of its list; anything else picks no board, and the
card stays as it was. Each row is what the operator types (printf escapes)
and the command; the last line of the output shows the refusal: the text
that is not a number is named, a number outside the list gets the command's
own refusal (none for the update, which ends there).

  $ . "$TESTDIR/new_package.sh"
  $ ruksim board card erase v2 v1 serial > /dev/null
  $ keeps() {
  >   for f in $mems; do cp "card/$f" "snap.$f"; done
  >   "$@" > out.txt 2>&1
  >   echo "[$?]"
  >   tail -1 out.txt
  >   for f in $mems; do cmp -s "card/$f" "snap.$f" || echo "$f changed"; done
  > }
  $ answers() {
  >   while IFS='|' read -r input row; do
  >     echo "# $input|$row"; printf -- "$input" > answer.txt; eval "keeps $row < answer.txt"
  >   done
  > }
  $ answers <<'EOF'
  > 3x\n|rukctl /dev/tvruk0 update pkg=new.pkg
  > 4294967299\n|rukctl /dev/tvruk0 update pkg=new.pkg
  > 3 4\n|rukctl /dev/tvruk0 update pkg=new.pkg
  > +3\n|rukctl /dev/tvruk0 update pkg=new.pkg
  > -1\n|rukctl /dev/tvruk0 update pkg=new.pkg
  > 0x3\n|rukctl /dev/tvruk0 update pkg=new.pkg
  > 3\000x\n|rukctl /dev/tvruk0 update pkg=new.pkg
  > 33333333333333333333333333333333333333333333333333333333333333333333333333333333333\n|rukctl /dev/tvruk0 update pkg=new.pkg
  > 4\n|rukctl /dev/tvruk0 update pkg=new.pkg
  > \n\n|rukctl /dev/tvruk0 update pkg=new.pkg
  > |rukctl /dev/tvruk0 update pkg=new.pkg
  > 4x\n|rukctl /dev/tvruk0 convert_vpd
  > 4294967300\n|rukctl /dev/tvruk0 convert_vpd
  > 6\n|rukctl /dev/tvruk0 convert_vpd
  > 0\n|rukctl /dev/tvruk0 convert_vpd
  > |rukctl /dev/tvruk0 convert_vpd
  > EOF
  # 3x\n|rukctl /dev/tvruk0 update pkg=new.pkg
  [255]
  Not a board number: 3x
  # 4294967299\n|rukctl /dev/tvruk0 update pkg=new.pkg
  [255]
  Board: 
  # 3 4\n|rukctl /dev/tvruk0 update pkg=new.pkg
  [255]
  Not a board number: 3 4
  # +3\n|rukctl /dev/tvruk0 update pkg=new.pkg
  [255]
  Not a board number: +3
  # -1\n|rukctl /dev/tvruk0 update pkg=new.pkg
  [255]
  Not a board number: -1
  # 0x3\n|rukctl /dev/tvruk0 update pkg=new.pkg
  [255]
  Not a board number: 0x3
  # 3\000x\n|rukctl /dev/tvruk0 update pkg=new.pkg
  [255]
  Not a board number: 3\000x
  # 33333333333333333333333333333333333333333333333333333333333333333333333333333333333\n|rukctl /dev/tvruk0 update pkg=new.pkg
  [255]
  Not a board number: 33333333333333333333333333333333333333333333333333333333333333333333333333333333...
  # 4\n|rukctl /dev/tvruk0 update pkg=new.pkg
  [255]
  Board: 
  # \n\n|rukctl /dev/tvruk0 update pkg=new.pkg
  [255]
  Board: 
  # |rukctl /dev/tvruk0 update pkg=new.pkg
  [255]
  Board: 
  # 4x\n|rukctl /dev/tvruk0 convert_vpd
  [255]
  Not a board number: 4x
  # 4294967300\n|rukctl /dev/tvruk0 convert_vpd
  [255]
  Board type not supported for VPD update
  # 6\n|rukctl /dev/tvruk0 convert_vpd
  [255]
  Board type not supported for VPD update
  # 0\n|rukctl /dev/tvruk0 convert_vpd
  [255]
  Board type not supported for VPD update
  # |rukctl /dev/tvruk0 convert_vpd
  [255]
  Board type not supported for VPD update

The same check sees the sound answers change the card: 3 applies the
package for board 3.2 (five images), 4 writes a version-2 record for 3.1.

  $ answers <<'EOF'
  > 3\n|rukctl /dev/tvruk0 update pkg=new.pkg
  > 4\n|rukctl /dev/tvruk0 convert_vpd
  > EOF
  # 3\n|rukctl /dev/tvruk0 update pkg=new.pkg
  [5]
  Updating ssd fw to SF3.2.0
  flash.bin changed
  nvsram.bin changed
  eeprom.bin changed
  state.json changed
  # 4\n|rukctl /dev/tvruk0 convert_vpd
  [0]
  Checksum\t\t: Good (esc)
  flash.bin changed
  state.json changed

iospeed: the barrier interval and the queue depth are whole decimal numbers
(the depth 1 to 1024), the sizes whole sizes, and the run's request count
fits 32 bits (one-byte requests over 4 GiB do not). Nothing is sent.

  $ table <<'EOF'
  > iospeed /dev/tvruk0 4k 16k 8 -1
  > iospeed /dev/tvruk0 4k 16k 8 zz
  > iospeed /dev/tvruk0 4k 16k 8 0x
  > iospeed /dev/tvruk0 4k 16k 8 4294967297
  > iospeed /dev/tvruk0 4k 16k 8 1x
  > iospeed /dev/tvruk0 4k 16k -1 0
  > iospeed /dev/tvruk0 4k 16k zz 0
  > iospeed /dev/tvruk0 4k 16k 0x 0
  > iospeed /dev/tvruk0 4k 16k 4294967297 0
  > iospeed /dev/tvruk0 4k 16k 1x 0
  > iospeed /dev/tvruk0 4k 16k 1025 0
  > iospeed /dev/tvruk0 4kxyz 16k 8 0
  > iospeed /dev/tvruk0 -4k 16k 8 0
  > iospeed /dev/tvruk0 4k -1 8 0
  > iospeed /dev/tvruk0 4k 99999999999999999999 8 0
  > iospeed /dev/tvruk0 1 4g 8 0
  > iospeed /dev/tvruk0 1 4294967295 8 1
  > EOF
  # iospeed /dev/tvruk0 4k 16k 8 -1
  Invalid barrier interval: -1
  [255]
  # iospeed /dev/tvruk0 4k 16k 8 zz
  Invalid barrier interval: zz
  [255]
  # iospeed /dev/tvruk0 4k 16k 8 0x
  Invalid barrier interval: 0x
  [255]
  # iospeed /dev/tvruk0 4k 16k 8 4294967297
  Invalid barrier interval: 4294967297
  [255]
  # iospeed /dev/tvruk0 4k 16k 8 1x
  Invalid barrier interval: 1x
  [255]
  # iospeed /dev/tvruk0 4k 16k -1 0
  Invalid queue depth: -1
  [255]
  # iospeed /dev/tvruk0 4k 16k zz 0
  Invalid queue depth: zz
  [255]
  # iospeed /dev/tvruk0 4k 16k 0x 0
  Invalid queue depth: 0x
  [255]
  # iospeed /dev/tvruk0 4k 16k 4294967297 0
  Invalid queue depth: 4294967297
  [255]
  # iospeed /dev/tvruk0 4k 16k 1x 0
  Invalid queue depth: 1x
  [255]
  # iospeed /dev/tvruk0 4k 16k 1025 0
  Invalid queue depth: 1025
  [255]
  # iospeed /dev/tvruk0 4kxyz 16k 8 0
  Invalid request size: 4kxyz
  [255]
  # iospeed /dev/tvruk0 -4k 16k 8 0
  Invalid request size: -4k
  [255]
  # iospeed /dev/tvruk0 4k -1 8 0
  Invalid total size: -1
  [255]
  # iospeed /dev/tvruk0 4k 99999999999999999999 8 0
  Invalid total size: 99999999999999999999
  [255]
  # iospeed /dev/tvruk0 1 4g 8 0
  Invalid total size: 4g
  [255]
  # iospeed /dev/tvruk0 1 4294967295 8 1
  Invalid total size: 4294967295
  [255]

A descriptor 0 is valid: with standard input closed the card may be opened
as descriptor 0, and the run goes on.

  $ ruksim log card --clear
  $ iospeed /dev/tvruk0 4k 16k 2 0 <&- | sed -E 's/[0-9]+/N/g'
  Throughput\t\t: N.N B/us (N.N MB/s) (esc)
  IOPS\t\t\t: N (esc)
  $ ruksim log card | grep -c '^AIO'
  4

rukctl and rukdiag refuse a word or an argument their command does not take,
before anything is sent.

  $ table <<'EOF'
  > rukctl /dev/tvruk0 vpd new
  > rukctl /dev/tvruk0 vpd OLD
  > rukctl /dev/tvruk0 scap_calib 5x
  > rukdiag /dev/tvruk0 b now
  > rukdiag /dev/tvruk0 R 1
  > rukdiag /dev/tvruk0 f ssd0
  > rukdiag /dev/tvruk0 D 1 2
  > rukdiag /dev/tvruk0 i 1a0 5 6
  > EOF
  # rukctl /dev/tvruk0 vpd new
  Unknown option 'new'
  [255]
  # rukctl /dev/tvruk0 vpd OLD
  Unknown option 'OLD'
  [255]
  # rukctl /dev/tvruk0 scap_calib 5x
  Invalid option: 5x
  [255]
  # rukdiag /dev/tvruk0 b now
  Too many arguments for b
  b - backup ddr contents to ssd
  [255]
  # rukdiag /dev/tvruk0 R 1
  Too many arguments for R
  R - reset firmware
  [255]
  # rukdiag /dev/tvruk0 f ssd0
  Too many arguments for f
  f - format the SSD
  [255]
  # rukdiag /dev/tvruk0 D 1 2
  Too many arguments for D
  D <id> - Set DDR voltage, id can be 0 to 3, 0: 1.62V, 1: 1.75V, 2: 1.8V, 3: 1.98V
  [255]
  # rukdiag /dev/tvruk0 i 1a0 5 6
  Too many arguments for i
  i <register in hex> [value in hex] - set/read the register
  [255]
