Board identification and the VPD commands: boardid, vpd, convert_vpd and
prog_vpd. A new emulated card carries a version-2 record for board 3.2, the
matching version-1 record and its serial number.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null

boardid prints the revision the version-2 record states.

  $ rukctl /dev/tvruk0 boardid
  3.2
  $ ruksim board card v2 board=3.1 > /dev/null
  $ rukctl /dev/tvruk0 bid
  3.1

vpd prints the version-2 record; with "old" (exactly) the version-1 record
comes first, then a dashed line. Any other word is refused and nothing is
printed.

  $ rukctl /dev/tvruk0 vpd
  VPD Version\t\t: 2.0 (esc)
  VPD Size\t\t: 1024 bytes (esc)
  Board Rev\t\t: 3.1 (esc)
  WWN\t\t\t: 50 01 d2 a0 00 00 01 23  (esc)
  Subsytem ID\t\t: 0x8180 (esc)
  Subsytem Vendor ID\t: 0x1D2A (esc)
  Product ID\t\t: Tolvane Rukstore - PCIe NVRAM (esc)
  Part Number\t\t: KQ3TE51730FH-PM2v03 (esc)
  Engg Change\t\t: 03 (esc)
  Serial Number\t\t: RK2411000123 (esc)
  Manufacturer's Name\t: TOLVANE SEMICONDUCTORS INC (esc)
  Batch\t\t\t: 24110012 (esc)
  Checksum\t\t: Good (esc)
  $ rukctl /dev/tvruk0 vpd old
  VPD Version\t\t: 1 (esc)
  VPD Size\t\t: 148 bytes (esc)
  WWN\t\t\t: 50 01 D2 A0 00 00 01 23  (esc)
  Subsytem ID\t\t: 0x8180 (esc)
  Subsytem Vendor ID\t: 0x1D2A (esc)
  Product ID Tag\t\t: 0x82 (esc)
  Product ID Length\t: 48 (esc)
  Product ID\t\t: Tolvane Rukstore - PCIe NVRAM (esc)
  VPD-R Tag\t\t: 0x90 (esc)
  VPD-RO Length \t\t: 81 (esc)
  Key\t\t\t: PN (esc)
  Key Length\t\t: 19 (esc)
  Value\t\t\t: KQ3TE51730FH-PM2v03 (esc)
  Key\t\t\t: EC (esc)
  Key Length\t\t: 2 (esc)
  Value\t\t\t: 03 (esc)
  Key\t\t\t: SN (esc)
  Key Length\t\t: 18 (esc)
  Value\t\t\t: RK2411000123 (esc)
  Key\t\t\t: MN (esc)
  Key Length\t\t: 26 (esc)
  Value\t\t\t: TOLVANE SEMICONDUCTORS INC (esc)
  Key\t\t\t: RV (esc)
  Key Length\t\t: 1 (esc)
  Stored Checksum\t\t: 0x59 (esc)
  Calculated Checksum\t: 0x59 (esc)
  VPD End Tag\t\t: 0x78 (esc)
  ---------------------------------------------------
  VPD Version\t\t: 2.0 (esc)
  VPD Size\t\t: 1024 bytes (esc)
  Board Rev\t\t: 3.1 (esc)
  WWN\t\t\t: 50 01 d2 a0 00 00 01 23  (esc)
  Subsytem ID\t\t: 0x8180 (esc)
  Subsytem Vendor ID\t: 0x1D2A (esc)
  Product ID\t\t: Tolvane Rukstore - PCIe NVRAM (esc)
  Part Number\t\t: KQ3TE51730FH-PM2v03 (esc)
  Engg Change\t\t: 03 (esc)
  Serial Number\t\t: RK2411000123 (esc)
  Manufacturer's Name\t: TOLVANE SEMICONDUCTORS INC (esc)
  Batch\t\t\t: 24110012 (esc)
  Checksum\t\t: Good (esc)
  $ rukctl /dev/tvruk0 vpd OLD
  Unknown option 'OLD'
  [255]

A damaged record (right magic, wrong checksum) is printed with the failed
checksum line and the stored and calculated values; an erased one is not
programmed.

  $ ruksim board card v2 checksum=0x5 > /dev/null
  $ rukctl /dev/tvruk0 vpd | tail -1
  Checksum\t\t: Failed (0x5|0x81) (esc)
  $ ruksim board card erase v2 > /dev/null
  $ rukctl /dev/tvruk0 vpd
  VPD not programmed
  $ rukctl /dev/tvruk0 vpd old 2>&1 | tail -3
  VPD End Tag\t\t: 0x78 (esc)
  ---------------------------------------------------
  VPD not programmed

