rukdiag's device commands: single requests with the integer 0, error
injection, DDR voltage, forced ECC, register access, the supercap ADC
channels and voltage, driver texts, the supercap calibration and the raw
flash image.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null

Backup, SSD format, restore, firmware reset, SSD trim and clearing the backup
statistics send one request each with the integer 0 and report success.

  $ rukdiag /dev/tvruk0 b
  RUK Backup successful
  $ rukdiag /dev/tvruk0 f
  RUK SSD format successful
  $ rukdiag /dev/tvruk0 r
  RUK Restore successful
  $ rukdiag /dev/tvruk0 R
  Firmware Reset successful
  $ rukdiag /dev/tvruk0 T
  RUK SSD Trimmed
  $ rukdiag /dev/tvruk0 c
  Backup statistics record cleared
  $ ruksim log card
  BACKUP 0 = 0
  SSD_FORMAT 0 = 0
  RESTORE 0 = 0
  FW_RESET 0 = 0
  SSD_TRIM 0 = 0
  CLEAR_ERROR 0 = 0

A refused request prints the driver's result on standard output.

  $ ruksim fail card BACKUP EIO --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 backup
  Driver returned error: -1
  [255]
  $ ruksim fail card CLEAR_ERROR ETIME --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 c
  Driver returned error: -1
  [255]

E injects the errors 1 to 6; 0, 7 and a word that is not a number are
refused as typed, before any request.

  $ ruksim log card --clear
  $ rukdiag /dev/tvruk0 E 0
  Not a valid selection: 0 (valid values: 1 to 6)
  [255]
  $ rukdiag /dev/tvruk0 E 7
  Not a valid selection: 7 (valid values: 1 to 6)
  [255]
  $ rukdiag /dev/tvruk0 E five
  Not a valid selection: five (valid values: 1 to 6)
  [255]
  $ rukdiag /dev/tvruk0 E 5
  $ ruksim log card
  INJECT_ERROR 5 = 0

Without an error number E prints the usage text.

  $ rukdiag /dev/tvruk0 E | sed -n '1,1p'
  Usage: rukdiag <device file> i|b|f|e|s|d|p|v|g|c|q|z|w

D selects the DDR voltage 0 to 3; a word that is not a number is refused.

  $ ruksim log card --clear
  $ rukdiag /dev/tvruk0 D 4
  Not a valid voltage selector: 4 (valid values: 0 to 3)
  [255]
  $ rukdiag /dev/tvruk0 D 3
  $ rukdiag /dev/tvruk0 D high
  Not a valid voltage selector: high (valid values: 0 to 3)
  [255]
  $ ruksim log card
  DDR_VOL_SELECT 3 = 0
  $ ruksim fail card DDR_VOL_SELECT EINVAL --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 D 1
  Driver returned error: -1
  [255]

e on takes an ECC byte in hexadecimal and keeps its low 8 bits; on is read in
any letter case. Any other word switches forced ECC off.

  $ ruksim log card --clear
  $ rukdiag /dev/tvruk0 e on 1ff
  Enabling forced ECC with byte ff
  $ rukdiag /dev/tvruk0 e OFF
  Disabling forced ECC
  $ rukdiag /dev/tvruk0 e whatever
  Disabling forced ECC
  $ ruksim log card
  FORCED_ECC_ON 0xff = 0
  FORCED_ECC_OFF 0 = 0
  FORCED_ECC_OFF 0 = 0

Without the byte, or without any argument, e says what is missing and prints
the usage text.

  $ rukdiag /dev/tvruk0 e ON | sed -n '1,2p'
  missing ecc byte argument
  Usage: rukdiag <device file> i|b|f|e|s|d|p|v|g|c|q|z|w
  $ rukdiag /dev/tvruk0 e | sed -n '1,2p'
  arguments missing
  Usage: rukdiag <device file> i|b|f|e|s|d|p|v|g|c|q|z|w
  $ ruksim fail card FORCED_ECC_OFF EIO --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 e off
  Disabling forced ECC
  Driver returned error: -1
  [255]

i reads a register with one argument and writes it with two, both in
hexadecimal, and prints the register as the request left it.

  $ ruksim log card --clear
  $ rukdiag /dev/tvruk0 i 10010
  00010010: 00290003
  $ rukdiag /dev/tvruk0 i 1a0 DEADbeef
  000001A0: DEADBEEF
  $ rukdiag /dev/tvruk0 i 0x1a0
  000001A0: DEADBEEF
  $ ruksim log card
  REG_RW {rw=0, reg_addr=0x10010, reg_val=0x290003} = 0
  REG_RW {rw=1, reg_addr=0x1a0, reg_val=0xdeadbeef} = 0
  REG_RW {rw=0, reg_addr=0x1a0, reg_val=0xdeadbeef} = 0

The tool checks no range itself: every refusal is reported as a bad address,
even for a valid address refused for another reason. The exit status is the
request's result.

  $ rukdiag /dev/tvruk0 i 100000
  Invalid address: 100000. Addressable range: 0 to FFFFF
  [255]
  $ ruksim fail card REG_RW ETIME --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 i 1a0
  Invalid address: 1A0. Addressable range: 0 to FFFFF
  [255]

