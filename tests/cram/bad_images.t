Wrong images, packages and input files are refused whole, before anything is
written: each row below is refused with its message and status, and the
card's memories (flash, NVSRAM, EEPROM, registers and state) are byte for
byte what they were.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null
  $ mems="flash.bin nvsram.bin eeprom.bin regs.bin state.json"
  $ refused() {
  >   mkdir -p snap; for m in $mems; do cp "card/$m" snap/; done
  >   timeout 20 ruksim run --card "$card_node=$PWD/card" -- "$@" < /dev/null 2>&1
  >   echo "[$?]"
  >   for m in $mems; do cmp -s "card/$m" "snap/$m" || echo "card changed: $m"; done
  > }
  $ printf 'BOOT-9' > boot.bin
  $ printf '\x09DDR-CONFIG' > ddr.bin
  $ printf 'RUKE\x09eeprom' > ee.bin
  $ printf 'FW-NINE' > fw.bin
  $ printf 'SF9.9.9\0ssd' > ssd.bin
  $ head -c 300 /dev/zero > ee300.bin
  $ head -c 70000 /dev/zero | tr '\0' 'B' > big.bin
  $ rukpkg image boot.img --type bootloader --ver "RUK-BOOT 9" --ld-addr 0 boot.bin
  $ rukpkg image ddr.img --type ddr_config --ver 9 --ld-addr 0x200000 ddr.bin
  $ rukpkg image ee.img --type eeprom --ver 9 ee.bin
  $ rukpkg image fw.img --type firmware --ver "RUK-FW 9.9.9" fw.bin
  $ rukpkg image fw-b.img --type firmware --ver "RUK-FW 9.9.8" fw.bin
  $ rukpkg image ssd.img --type ssd_fw --ver SF9.9.9 ssd.bin
  $ rukpkg image fw-at0.img --type firmware --ver "RUK-FW 9" --ld-addr 0 fw.bin
  $ rukpkg image boot-end.img --type bootloader --ver "RUK-BOOT 9" --ld-addr 0x7F0000 big.bin
  $ rukpkg image boot-mid.img --type bootloader --ver "RUK-BOOT 9" --ld-addr 0x100800 boot.bin
  $ rukpkg image ddr-vpd.img --type ddr_config --ver 9 --ld-addr 0x6C0000 ddr.bin
  $ rukpkg image ee300.img --type eeprom --ver 9 ee300.bin
  $ rukpkg image t9.img --type 9 --ver "X 9" fw.bin
  $ rukpkg image boot-big.img --type bootloader --ver "RUK-BOOT 9" --ld-addr 0 big.bin
  $ rukpkg image ddr-at0.img --type ddr_config --ver 9 --ld-addr 0 ddr.bin
  $ rukpkg image ddr-at64k.img --type ddr_config --ver 9 --ld-addr 0x10000 ddr.bin
  $ rukpkg image ddr-b.img --type ddr_config --ver 10 --ld-addr 0x200000 ddr.bin

A single-image update takes only an image of its own component.

  $ refused rukctl "$card_node" update fw=ee.img
  Not a firmware image (image type: eeprom)
  Firmware update failed!
  [255]
  $ refused rukctl "$card_node" update cfg=fw-at0.img
  Not a ddr_config image (image type: firmware)
  [255]
  $ refused rukctl "$card_node" update bl=ddr.img
  Not a bootloader image (image type: ddr_config)
  [255]
  $ refused rukctl "$card_node" update ep=ssd.img
  Not a eeprom image (image type: ssd_fw)
  [255]
  $ refused rukctl "$card_node" update ssdfw=ee.img
  Not a ssd_fw image (image type: eeprom)
  [255]

A flash component lies where the flash map gives nothing else, from the
start of a sector, inside the 8 MiB flash; an EEPROM image fits the EEPROM.

  $ refused rukctl "$card_node" update bl=boot-end.img
  Image at flash offset 0x7F0000 (70000 bytes) reaches past the end of the flash (0x800000 bytes)
  [255]
  $ refused rukctl "$card_node" update bl=boot-mid.img
  Image load address 0x100800 is not the start of a flash sector
  [255]
  $ refused rukctl "$card_node" update cfg=ddr-vpd.img
  Image at flash offset 0x6C0000 (11 bytes) would overwrite firmware or VPD sectors
  [255]
  $ refused rukctl "$card_node" update ep=ee300.img
  EEPROM image of 300 bytes does not fit the EEPROM (256 bytes)
  [255]