Without a version-2 record the revision comes from the version-1 part number,
and without a known part number from the serial-number prefix: "ruk1pr2"
before "ruk1p", capitals matching nothing.

  $ rukctl /dev/tvruk0 boardid
  3.2
  $ ruksim board card v1 pn=KQ3TE51740LH-PM2v04 > /dev/null
  $ rukctl /dev/tvruk0 boardid
  2.0
  $ ruksim board card v1 pn=KQ3TE51730LH-PM2v01 > /dev/null
  $ rukctl /dev/tvruk0 boardid
  1.2
  $ ruksim board card v1 pn=KQ3TE51730FH-PM2v02 > /dev/null
  $ ruksim board card serial ruk1pr2000000042 > /dev/null
  $ rukctl /dev/tvruk0 boardid
  3.1
  $ ruksim board card serial ruk1p00000000042 > /dev/null
  $ rukctl /dev/tvruk0 boardid
  3.0
  $ ruksim board card serial QLM20101018000123 > /dev/null
  $ rukctl /dev/tvruk0 boardid
  2.0
  $ ruksim board card serial RUK1PR2000000042 > /dev/null
  $ rukctl /dev/tvruk0 boardid
  Unable to determine board ID
  [255]

An erased serial-number area is reported as not programmed; one filled with
zero bytes reads as blanks and fails without a message.

  $ ruksim board card erase serial > /dev/null
  $ rukctl /dev/tvruk0 boardid
  Serial number not programmed. Cannot determine board id!
  Unable to determine board ID
  [255]
  $ ruksim board card zero serial > /dev/null
  $ rukctl /dev/tvruk0 boardid
  Unable to determine board ID
  [255]

A valid version-2 record programmed without a board version reads 0.0.

  $ ruksim board card v2 board=0.0 > /dev/null
  $ rukctl /dev/tvruk0 boardid
  0.0

prog_vpd programs a new version-2 record from five field=value words (keys in
any case), prints it and writes exactly the 1024 bytes at 0x6C0000, the rest
of that sector erased. The part number sets the engineering change too, and
the WWN is stored most significant byte first.

  $ vpd_bytes() { od -An -tx1 -v -j $((0x6C0000 + $1)) -N "$2" card/flash.bin; }
  $ rukctl /dev/tvruk0 prog_vpd boardv=3.2 bn=20101018 sn=Z wwn=0x1122 pn=KQ3TE51730FH-PM2v03
  VPD Version\t\t: 2.0 (esc)
  VPD Size\t\t: 1024 bytes (esc)
  Board Rev\t\t: 3.2 (esc)
  WWN\t\t\t: 00 00 00 00 00 00 11 22  (esc)
  Subsytem ID\t\t: 0x8180 (esc)
  Subsytem Vendor ID\t: 0x1D2A (esc)
  Product ID\t\t: Tolvane Rukstore - PCIe NVRAM (esc)
  Part Number\t\t: KQ3TE51730FH-PM2v03 (esc)
  Engg Change\t\t: 03 (esc)
  Serial Number\t\t: Z (esc)
  Manufacturer's Name\t: TOLVANE SEMICONDUCTORS INC (esc)
  Batch\t\t\t: 20101018 (esc)
  Checksum\t\t: Good (esc)
  $ rukctl /dev/tvruk0 boardid
  3.2
  $ vpd_bytes 736 8
   00 00 00 00 00 00 11 22
  $ vpd_bytes 608 3
   30 33 00
  $ od -An -tx1 -v -j $((0x6C0000 + 1024)) -N $((65536 - 1024)) card/flash.bin | sort -u
   ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff

Each field must come exactly once: a key given twice (which leaves another
missing) is refused.

  $ rukctl /dev/tvruk0 pvpd PN=KQ3TE51730FH-PM2v01 SN=A SN=B BN=1 PN=KQ3TE51730FH-PM2v02
  Field given twice: SN=B
  [255]