An address beyond 32 bits is refused before any request, rather than cut to
the register its low bits name.

  $ rukdiag /dev/tvruk0 i 1000001a0
  Invalid address: 1000001A0. Addressable range: 0 to FFFFF
  [255]

a reads the eight supercap ADC channels; the first failing channel ends the
command, after the channels already printed.

  $ rukdiag /dev/tvruk0 a
  ADC Channel [0]: 4900 mV
  ADC Channel [1]: 2450 mV
  ADC Channel [2]: 2450 mV
  ADC Channel [3]: 12010 mV
  ADC Channel [4]: 3302 mV
  ADC Channel [5]: 1801 mV
  ADC Channel [6]: 1199 mV
  ADC Channel [7]: 0 mV
  $ ruksim fail card READ_SCAP_REG EIO --after 3 --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 a
  ADC Channel [0]: 4900 mV
  ADC Channel [1]: 2450 mV
  ADC Channel [2]: 2450 mV
  Driver returned error: -1
  [255]

s shows the supercap voltage, v the firmware version and d the driver's DMA
pointer text.

  $ rukdiag /dev/tvruk0 s
  Supercap current voltage: 4900 mV, Expected Max: 5000 mV
  $ rukdiag /dev/tvruk0 v
  Firmware version: RUK-FW 2.4.1
  $ rukdiag /dev/tvruk0 d
  DMA queue: submitted 0, completed -1
  engine 0: idle
  engine 1: idle
  engine 2: idle
  $ ruksim fail card GET_FW_VER EIO --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 v
  Driver returned error: -1
  [255]

C starts the offline supercap measurement and points to I; a refusal is shown
before the same two lines and is the exit status.

  $ ruksim log card --clear
  $ rukdiag /dev/tvruk0 C
  Supercap calibration initiated. Estimated time: 7 to 30 mins
  run rukdiag /dev/tvrukX I: to check the calibration progress/completion
  $ rukdiag /dev/tvruk0 C
  Driver returned error: -1
  Supercap calibration initiated. Estimated time: 7 to 30 mins
  run rukdiag /dev/tvrukX I: to check the calibration progress/completion
  [255]
  $ ruksim log card
  SCAP_HCHK_START 0 = 0
  SCAP_HCHK_START 0 = -1 EBUSY

z prints the event log and clears the events it printed, so a second z finds
none.

  $ ruksim create card2 > /dev/null
  $ rukdiag() { ruksim run --card "$card_node=$PWD/card2" -- rukdiag "$@"; }
  $ rukdiag /dev/tvruk0 z
  [____-__-__ __:__:02]: FW Bootup                                - Cold Boot
  [____-__-__ __:__:35]: Device Write Ready                       - 0x0000110E
  $ rukdiag /dev/tvruk0 z
  No new event
  $ ruksim show card2 events.e_rd_ptr
  events.e_rd_ptr=2
  $ ruksim fail card2 GET_EVENT_LOG EIO --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 z 2> err.txt
  [255]
  $ cat err.txt
  Failed to get the event log
  $ . "$TESTDIR/setup.sh"

V builds the 512 KiB flash image from a boot loader and a firmware: the boot
loader at 0, the firmware at 0x10000 and again at 0x40000, every other byte
erased. Nothing is sent to the card.

  $ ruksim log card --clear
  $ printf 'BOOT%.0s' $(seq 1 300) > uboot.bin
  $ printf 'FW-%03d' $(seq 1 5000) > fw.bin
  $ rukdiag /dev/tvruk0 V uboot.bin fw.bin zv.img
  creating zv image with uboot.bin fw.bin, output zv.img
  $ wc -c < zv.img
  524288
  $ cmp -n 1200 uboot.bin zv.img
  $ cmp -n 30000 fw.bin zv.img 0 65536
  $ cmp -n 30000 fw.bin zv.img 0 262144
  $ tail -c +1201 zv.img | head -c 64335 | tr -d '\377' | wc -c
  0
  $ ruksim log card

With two files V prints only the usage text; with four it names the first
three and then prints the usage text.

  $ rukdiag /dev/tvruk0 V uboot.bin fw.bin | sed -n '1,1p'
  Usage: rukdiag <device file> i|b|f|e|s|d|p|v|g|c|q|z|w
  $ rukdiag /dev/tvruk0 V uboot.bin fw.bin zv.img extra | sed -n '1,2p'
  creating zv image with uboot.bin fw.bin, output zv.img
  Usage: rukdiag <device file> i|b|f|e|s|d|p|v|g|c|q|z|w

A missing input gets the image builder's own messages and status.

  $ rukdiag /dev/tvruk0 V missing.bin fw.bin out.img
  creating zv image with missing.bin fw.bin, output out.img
  can't open input file missing.bin, -1
  can't open input file: No such file or directory
  File map error! (no-eol)
  [255]
