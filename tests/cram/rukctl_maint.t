rukctl's maintenance commands: the single-request controls, register access
and dump, and the raw NVSRAM dump.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null

Ping, reset and hard reset send one request each with the integer 0.

  $ rukctl /dev/tvruk0 ping
  $ rukctl /dev/tvruk0 reset
  $ rukctl /dev/tvruk0 R
  $ rukctl /dev/tvruk0 hardreset
  $ ruksim log card

Their failures show the request's result and the system's error text; a busy
card (ETIME) is not singled out for these three.

  $ ruksim fail card PING ETIME --times 1 > /dev/null
  $ rukctl /dev/tvruk0 ping
  $ ruksim fail card FW_RESET EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 reset
  $ ruksim fail card HARD_RESET ENODEV --times 1 > /dev/null
  $ rukctl /dev/tvruk0 HR

Clearing the latched error and formatting the SSD report failures through the
common reporter: a busy card gets one line, any other error the system's text
and the command's own line.

  $ rukctl /dev/tvruk0 clear_error
  $ rukctl /dev/tvruk0 fssd
  $ ruksim fail card CLEAR_ERROR ETIME --times 1 > /dev/null
  $ rukctl /dev/tvruk0 C
  $ ruksim fail card CLEAR_ERROR EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 C
  $ ruksim fail card SSD_FORMAT ETIME --times 1 > /dev/null
  $ rukctl /dev/tvruk0 format_ssd
  $ ruksim fail card SSD_FORMAT EPERM --times 1 > /dev/null
  $ rukctl /dev/tvruk0 format_ssd

reg_rw reads a register given in hexadecimal, with or without 0x.

  $ rukctl /dev/tvruk0 reg_rw 1a0
  $ rukctl /dev/tvruk0 i 0x10010

It writes with address=value or with a second argument, and prints the
register as the driver left it.

  $ rukctl /dev/tvruk0 reg_rw 0x1a0=ff
  $ rukctl /dev/tvruk0 reg_rw 1a0
  $ rukctl /dev/tvruk0 reg_rw 1a4 DEADbeef
  $ rukctl /dev/tvruk0 reg_rw 1a4
  $ rukctl /dev/tvruk0 reg_rw 1a0=
  $ ruksim log card | tail -6

Both forms at once are refused before any request.

  $ rukctl /dev/tvruk0 reg_rw 1a0=ff 12
  $ ruksim log card | tail -1

Text without leading hexadecimal digits reads as address 0; text after the
address other than = is ignored.

  $ rukctl /dev/tvruk0 reg_rw zz
  $ rukctl /dev/tvruk0 reg_rw 1a0xyz

The last register of the space is passed to the driver (which refuses an
unaligned one); anything beyond it is refused here, however long the number.

  $ rukctl /dev/tvruk0 reg_rw fffff
  $ rukctl /dev/tvruk0 reg_rw fffffc
  $ rukctl /dev/tvruk0 reg_rw 100000
  $ rukctl /dev/tvruk0 reg_rw 1000001a0
  $ ruksim fail card REG_RW ETIME --times 1 > /dev/null
  $ rukctl /dev/tvruk0 reg_rw 1a0

regdump prints 743 registers in 24 blocks, each ended by an empty line, in the
table's order (the block at 0x00900 follows the one ending at 0xF1628).

  $ rukctl /dev/tvruk0 regdump > regs.txt
  $ wc -l < regs.txt
  $ grep -c '^$' regs.txt
  $ head -3 regs.txt
  $ grep -A 3 '^F1628' regs.txt
  $ tail -2 regs.txt
  $ grep -v '^$' regs.txt | grep -cvE '^[0-9A-F]{5}: [0-9A-F]{8}$'

The dump reads the registers as they stand.

  $ rukctl /dev/tvruk0 reg_rw 20544=12345678 > /dev/null
  $ rukctl /dev/tvruk0 rdmp | grep '^20544'

A register window that cannot be mapped ends the command.

  $ ruksim fail card MMAP_REGS ENOMEM --times 1 > /dev/null
  $ rukctl /dev/tvruk0 regdump

nvsdump writes the NVSRAM window, exactly 131072 bytes, to standard output.

  $ rukctl /dev/tvruk0 nvsdump > nvs.bin
  $ wc -c < nvs.bin
  $ cmp nvs.bin card/nvsram.bin
  $ rukctl /dev/tvruk0 nvs | cmp - card/nvsram.bin

A failed write and a window that cannot be mapped are failures.

  $ rukctl /dev/tvruk0 nvsdump > /dev/full
  $ ruksim fail card MMAP_NVSRAM ENOMEM --times 1 > /dev/null
  $ rukctl /dev/tvruk0 nvsdump