Bad arguments are refused before anything is written.

  $ cp card/flash.bin before.bin
  $ rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=1 SN=1 WWN=1 PN=short
  Part number (short) is not of expected length(19)
  [255]
  $ rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=1 SN=1 WWN=1 PN
  Invalid argument: PN
  [255]
  $ rukctl /dev/tvruk0 prog_vpd BOARDV=3 BN=1 SN=1 WWN=1 PN=KQ3TE51730FH-PM2v03
  Board version (3) is not of the form <major.minor>
  [255]
  $ rukctl /dev/tvruk0 prog_vpd BOARDV=3.2 BN=1 SN=1 WWN=1
  Too few arguments for prog_vpd
  
  \tprog_vpd|pvpd  (esc)
  \t\tBOARDV=<major.minor> (esc)
  \t\tBN=<8 bytes batch number> (esc)
  \t\tSN=<serial number> (esc)
  \t\tWWN=<wwn> <part number> (esc)
  \t\tPN=<part number> (esc)
  
  \t- Program ruk vpd (esc)
  [1]
  $ cmp card/flash.bin before.bin

convert_vpd leaves a valid version-2 record alone.

  $ rukctl /dev/tvruk0 convert_vpd
  $ cmp card/flash.bin before.bin

Without one it derives a record from a valid version-1 record, or from the
board's defaults when that is not valid; the batch number comes from a serial
that holds "QLM".

  $ ruksim board card erase v2 > /dev/null
  $ ruksim board card serial QLM20101018000123 > /dev/null
  $ rukctl /dev/tvruk0 convert_vpd
  SN: QLM20101018000123
  vpd is valid
  VPD Version\t\t: 2.0 (esc)
  VPD Size\t\t: 1024 bytes (esc)
  Board Rev\t\t: 2.0 (esc)
  WWN\t\t\t: 50 01 d2 a0 00 00 01 23  (esc)
  Subsytem ID\t\t: 0x8180 (esc)
  Subsytem Vendor ID\t: 0x1D2A (esc)
  Product ID\t\t: Tolvane Rukstore - PCIe NVRAM (esc)
  Part Number\t\t: KQ3TE51730FH-PM2v02 (esc)
  Engg Change\t\t: 03 (esc)
  Serial Number\t\t: RK2411000123 (esc)
  Manufacturer's Name\t: TOLVANE SEMICONDUCTORS INC (esc)
  Batch\t\t\t: 20101018 (esc)
  Checksum\t\t: Good (esc)
  $ ruksim board card erase v2 > /dev/null
  $ ruksim board card v1 version=2 pn=KQ3TE51740LH-PM2v04 > /dev/null
  $ rukctl /dev/tvruk0 cvpd | grep -E 'SN|valid|Board|Part|Engg|Serial|Batch'
  SN: QLM20101018000123
  vpd not valid
  Board Rev\t\t: 2.0 (esc)
  Part Number\t\t: KQ3TE51740LH-PM2v04 (esc)
  Engg Change\t\t: 04 (esc)
  Serial Number\t\t: QLM20101018000123 (esc)
  Batch\t\t\t: 20101018 (esc)

When the board cannot be identified the operator picks it from a list; no
choice (0, or the end of input) writes nothing.

  $ ruksim board card erase v2 > /dev/null
  $ ruksim board card v1 version=2 pn=KQ3TE51730FH-PM2v02 > /dev/null
  $ ruksim board card serial XYZ000 > /dev/null
  $ echo 4 | rukctl /dev/tvruk0 convert_vpd | grep -E 'Board|Part|Engg|Serial|Batch|Please|not valid'
  Please select the RUK board from the above list: 
  1 - RUK1 Rev 3      - Non-DIMM, Half Height Board
  2 - RUK1 Rev 4      - Non-DIMM, Full Height Board
  3 - RUK1 Plus Rev 1 - DIMM based, Full Height Board
  4 - RUK1 Plus Rev 2 - DIMM based, Full Height Board
  5 - RUK1 Plus Rev 3 - DIMM based, Full Height Board
  Board: 
  vpd not valid
  Board Rev\t\t: 3.1 (esc)
  Part Number\t\t: KQ3TE51730FH-PM2v02 (esc)
  Engg Change\t\t: 02 (esc)
  Serial Number\t\t: XYZ000            (esc)
  Batch\t\t\t:  (esc)
  $ ruksim board card erase v2 > /dev/null
  $ rukctl /dev/tvruk0 convert_vpd < /dev/null > out.txt
  [255]
  $ tail -2 out.txt
  Board: 
  Board type not supported for VPD update
  $ rukctl /dev/tvruk0 vpd
  VPD not programmed

A serial-number area that cannot be read ends the conversion with nothing
written: no made-up serial number is programmed.

  $ echo 5 > five
  $ ruksim fail card SET_FLASH_WINDOW EIO --after 4 --times 1 > /dev/null
  $ rukctl /dev/tvruk0 convert_vpd < five
  remap error
  Unable to read serial number.
  [255]
  $ rukctl /dev/tvruk0 vpd
  VPD not programmed
