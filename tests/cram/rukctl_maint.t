rukctl's maintenance commands: the single-request controls, register access
and dump, and the raw NVSRAM dump.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null

Ping, reset and hard reset send one request each with the integer 0.

  $ rukctl /dev/tvruk0 ping
  Firmware responded with Hello!
  $ rukctl /dev/tvruk0 reset
  Firmware Reset successful
  $ rukctl /dev/tvruk0 R
  Firmware Reset successful
  $ rukctl /dev/tvruk0 hardreset
  Hard Reset successful
  $ ruksim log card
  PING 0 = 0
  FW_RESET 0 = 0
  FW_RESET 0 = 0
  HARD_RESET 0 = 0

Their failures show the request's result and the system's error text; a busy
card (ETIME) is not singled out for these three.

  $ ruksim fail card PING ETIME --times 1 > /dev/null
  $ rukctl /dev/tvruk0 ping
  Firmware ping failed
  ioctl: Timer expired
  [255]
  $ ruksim fail card FW_RESET EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 reset
  Resetting device failed: -1
  ioctl: Input/output error
  [255]
  $ ruksim fail card FW_RESET ETIME --times 1 > /dev/null
  $ rukctl /dev/tvruk0 reset
  Resetting device failed: -1
  ioctl: Timer expired
  [255]
  $ ruksim fail card HARD_RESET ENODEV --times 1 > /dev/null
  $ rukctl /dev/tvruk0 HR
  Hard resetting failed: -1
  ioctl: No such device
  [255]

Clearing the latched error and formatting the SSD report failures through the
common reporter: a busy card gets one line, any other error the system's text
and the command's own line.

  $ rukctl /dev/tvruk0 clear_error
  Backup/Restore error cleared
  $ rukctl /dev/tvruk0 fssd
  SSD DOM formatted
  $ ruksim fail card CLEAR_ERROR ETIME --times 1 > /dev/null
  $ rukctl /dev/tvruk0 C
  Device is busy. Please try later
  [255]
  $ ruksim fail card CLEAR_ERROR EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 C
  ioctl: Input/output error
  Failed to clear device error state
  [255]
  $ ruksim fail card SSD_FORMAT ETIME --times 1 > /dev/null
  $ rukctl /dev/tvruk0 format_ssd
  Device is busy. Please try later
  [255]
  $ ruksim fail card SSD_FORMAT EPERM --times 1 > /dev/null
  $ rukctl /dev/tvruk0 format_ssd
  ioctl: Operation not permitted
  Failed to format device SSD
  [255]

reg_rw reads a register given in hexadecimal, with or without 0x.

  $ rukctl /dev/tvruk0 reg_rw 1a0
  000001A0: 00000000
  $ rukctl /dev/tvruk0 i 0x10010
  00010010: 00290003

It writes with address=value or with a second argument, and prints the
register as the driver left it.

  $ rukctl /dev/tvruk0 reg_rw 0x1a0=ff
  000001A0: 000000FF
  $ rukctl /dev/tvruk0 reg_rw 1a0
  000001A0: 000000FF
  $ rukctl /dev/tvruk0 reg_rw 1a4 DEADbeef
  000001A4: DEADBEEF
  $ rukctl /dev/tvruk0 reg_rw 1a4
  000001A4: DEADBEEF
  $ rukctl /dev/tvruk0 reg_rw 1a0=
  000001A0: 000000FF
  $ ruksim log card | tail -6
  REG_RW {rw=0, reg_addr=0x10010, reg_val=0x290003} = 0
  REG_RW {rw=1, reg_addr=0x1a0, reg_val=0xff} = 0
  REG_RW {rw=0, reg_addr=0x1a0, reg_val=0xff} = 0
  REG_RW {rw=1, reg_addr=0x1a4, reg_val=0xdeadbeef} = 0
  REG_RW {rw=0, reg_addr=0x1a4, reg_val=0xdeadbeef} = 0
  REG_RW {rw=0, reg_addr=0x1a0, reg_val=0xff} = 0

Both forms at once are refused before any request.

  $ ruksim log card --clear
  $ rukctl /dev/tvruk0 reg_rw 1a0=ff 12
  Too many arguments!
  [255]
  $ ruksim log card

An address must be wholly a hexadecimal number: text without digits, or
with anything after the digits but =, is refused before any request.

  $ rukctl /dev/tvruk0 reg_rw zz
  Invalid address: zz. Addressable range: 0 to FFFFF
  [255]
  $ rukctl /dev/tvruk0 reg_rw 1a0xyz
  Invalid address: 1a0xyz. Addressable range: 0 to FFFFF
  [255]

The last register of the space is passed to the driver (which refuses an
unaligned one); anything beyond it is refused here, however long the number.

  $ rukctl /dev/tvruk0 reg_rw fffff
  ioctl: Invalid argument
  [255]
  $ rukctl /dev/tvruk0 reg_rw fffffc
  Invalid address: FFFFFC. Addressable range: 0 to FFFFF
  [255]
  $ rukctl /dev/tvruk0 reg_rw 100000
  Invalid address: 100000. Addressable range: 0 to FFFFF
  [255]
  $ rukctl /dev/tvruk0 reg_rw 1000001a0
  Invalid address: 1000001A0. Addressable range: 0 to FFFFF
  [255]
  $ ruksim fail card REG_RW ETIME --times 1 > /dev/null
  $ rukctl /dev/tvruk0 reg_rw 1a0
  ioctl: Timer expired
  [255]

regdump prints 743 registers in 24 blocks, each ended by an empty line, in the
table's order (the block at 0x00900 follows the one ending at 0xF1628).

  $ rukctl /dev/tvruk0 regdump > regs.txt
  $ wc -l < regs.txt
  767
  $ grep -c '^$' regs.txt
  24
  $ head -3 regs.txt
  10010: 00290003
  
  10100: 00010000
  $ grep -A 3 '^F1628' regs.txt
  F1628: 0F140228
  
  00900: 00000000
  00904: 00000001
  $ tail -2 regs.txt
  61998: 00000000
  
  $ sed -nE '/^([0-9A-F]{5}: [0-9A-F]{8})?$/!p' regs.txt

The dump reads the registers as they stand.

  $ rukctl /dev/tvruk0 reg_rw 20544=12345678 > /dev/null
  $ rukctl /dev/tvruk0 rdmp | grep '^20544'
  20544: 12345678

A register window that cannot be mapped ends the command.

  $ ruksim fail card MMAP_REGS ENOMEM --times 1 > /dev/null
  $ rukctl /dev/tvruk0 regdump
  mmap of device memory failed
  mmap: Cannot allocate memory
  [255]

nvsdump writes the NVSRAM window, exactly 131072 bytes, to standard output.

  $ rukctl /dev/tvruk0 nvsdump > nvs.bin
  $ wc -c < nvs.bin
  131072
  $ cmp nvs.bin card/nvsram.bin
  $ rukctl /dev/tvruk0 nvs | cmp - card/nvsram.bin

A failed write and a window that cannot be mapped are failures.

  $ rukctl /dev/tvruk0 nvsdump > /dev/full
  write: No space left on device
  [255]
  $ ruksim fail card MMAP_NVSRAM ENOMEM --times 1 > /dev/null
  $ rukctl /dev/tvruk0 nvsdump
  nvsram dump api failed!
  [255]
