Firmware, component and package updates along the less common paths: the
slot rotation from blank flash, the repair of the two record copies, refused
images, DDR version texts, the confirmation prompt, the board check and an
unknown image type. Payloads stay tiny because emulated flash programming is
slow.

  $ . "$TESTDIR/setup.sh"
  $ rec() { od -An -tx1 -v -j $(($1)) -N "$2" card/flash.bin; }
  $ word() { od -An -tx4 -v -j $(($1)) -N 4 card/flash.bin; }
  $ ent() { for c in 0x300000 0x310000; do echo $(word $c+$1) $(word $c+$1+4); done; }
  $ printf 'FW-ONE' > fw1.bin
  $ printf 'FW-TWO' > fw2.bin
  $ printf 'FW-THREE' > fw3.bin
  $ rukpkg image fw1.img --type firmware --ver "RUK-FW 3.0.1" --ld-addr 0x1000 --chksum 0x11223344 fw1.bin
  $ rukpkg image fw2.img --type firmware --ver "RUK-FW 3.0.2" fw2.bin
  $ rukpkg image fw3.img --type firmware --ver "RUK-FW 3.0.3" fw3.bin

On blank flash both record copies are erased (state 1): the first update
builds a default record, programs slot 0 and writes both copies. Entry 0
(+4) holds the slot and status 1, entry 1 (+132) slot 1 and status 0.

  $ ruksim create card --blank > /dev/null
  $ rec 0x300000 8; rec 0x310000 8
   ff ff ff ff ff ff ff ff
   ff ff ff ff ff ff ff ff
  $ rukctl /dev/tvruk0 update fw=fw1.img
  Firmware update successful!
  $ ent 4; ent 132
  00220000 00000001
  00220000 00000001
  00260000 00000000
  00260000 00000000
  $ rec 0x220000 8
   46 57 2d 4f 4e 45 ff ff
  $ rec 0x300000 16
   aa 55 55 aa 00 00 22 00 01 00 00 00 06 00 00 00
  $ rec 0x300008 16
   01 00 00 00 06 00 00 00 00 10 00 00 52 55 4b 2d
  $ od -An -c -j $((0x300014)) -N 16 card/flash.bin
     R   U   K   -   F   W       3   .   0   .   1  \0  \0  \0  \0
  $ od -An -tx4 -j $((0x300054)) -N 4 card/flash.bin
   11223344
  $ rec 0x300104 4
   55 aa aa 55
  $ dd if=card/flash.bin bs=1 skip=$((0x300108)) count=128 status=none | cmp - <(head -c 128 /dev/zero)
  $ dd if=card/flash.bin bs=1 skip=$((0x30008c)) count=120 status=none | cmp - <(head -c 120 /dev/zero)
  $ cmp <(rec 0x300000 392) <(rec 0x310000 392)

The second update finds entry 1 free: slot 1 is programmed and the entries
are exchanged.

  $ rukctl /dev/tvruk0 update fw=fw2.img
  Firmware update successful!
  $ ent 4; ent 132
  00260000 00000001
  00260000 00000001
  00220000 00000001
  00220000 00000001
  $ rec 0x260000 6
   46 57 2d 54 57 4f
  $ cmp <(rec 0x300000 392) <(rec 0x310000 392)

The third update finds both entries used, at slots 1 and 0: slot 2 is
programmed, becomes entry 0, and the firmware in slot 0 is dropped.

  $ rukctl /dev/tvruk0 update fw=fw3.img
  Firmware update successful!
  $ ent 4; ent 132
  002a0000 00000001
  002a0000 00000001
  00260000 00000001
  00260000 00000001
  $ rec 0x2a0000 8
   46 57 2d 54 48 52 45 45
  $ cmp <(rec 0x300000 392) <(rec 0x310000 392)

A fourth one reuses slot 0, the one neither entry names.

  $ rukctl /dev/tvruk0 update fw=fw1.img
  Firmware update successful!
  $ ent 4; ent 132
  00220000 00000001
  00220000 00000001
  002a0000 00000001
  002a0000 00000001

Repair, state 2: copy 0 differs from copy 1 in one byte of the package
version text (offset 328). Copy 1 wins: it is written over copy 0 before the
update, so copy 0 does not keep the changed byte.

  $ printf 'Z' > z.bin
  $ ruksim flash card write $((0x300000 + 328)) z.bin > /dev/null
  $ rec 0x300148 1; rec 0x310148 1
   5a
   00
  $ rukctl /dev/tvruk0 update fw=fw2.img
  Firmware update successful!
  $ rec 0x300148 1; rec 0x310148 1
   00
   00
  $ ent 4; ent 132
  00260000 00000001
  00260000 00000001
  00220000 00000001
  00220000 00000001
  $ cmp <(rec 0x300000 392) <(rec 0x310000 392)

