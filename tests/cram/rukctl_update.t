Firmware and package updates on the emulated card. Images and packages are
made with rukpkg, the stand-in for the package builder.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null
  $ rec() { od -An -tx1 -v -j $(($1)) -N "$2" card/flash.bin; }
  $ . "$TESTDIR/new_package.sh"

A package update applies every image whose version the card does not have
yet, then records the package version; its result is the number of images
applied.

  $ rukctl /dev/tvruk0 update pkg=new.pkg
  updating package: new.pkg
  Updating bootloader to RUK-BOOT 1.7.0
  Updating ddr config to 8
  Updating eeprom to 4
  Updating firmware to RUK-FW 2.5.0, current running version: RUK-FW 2.4.1
  Firmware update successful!
  Updating ssd fw to SF3.2.0
  [5]

Run again before the reset that starts the new firmware (as when an
interrupted update is run again), the firmware already written and waiting
for the reset counts as current: it is not written into another slot, and
the record keeps the running firmware as entry 1, the one to fall back to.
The images the card reports only after a reset are applied again.

  $ fwver() { od -An -c -N 12 -j $(($1)) card/flash.bin; }
  $ rec 0x300004 4; rec 0x300084 4
   00 00 2a 00
   00 00 22 00
  $ rukctl /dev/tvruk0 update pkg=new.pkg
  updating package: new.pkg
  Updating ddr config to 8
  Updating eeprom to 4
  Updating ssd fw to SF3.2.0
  [3]
  $ rec 0x300004 4; rec 0x300084 4
   00 00 2a 00
   00 00 22 00
  $ fwver 0x300014; fwver 0x300094
     R   U   K   -   F   W       2   .   5   .   0
     R   U   K   -   F   W       2   .   4   .   1
  $ cmp <(rec 0x300000 392) <(rec 0x310000 392)
  $ rukctl /dev/tvruk0 reset
  Firmware Reset successful
  $ rukctl /dev/tvruk0 info | tr ',' '\n' | grep -E '"(firmware|ssdFirmware|eepromRevision|ddrConfigurationRevision)"'
  "firmware":"RUK-FW 2.5.0"
  "ssdFirmware":"SF3.2.0"
  "eepromRevision":"4"
  "ddrConfigurationRevision":"8"

Run again after the reset, nothing is left to do.

  $ rukctl /dev/tvruk0 update package=new.pkg
  updating package: new.pkg
  Device already has latest package. No changes made

A firmware image goes into the free slot and becomes entry 0 (the slot
addresses of entries 0 and 1 are shown); without device information it is
written again even at the running version. Both record copies stay equal.

  $ rukctl /dev/tvruk0 update fw=fw.img
  Firmware update successful!
  $ rec 0x300004 4; rec 0x300084 4
   00 00 26 00
   00 00 2a 00
  $ rukctl /dev/tvruk0 update firmware=fw.img
  Firmware update successful!
  $ rec 0x300004 4; rec 0x300084 4
   00 00 22 00
   00 00 26 00
  $ cmp <(rec 0x300000 392) <(rec 0x310000 392)

A package for other boards is refused before anything is written.

  $ rukpkg package other.pkg --ver "RUK-PKG 9" --support 3.1 boot.img ddr.img ee.img fw.img ssd.img
  $ cp card/flash.bin before.bin
  $ rukctl /dev/tvruk0 update pkg=other.pkg
  updating package: other.pkg
  Package not compatible with the device. Update Incomplete.
  [255]
  $ cmp card/flash.bin before.bin

A firmware that does not answer stops an update unless it is forced; forced,
the images that go through the firmware are skipped and the operator is asked
to reset and run it again.

  $ ruksim board card v2 board=3.2 > /dev/null
  $ rukpkg image fw2.img --type firmware --ver "RUK-FW 2.6.0" fw.bin
  $ rukpkg image ssd2.img --type ssd_fw --ver SF3.3.0 ssd.bin
  $ rukpkg package two.pkg --ver "RUK-PKG 2.6.0" --support 3.2 boot.img ddr.img ee.img ssd2.img fw2.img
  $ ruksim set card fw.silent=1
  $ rukctl /dev/tvruk0 update pkg=two.pkg
  updating package: two.pkg
  Failed to get dev info. Cannot update
  [255]
  $ rukctl /dev/tvruk0 update pkg=two.pkg -f
  updating package: two.pkg
  Updating ddr config to 8
  Skipping EEPROM update
  Skipping SSD FW update
  Firmware update successful!
  Firmware updated. Please reset firmware and update again to complete package update
  [2]
  $ rukctl /dev/tvruk0 hardreset
  Hard Reset successful
  $ rukctl /dev/tvruk0 update pkg=two.pkg
  updating package: two.pkg
  Updating ssd fw to SF3.3.0
  [1]

Forced again while the firmware is silent, with a package whose last image is
one that is skipped: no reset line.

  $ ruksim set card fw.silent=1
  $ rukctl /dev/tvruk0 update pkg=new.pkg -force
  updating package: new.pkg
  Updating ddr config to 8
  Skipping EEPROM update
  Firmware update successful!
  Skipping SSD FW update
  [2]
  $ ruksim set card fw.silent=0

An EEPROM image given on its own is always sent, even at the card's version.

  $ rukctl /dev/tvruk0 update ep=ee.img
  Updating eeprom to 4
  $ rukctl /dev/tvruk0 info | tr ',' '\n' | grep eepromRevision
  "eepromRevision":"4"

A refused EEPROM or SSD firmware request shows the driver's -1 and the
system's reason.

  $ ruksim fail card EEPROM_UPDATE EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 update ep=ee.img
  Updating eeprom to 4
  EEPROM Updated failed! err: -1
  ioctl: Input/output error
  [255]

A boot loader or DDR configuration image whose region would reach the
firmware slots, the record sectors or the VPD area is refused before anything
is written, alone or inside a package.

  $ cp card/flash.bin before.bin
  $ head -c 65537 /dev/zero > big.bin
  $ rukpkg image bad-boot.img --type bootloader --ver "RUK-BOOT 9" --ld-addr 0x210000 big.bin
  $ rukctl /dev/tvruk0 update bl=bad-boot.img
  Image at flash offset 0x210000 (65537 bytes) would overwrite firmware or VPD sectors
  [255]
  $ rukpkg image bad-ddr.img --type ddr_config --ver 9 --ld-addr 0x6C0000 ddr.bin
  $ rukpkg package bad.pkg --ver "RUK-PKG 9" --support 3.2 boot.img bad-ddr.img ee.img fw.img ssd.img
  $ rukctl /dev/tvruk0 update pkg=bad.pkg
  updating package: bad.pkg
  Image at flash offset 0x6C0000 (11 bytes) would overwrite firmware or VPD sectors
  [255]
  $ cmp card/flash.bin before.bin

Firmware records that cannot be read are never written back: the boot loader
update stops before it programs anything.

  $ rukpkg image boot2.img --type bootloader --ver "RUK-BOOT 1.8.0" --ld-addr 0 boot.bin
  $ ruksim fail card SET_FLASH_WINDOW EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 update bl=boot2.img
  remap error
  read fw rec 0 wrong
  Read Records Failed
  [255]
  $ cmp card/flash.bin before.bin

A board revision the support matrix cannot describe (0.0 from a record
programmed without one) is not compatible.

  $ ruksim board card v2 board=0.0 > /dev/null
  $ rukctl /dev/tvruk0 update pkg=new.pkg
  updating package: new.pkg
  Package not compatible with the device. Update Incomplete.
  [255]