A package is checked whole: a bad image in the last place is found before
the first one is written.

  $ while read -r name images; do
  >   rukpkg package "$name.pkg" --ver "RUK-PKG 9" --support 3.2 $images
  > done <<'EOF'
  > type9 boot.img ddr.img ee.img fw.img t9.img
  > region boot.img ee.img fw.img ssd.img ddr-vpd.img
  > end boot.img ddr.img ee.img fw.img boot-end.img
  > ee300 boot.img ddr.img fw.img ssd.img ee300.img
  > twofw boot.img ddr.img fw.img ssd.img fw-b.img
  > EOF
  $ refused rukctl "$card_node" update pkg=type9.pkg
  updating package: type9.pkg
  Invalid image type 9
  Update failed, Cannot continue.
  [255]
  $ refused rukctl "$card_node" update pkg=region.pkg
  updating package: region.pkg
  Image at flash offset 0x6C0000 (11 bytes) would overwrite firmware or VPD sectors
  [255]
  $ refused rukctl "$card_node" update pkg=end.pkg
  updating package: end.pkg
  Image at flash offset 0x7F0000 (70000 bytes) reaches past the end of the flash (0x800000 bytes)
  [255]
  $ refused rukctl "$card_node" update pkg=ee300.pkg
  updating package: ee300.pkg
  EEPROM image of 300 bytes does not fit the EEPROM (256 bytes)
  [255]
  $ refused rukctl "$card_node" update pkg=twofw.pkg
  updating package: twofw.pkg
  Package holds 2 firmware images; a card takes one at a time
  [255]

The flash images of one package (boot loader and DDR configuration) take
regions of their own: two that would program the same flash are refused,
whatever their types and versions, and wherever they stand in the list.
A region is the image's payload from its load address, in whole sectors.

  $ while read -r name images; do
  >   rukpkg package "$name.pkg" --ver "RUK-PKG 9" --support 3.2 $images
  > done <<'EOF'
  > bootddr boot.img ddr-at0.img ee.img fw.img ssd.img
  > sector boot-big.img ddr.img ee.img fw.img ddr-at64k.img
  > twoddr ee.img ddr.img fw.img ssd.img ddr-b.img
  > sameddr ddr.img ee.img fw.img ssd.img ddr.img
  > twoboot boot.img ee.img boot-big.img fw.img ssd.img
  > EOF
  $ for p in bootddr sector twoddr sameddr twoboot; do refused rukctl "$card_node" update pkg=$p.pkg; done
  updating package: bootddr.pkg
  Package images 0 and 1 overlap in flash at offset 0x0
  [255]
  updating package: sector.pkg
  Package images 0 and 4 overlap in flash at offset 0x10000
  [255]
  updating package: twoddr.pkg
  Package images 1 and 4 overlap in flash at offset 0x200000
  [255]
  updating package: sameddr.pkg
  Package images 0 and 4 overlap in flash at offset 0x200000
  [255]
  updating package: twoboot.pkg
  Package images 0 and 2 overlap in flash at offset 0x0
  [255]

A package whose list names one image twice (the last entry made to point at
the third image) is refused too.

  $ rukpkg package twice.pkg --ver "RUK-PKG 9" --support 3.2 boot.img ddr.img ee.img fw.img ssd.img
  $ dd if=twice.pkg of=twice.pkg bs=1 skip=272 seek=288 count=8 conv=notrunc status=none
  $ refused rukctl "$card_node" update pkg=twice.pkg
  updating package: twice.pkg
  Package images 2 and 4 overlap
  [255]

Input files must be regular files: a FIFO, a directory or a device is
refused at once (a FIFO used to make the update wait for ever).

  $ mkfifo fifo
  $ mkdir dir
  $ refused rukctl "$card_node" update pkg=fifo
  updating package: fifo
  fifo is not a regular file
  [255]
  $ refused rukctl "$card_node" update fw=dir
  dir is not a regular file
  [255]
  $ refused rukctl "$card_node" update bl=/dev/zero
  /dev/zero is not a regular file
  [255]
  $ refused rukctl "$card_node" update_eeprom fifo
  fifo is not a regular file
  [255]
  $ refused rukctl "$card_node" update_ssd fifo
  fifo is not a regular file
  [255]
  $ refused rukdiag "$card_node" u fifo
  fifo is not a regular file
  [255]