Repair, state 4: copy 1's end flag destroyed. Copy 0 is written to copy 1
first, then the update goes on from it.

  $ printf '\0\0\0\0' > flag.bin
  $ dd if=flag.bin of=card/flash.bin bs=1 seek=$((0x310000 + 260)) conv=notrunc status=none
  $ rec 0x310104 4
   00 00 00 00
  $ rukctl /dev/tvruk0 update fw=fw3.img
  Firmware update successful!
  $ rec 0x300104 4; rec 0x310104 4
   55 aa aa 55
   55 aa aa 55
  $ ent 4; ent 132
  002a0000 00000001
  002a0000 00000001
  00260000 00000001
  00260000 00000001
  $ cmp <(rec 0x300000 392) <(rec 0x310000 392)

An image whose third magic word (the last word of the 4096-byte header) is
wrong is refused before anything is written.

  $ cp fw1.img badmagic.img
  $ printf '\x00\x00\x00\x00' | dd of=badmagic.img bs=1 seek=4092 conv=notrunc status=none
  $ cp card/flash.bin before.bin
  $ rukctl /dev/tvruk0 update fw=badmagic.img
  image magic mismatch
  Error in checking package checksum
  [255]
  $ cmp card/flash.bin before.bin

A firmware payload larger than a slot (0x40000 bytes) is refused before
anything is programmed, both when the file holds that many bytes and when
only the header claims them.

  $ head -c 262145 /dev/zero > big.bin
  $ rukpkg image big.img --type firmware --ver "RUK-FW 9" big.bin
  $ rukctl /dev/tvruk0 update fw=big.img
  Firmware image of 262145 bytes does not fit a firmware slot (262144 bytes)
  Firmware update failed!
  [255]
  $ cmp card/flash.bin before.bin
  $ rukpkg image bigsz.img --type firmware --ver "RUK-FW 9" --size 262145 fw1.bin
  $ rukctl /dev/tvruk0 update fw=bigsz.img
  Image payload of 262145 bytes runs past the end of the file
  Error in checking package checksum
  [255]
  $ cmp card/flash.bin before.bin

DDR configuration versions are read as leading decimal digits: with the card
at version 7 (the default card), the texts 7, 7b and 07 are skipped inside a
package, v7 reads as 0 and is applied. (Each goes in a package of its own:
two images of one package never program the same flash.)

  $ rm -rf card && ruksim create card > /dev/null
  $ ruksim show card info.r_ddr_cfg_ver
  info.r_ddr_cfg_ver=7
  $ printf 'DDR-A' > da.bin; printf 'DDR-B' > db.bin; printf 'DDR-C' > dc.bin; printf 'DDR-V' > dv.bin
  $ rukpkg image d7.img --type ddr_config --ver 7 --ld-addr 0x200000 da.bin
  $ rukpkg image d7b.img --type ddr_config --ver 7b --ld-addr 0x200000 db.bin
  $ rukpkg image d07.img --type ddr_config --ver 07 --ld-addr 0x200000 dc.bin
  $ rukpkg image dv7.img --type ddr_config --ver v7 --ld-addr 0x200000 dv.bin
  $ printf 'RUKE\x03eeprom' > ee3.bin
  $ rukpkg image ssdcur.img --type eeprom --ver 3 ee3.bin
  $ for d in d7 d7b d07 dv7; do
  >   rukpkg package $d.pkg --ver "RUK-PKG DDR" --support 3.2,3.0 $d.img ssdcur.img ssdcur.img ssdcur.img ssdcur.img
  >   rukctl /dev/tvruk0 update pkg=$d.pkg < /dev/null; echo "[$?]"
  > done
  updating package: d7.pkg
  Device already has latest package. No changes made
  [0]
  updating package: d7b.pkg
  Device already has latest package. No changes made
  [0]
  updating package: d07.pkg
  Device already has latest package. No changes made
  [0]
  updating package: dv7.pkg
  Updating ddr config to v7
  [1]
  $ od -An -c -N 5 -j $((0x200000)) card/flash.bin
     D   D   R   -   V
  $ od -An -c -N 11 -j $((0x300000 + 328)) card/flash.bin
     R   U   K   -   P   K   G       D   D   R

