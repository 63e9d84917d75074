The card's board data in flash: the version-2 VPD record at 0x6C0000, the
version-1 record at 0x6D0000 and the serial-number area at 0x6F0000, each at
the start of a 64 KiB sector of its own. ruksim board writes them as the
factory would.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card
  $ hex() { od -An -tx1 -v -w$2 -j $(($1)) -N $2 card/flash.bin; }
  $ text() { dd if=card/flash.bin bs=1 skip=$(($1)) count=$2 status=none | tr -d '\0'; echo; }
  $ sum() { od -An -tu1 -v -j $(($1)) -N $2 card/flash.bin | tr -s ' ' '\n' | awk '{ s += $1 } END { print s % 256 }'; }

A new card carries a board of revision 3.2. Its version-2 record starts with
the magic number, format 2.0 and size 1024, then at 64 the board revision
and the PCI subsystem identifiers, all little-endian.

  $ hex 0x6C0000 8
   a5 a5 de ca 02 00 00 04
  $ hex 0x6C0040 6
   03 02 80 81 2a 1d
  $ text 0x6C0200 64
  Tolvane Rukstore - PCIe NVRAM
  $ for off in 0x6C0240 0x6C0260 0x6C0280 0x6C02A0 0x6C02C0; do text $off 32; done
  KQ3TE51730FH-PM2v03
  03
  RK2411000123
  TOLVANE SEMICONDUCTORS INC
  24110012
  $ hex 0x6C02E0 8
   50 01 d2 a0 00 00 01 23

Its checksum is 256 less the byte sum of the first 1020 bytes, so with it the
record adds up to a multiple of 256.

  $ od -An -tu4 -j $((0x6C03FC)) -N 4 card/flash.bin
          129
  $ echo $(( ($(sum 0x6C0000 1020) + 129) % 256 ))
  0

The version-1 record says the same in the PCI VPD way: version 1, 148 bytes
following, the world-wide name, subsystem identifiers high byte first, the
identifier string, and keywords with their data; the bytes from the
identifier tag to the checksum byte add up to 0.

  $ hex 0x6D0000 18
   01 94 00 50 01 d2 a0 00 00 01 23 81 80 1d 2a 82 30 00
  $ text 0x6D0045 27
  PN\x13KQ3TE51730FH-PM2v03EC\x0203 (esc)
  $ hex 0x6D0092 5
   52 56 01 59 78
  $ sum 0x6D000F 135
  0

The serial-number area holds the card's serial number, erased after it.

  $ hex 0x6F0000 18
   52 4b 32 34 31 31 30 30 30 31 32 33 ff ff ff ff ff ff

A version-2 record is written from field values over the card's set, with
its checksum made right.

  $ ruksim board card v2 board=2.0 pn=KQ3TE51740LH-PM2v04 ec=04 sn=QLM20101018000123 bn=20101018 wwn=0x5001d2a000000456
  $ hex 0x6C0040 2
   02 00
  $ for off in 0x6C0240 0x6C0260 0x6C0280 0x6C02C0; do text $off 32; done
  KQ3TE51740LH-PM2v04
  04
  QLM20101018000123
  20101018
  $ hex 0x6C02E0 8
   50 01 d2 a0 00 00 04 56
  $ echo $(( ($(sum 0x6C0000 1020) + $(od -An -tu4 -j $((0x6C03FC)) -N 4 card/flash.bin)) % 256 ))
  0

A checksum given is kept as it is; so is a magic number, which makes the
record unprogrammed.

  $ ruksim board card v2 checksum=0 magic=0xFFFFFFFF
  $ hex 0x6C0000 4
   ff ff ff ff
  $ hex 0x6C03FC 4
   00 00 00 00

A write takes the whole sector: what was behind the record is erased.

  $ printf 'left over' | dd of=card/flash.bin bs=1 seek=$((0x6C8000)) conv=notrunc status=none
  $ ruksim board card v2
  $ hex 0x6C8000 4
   ff ff ff ff

The version-1 record takes its own fields; texts fill their fields or are
followed by NULs, and \xHH writes any byte.

  $ ruksim board card v1 version=2 length=0x9400 subsys=0x8181 'mn=ACME\x20CORP'
  $ hex 0x6D0000 3
   02 00 94
  $ hex 0x6D000B 2
   81 81
  $ text 0x6D0078 26
  ACME CORP
  $ sum 0x6D000F 135
  0
  $ ruksim board card v1 checksum=0x12
  $ hex 0x6D0095 1
   12

The serial-number area is written from a text, the rest erased.

  $ ruksim board card serial 'ruk1pr2\x00000123'
  $ hex 0x6F0000 18
   72 75 6b 31 70 72 32 00 30 30 30 31 32 33 ff ff ff ff

Areas are erased (all ones) or filled with zeros, whole sectors.

  $ ruksim board card erase v2 serial
  $ hex 0x6C0000 4
   ff ff ff ff
  $ hex 0x6FFFFC 4
   ff ff ff ff
  $ ruksim board card zero v1
  $ hex 0x6D0000 4
   00 00 00 00
  $ hex 0x6DFFFC 4
   00 00 00 00

Bad input is refused before flash is touched.

  $ cp card/flash.bin before.bin
  $ ruksim board card v2 pn=KQ3TE51730FH-PM2v03 nosuch=1
  ruksim: board v2: no field 'nosuch'
  [2]
  $ ruksim board card v2 board=3
  ruksim: board v2: board: '3' is not a board revision M.N (0-255 each)
  [2]
  $ ruksim board card v1 ec=004
  ruksim: board v1: ec: text '004' is longer than 2 bytes
  [2]
  $ ruksim board card v1 wwn=0x11223344556677889
  ruksim: board v1: wwn: '0x11223344556677889' is not a world-wide name of up to 16 hex digits
  [2]
  $ ruksim board card v2 subsys=0x10000
  ruksim: board v2: subsys: '0x10000' is not a number of 2 bytes
  [2]
  $ ruksim board card serial 0123456789012345678
  ruksim: board serial: serial number '0123456789012345678' is longer than 18 bytes
  [2]
  $ ruksim board card erase v3
  ruksim: board erase: no area 'v3' (v2, v1, serial)
  [2]
  $ ruksim board card zero
  ruksim: board zero: which areas? (v2, v1, serial)
  [2]
  $ ruksim board card
  ruksim: board: ruksim board DIR v2|v1 [FIELD=VALUE...] | serial TEXT | erase|zero v2|v1|serial...
  [2]
  $ cmp before.bin card/flash.bin

A blank card has no board data at all.

  $ ruksim create blank --blank
  $ od -An -tx1 -j $((0x6C0000)) -N 4 blank/flash.bin
   ff ff ff ff
  $ od -An -tx1 -j $((0x6F0000)) -N 4 blank/flash.bin
   ff ff ff ff