A package of only current images changes nothing. The card's SSD firmware
version fills all 8 characters ("SF3.1.0 ", with a blank): an image version
of the same 8 characters is current, "SF3.1.0" without the blank is not.

  $ printf 'SF3.1.0\0ssd' > ssd.bin
  $ rukpkg image ssd8.img --type ssd_fw --ver "SF3.1.0 " ssd.bin
  $ rukpkg image ssd7.img --type ssd_fw --ver SF3.1.0 ssd.bin
  $ rukpkg package cur.pkg --ver "RUK-PKG CUR" --support 3.2,3.0 d7.img ssdcur.img ssdcur.img ssdcur.img ssd8.img
  $ cp card/flash.bin before.bin
  $ rukctl /dev/tvruk0 update pkg=cur.pkg < /dev/null
  updating package: cur.pkg
  Device already has latest package. No changes made
  $ cmp card/flash.bin before.bin
  $ rukpkg package ssd.pkg --ver "RUK-PKG SSD" --support 3.2,3.0 d7.img ssdcur.img ssdcur.img ssdcur.img ssd7.img
  $ rukctl /dev/tvruk0 update pkg=ssd.pkg < /dev/null
  updating package: ssd.pkg
  Updating ssd fw to SF3.1.0
  [1]

A package with one image that must not be interrupted asks first. y and yes
go on.

  $ rukpkg image dnoint.img --type ddr_config --ver v9 --ld-addr 0x200000 --interruptible 0 dv.bin
  $ rukpkg package ask.pkg --ver "RUK-PKG ASK" --support 3.2,3.0 ssdcur.img dnoint.img ssdcur.img ssdcur.img ssdcur.img
  $ echo y | rukctl /dev/tvruk0 update pkg=ask.pkg
  updating package: ask.pkg
  Warning: This package update is not interruptible.  Continue? (y/n): Updating ddr config to v9
  [1]
  $ echo yes | rukctl /dev/tvruk0 update pkg=ask.pkg
  updating package: ask.pkg
  Warning: This package update is not interruptible.  Continue? (y/n): Updating ddr config to v9
  [1]

n stops the update before anything is written; other first letters (also
upper case N and Y) repeat the question.

  $ cp card/flash.bin before.bin
  $ echo n | rukctl /dev/tvruk0 update pkg=ask.pkg
  updating package: ask.pkg
  Warning: This package update is not interruptible.  Continue? (y/n):  (no-eol)
  [255]
  $ printf 'x\nN\nY\nno\n' | rukctl /dev/tvruk0 update pkg=ask.pkg
  updating package: ask.pkg
  Warning: This package update is not interruptible.  Continue? (y/n): Warning: This package update is not interruptible.  Continue? (y/n): Warning: This package update is not interruptible.  Continue? (y/n): Warning: This package update is not interruptible.  Continue? (y/n):  (no-eol)
  [255]
  $ cmp card/flash.bin before.bin

The answer is read a word at a time: the words of one line answer the
question one after the other.

  $ printf 'x  N yes\n' | rukctl /dev/tvruk0 update pkg=ask.pkg
  updating package: ask.pkg
  Warning: This package update is not interruptible.  Continue? (y/n): Warning: This package update is not interruptible.  Continue? (y/n): Warning: This package update is not interruptible.  Continue? (y/n): Updating ddr config to v9
  [1]

At the end of input the prompt stops as for n.

  $ rukctl /dev/tvruk0 update pkg=ask.pkg < /dev/null
  updating package: ask.pkg
  Warning: This package update is not interruptible.  Continue? (y/n):  (no-eol)
  [255]
  $ printf 'maybe' | rukctl /dev/tvruk0 update pkg=ask.pkg
  updating package: ask.pkg
  Warning: This package update is not interruptible.  Continue? (y/n): Warning: This package update is not interruptible.  Continue? (y/n):  (no-eol)
  [255]
  $ cmp card/flash.bin before.bin

-f suppresses the question.

  $ rukctl /dev/tvruk0 update pkg=ask.pkg -f < /dev/null
  updating package: ask.pkg
  Updating ddr config to v9
  [1]

Board compatibility: a board 3.1 with support byte 2 = 0x05 (3.0 and 3.2) is
refused before anything is written; boards 3.0 and 3.2 are accepted.

  $ rukpkg package m.pkg --ver "RUK-PKG M" --matrix 00000500000000000000000000000000 ssdcur.img dv7.img ssdcur.img ssdcur.img ssdcur.img
  $ od -An -tx1 -j 142 -N 1 m.pkg
   05
  $ ruksim board card v2 board=3.1 > /dev/null
  $ rukctl /dev/tvruk0 boardid < /dev/null
  3.1
  $ cp card/flash.bin before.bin
  $ rukctl /dev/tvruk0 update pkg=m.pkg < /dev/null
  updating package: m.pkg
  Package not compatible with the device. Update Incomplete.
  [255]
  $ cmp card/flash.bin before.bin
  $ ruksim board card v2 board=3.0 > /dev/null
  $ rukctl /dev/tvruk0 update pkg=m.pkg < /dev/null
  updating package: m.pkg
  Updating ddr config to v7
  [1]
  $ ruksim board card v2 board=3.2 > /dev/null
  $ rukctl /dev/tvruk0 update pkg=m.pkg < /dev/null
  updating package: m.pkg
  Updating ddr config to v7
  [1]

A board that cannot be identified brings up a menu; answer 2 (board 2.0)
checks bit 0 of byte 1.

  $ ruksim board card erase v2 v1 serial > /dev/null
  $ rukctl /dev/tvruk0 boardid < /dev/null
  Serial number not programmed. Cannot determine board id!
  Unable to determine board ID
  [255]
  $ rukpkg package b20.pkg --ver "RUK-PKG B20" --matrix 00010000000000000000000000000000 ssdcur.img dv7.img ssdcur.img ssdcur.img ssdcur.img
  $ rukpkg package b21.pkg --ver "RUK-PKG B21" --matrix 00020000000000000000000000000000 ssdcur.img dv7.img ssdcur.img ssdcur.img ssdcur.img
  $ echo 2 | rukctl /dev/tvruk0 update pkg=b20.pkg
  updating package: b20.pkg
  Serial number not programmed. Cannot determine board id!
  
  Please select the RUK board from the above list: 
  1 - RUK1 Rev 3      - Non-DIMM, Half Height Board
  2 - RUK1 Rev 4      - Non-DIMM, Full Height Board
  3 - RUK1 Plus Rev X - DIMM based, Full Height Boards, all revisions
  Board: 
  Updating ddr config to v7
  [1]
  $ cp card/flash.bin before.bin
  $ echo 2 | rukctl /dev/tvruk0 update pkg=b21.pkg
  updating package: b21.pkg
  Serial number not programmed. Cannot determine board id!
  
  Please select the RUK board from the above list: 
  1 - RUK1 Rev 3      - Non-DIMM, Half Height Board
  2 - RUK1 Rev 4      - Non-DIMM, Full Height Board
  3 - RUK1 Plus Rev X - DIMM based, Full Height Boards, all revisions
  Board: 
  Package not compatible with the device. Update Incomplete.
  [255]
  $ echo 1 | rukctl /dev/tvruk0 update pkg=b20.pkg
  updating package: b20.pkg
  Serial number not programmed. Cannot determine board id!
  
  Please select the RUK board from the above list: 
  1 - RUK1 Rev 3      - Non-DIMM, Half Height Board
  2 - RUK1 Rev 4      - Non-DIMM, Full Height Board
  3 - RUK1 Plus Rev X - DIMM based, Full Height Boards, all revisions
  Board: 
  Package not compatible with the device. Update Incomplete.
  [255]
  $ echo 4 | rukctl /dev/tvruk0 update pkg=b20.pkg
  updating package: b20.pkg
  Serial number not programmed. Cannot determine board id!
  
  Please select the RUK board from the above list: 
  1 - RUK1 Rev 3      - Non-DIMM, Half Height Board
  2 - RUK1 Rev 4      - Non-DIMM, Full Height Board
  3 - RUK1 Plus Rev X - DIMM based, Full Height Boards, all revisions
  Board: 
  [255]
  $ rukctl /dev/tvruk0 update pkg=b20.pkg < /dev/null
  updating package: b20.pkg
  Serial number not programmed. Cannot determine board id!
  
  Please select the RUK board from the above list: 
  1 - RUK1 Rev 3      - Non-DIMM, Half Height Board
  2 - RUK1 Rev 4      - Non-DIMM, Full Height Board
  3 - RUK1 Plus Rev X - DIMM based, Full Height Boards, all revisions
  Board: 
  [255]
  $ cmp card/flash.bin before.bin

An image of type 7 in position 3: the whole package is checked before
anything is written, so the update stops with -1 and the card, package
version included, stays as it was.

  $ rm -rf card && ruksim create card > /dev/null
  $ printf 'BOOT-2' > boot.bin
  $ printf 'RUKE\x05eeprom' > ee.bin
  $ rukpkg image boot.img --type bootloader --ver "RUK-BOOT 2.0.0" --ld-addr 0 boot.bin
  $ rukpkg image ee5.img --type eeprom --ver 5 ee.bin
  $ rukpkg image t7.img --type 7 --ver "X 1" fw1.bin
  $ rukpkg package t7.pkg --ver "RUK-PKG T7" --support 3.2,3.0 boot.img dv7.img ee5.img t7.img ssdcur.img
  $ od -An -c -N 16 -j $((0x300000 + 328)) card/flash.bin
     R   U   K   -   P   K   G       2   .   4   .   1  \0  \0  \0
  $ cp card/flash.bin before.bin
  $ cp card/eeprom.bin eeprom-before.bin
  $ rukctl /dev/tvruk0 update pkg=t7.pkg < /dev/null
  updating package: t7.pkg
  Invalid image type 7
  Update failed, Cannot continue.
  [255]
  $ cmp card/flash.bin before.bin
  $ cmp card/eeprom.bin eeprom-before.bin
