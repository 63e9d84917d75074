The emulated card's own command line: making a card, reading and changing
its fields, running a program against it, fault rules and the request log.
ruksim_probe issues single requests the way the tools do.

  $ . "$TESTDIR/setup.sh"

Without arguments ruksim prints its usage, one command to a pair of lines.

  $ ruksim | head -n 5
  usage: ruksim COMMAND ...
  
    ruksim create DIR [--blank | --serial TEXT]
        make a card folder: a healthy, ready card (serial number TEXT: 1 to 18 printable
        ASCII characters), or zeroed records and erased memories

help also says what the card answers to each request.

  $ ruksim help | grep -E '^  (PING|GET_INFO|MMAP_FLASH) '
    PING               answers 0
    GET_INFO           the info record (272 bytes) at the start of the buffer
    MMAP_FLASH         mmap offset 0x100000 length 0x10000: the flash window: the selected 64 KiB of flash.bin as the card's one window shows them (flash_bus.bin), read only

A card is a folder of files; the DRAM is a sparse file of the card's size.

  $ ruksim create card
  $ ls card
  eeprom.bin
  flash.bin
  flash_bus.bin
  lock
  memory.bin
  nvsram.bin
  regs.bin
  requests.log
  state.json
  $ stat -c %s card/memory.bin card/flash.bin
  8589934592
  8388608

A folder that holds something already is refused.

  $ ruksim create card
  ruksim: card exists and is not empty
  [2]

show prints fields by name: whole records, single fields, array elements.

  $ ruksim show card info.r_sn info.r_fw_ver info.r_flags info.r_dram_size status
  info.r_sn=RK2411000123
  info.r_fw_ver=RUK-FW 2.4.1
  info.r_flags=4366
  info.r_dram_size=8388608
  status.r_post_res=1
  status.r_ssd_stat=2
  status.r_scap_stat=2
  status.r_scap_charge=100
  status.write_ready=1
  $ ruksim show card drv events validity backup.b_start_time[3]
  drv.r_drv_major=1
  drv.r_drv_minor=2
  drv.r_drv_bugfix=3
  events.e_nvsram_offset=4096
  events.e_rd_ptr=0
  events.e_wr_ptr=2
  events.e_max_events=1024
  validity.data_valid=1
  validity.backup_err=0
  validity.restore_err=0
  backup.b_start_time[3]=9

Lists show their count and their elements.

  $ ruksim show card thermal errblks
  thermal.count=3
  thermal[0].rt_time=3600
  thermal[0].rt_avg_temp=40
  thermal[0].rt_max_temp=44
  thermal[0].rt_min_temp=36
  thermal[0].rt_max_ts=14
  thermal[0].rt_min_ts=4
  thermal[1].rt_time=7200
  thermal[1].rt_avg_temp=41
  thermal[1].rt_max_temp=45
  thermal[1].rt_min_temp=37
  thermal[1].rt_max_ts=14
  thermal[1].rt_min_ts=4
  thermal[2].rt_time=10800
  thermal[2].rt_avg_temp=42
  thermal[2].rt_max_temp=46
  thermal[2].rt_min_temp=38
  thermal[2].rt_max_ts=14
  thermal[2].rt_min_ts=4
  errblks.count=0

set takes decimal or 0x-hex numbers and text with \xHH escapes; naming the
element after the last appends it.

  $ ruksim set card 'info.r_sn=ABC\xff\xff' info.r_flags=0x401 'errblks[0].e_qword_off=0x40' 'errblks[0].e_blk_size=8' 'errblks[0].e_err_op=2'
  $ ruksim show card info.r_sn info.r_flags errblks
  info.r_sn=ABC\xff\xff
  info.r_flags=1025
  errblks.count=1
  errblks[0].e_qword_off=64
  errblks[0].e_blk_size=8
  errblks[0].e_err_op=2

Bad input is one line on standard error and status 2, and the card stays
exactly as it was, even when earlier assignments were good.

  $ cp card/state.json before.json
  $ ruksim set card info.r_flags=7 info.r_eeprom_ver=256
  ruksim: set: info.r_eeprom_ver: '256' is not a number from 0 to 255
  [2]
  $ ruksim set card info.r_flags=7 info.nosuch=1
  ruksim: set: no field 'info.nosuch'
  [2]
  $ ruksim set card info.r_ssd_fw_ver=123456789
  ruksim: set: info.r_ssd_fw_ver: text '123456789' is longer than 8 bytes
  [2]
  $ ruksim set card 'errblks[5].e_err_op=1'
  ruksim: set: no element 'errblks[5].e_err_op' (errblks.count is 1)
  [2]
  $ ruksim set card backup.b_start_time=1
  ruksim: set: 'backup.b_start_time' needs an index from 0 to 3
  [2]
  $ ruksim set card info.r_flags
  ruksim: set: 'info.r_flags' is not NAME=VALUE
  [2]
  $ ruksim show card info.nosuch
  ruksim: show: no field 'info.nosuch'
  [2]
  $ ruksim show nowhere
  ruksim: nowhere is not a card folder (no state.json)
  [2]
  $ cmp before.json card/state.json

A program started with ruksim run sees the card as a character device.

  $ ruksim run --card card -- ruksim_probe /dev/tvruk0 stat
  char 240:0 0660
  $ ruksim run --card card -- ruksim_probe /dev/tvruk0 PING
  PING 0 = 0
  $ ruksim run --card card -- ruksim_probe /dev/tvruk0 REG_RW 0x1a0 0xff
  REG_RW {rw=1, reg_addr=0x1a0, reg_val=0xff} = 0
  $ ruksim run --card card -- ruksim_probe /dev/tvruk0 REG_RW 0x1a0
  REG_RW {rw=0, reg_addr=0x1a0, reg_val=0xff} = 0
  $ ruksim run --card card -- ruksim_probe /dev/tvruk0 GET_STATUS
  GET_STATUS [0x164020201] = 0

Several cards go on their own nodes; the driver counts them.

  $ ruksim create second
  $ ruksim run --card /dev/tvruk0=card --card /dev/tvruk1=second -- ruksim_probe /dev/tvruk1 GET_DEV_COUNT
  GET_DEV_COUNT [2] = 0
  $ ruksim run --card /dev/tvruk0=card --card /dev/tvruk1=second -- ruksim_probe /dev/tvruk1 stat
  char 240:1 0660

Each card can be made with a serial number of its own, so that cards side
by side can be told apart: the device information, the EEPROM, both VPD
records and the serial-number area hold it.

  $ ruksim create fleet0 --serial RK2501000001
  $ ruksim create fleet1 --serial 'RK-2501 B/2 CARD-X'
  $ fleet() { ruksim run --card /dev/tvruk0=fleet0 --card /dev/tvruk1=fleet1 -- "$@"; }
  $ for n in 0 1; do fleet rukctl /dev/tvruk$n info | grep -o '"device":"[^"]*"'; done
  "device":"RK2501000001"
  "device":"RK-2501 B/2 CARD-X"
  $ fleet rukctl /dev/tvruk1 vpd | grep Serial
  Serial Number\t\t: RK-2501 B/2 CARD-X (esc)
  $ fleet rukctl /dev/tvruk1 vpd old | grep -A2 'Key.*SN'
  Key\t\t\t: SN (esc)
  Key Length\t\t: 18 (esc)
  Value\t\t\t: RK-2501 B/2 CARD-X (esc)
  $ fleet rukctl /dev/tvruk0 read_eeprom | head -c 20 | od -An -c
     R   U   K   E 003 001 377 377   R   K   2   5   0   1   0   0
     0   0   0   1
  $ ruksim show fleet1 info.r_sn
  info.r_sn=RK-2501 B/2 CARD-X

A serial number the card cannot hold is refused, and no card is made: one
that is empty, longer than the 18 characters of the serial-number area, or
not all printable ASCII. A blank card holds none.

  $ ruksim create bad --serial ''
  ruksim: create: the serial number is empty
  [2]
  $ ruksim create bad --serial RK-2501 B/2 CARD-XY
  ruksim: create: one folder at a time
  [2]
  $ ruksim create bad --serial 'RK-2501 B/2 CARD-XY'
  ruksim: create: serial number 'RK-2501 B/2 CARD-XY' is longer than 18 characters
  [2]
  $ ruksim create bad --serial "$(printf 'RK\t01')"
  ruksim: create: serial number 'RK\x0901' holds characters that are not printable ASCII
  [2]
  $ ruksim create bad --serial "$(printf 'RK\303\2511')"
  ruksim: create: serial number 'RK\xc3\xa91' holds characters that are not printable ASCII
  [2]
  $ ruksim create bad --serial
  ruksim: create: --serial needs a serial number
  [2]
  $ ruksim create bad --serial RK1 --serial RK2
  ruksim: create: one serial number at a time
  [2]
  $ ruksim create bad --blank --serial RK1
  ruksim: create: a blank card has no serial number (--serial goes without --blank)
  [2]
  $ ls bad
  ls: cannot access 'bad': No such file or directory
  [2]

A request code the driver does not know fails with ENOTTY, and a card whose
folder is gone cannot be opened.

  $ ruksim run --card card -- ruksim_probe /dev/tvruk0 IOCTL 0xc0046599
  IOCTL 0xc0046599 = -1 ENOTTY
  [1]
  $ ruksim run --card gone -- ruksim_probe /dev/tvruk0 PING
  open: No such device or address
  [1]

Every request is in the card's log, with its argument as it stood after the
request and its result.

  $ ruksim log card
  PING 0 = 0
  REG_RW {rw=1, reg_addr=0x1a0, reg_val=0xff} = 0
  REG_RW {rw=0, reg_addr=0x1a0, reg_val=0xff} = 0
  GET_STATUS [0x164020201] = 0
  IOCTL 0xc0046599 = -1 ENOTTY
  $ ruksim log card --clear
  $ ruksim log card

A fault rule fails a request with an errno: always, or N times after M
successes. The rules count what they saw and how often they fired.

  $ ruksim fail card GET_INFO ETIME
  $ ruksim fail card PING EIO --after 1 --times 2
  $ for i in 1 2 3 4; do ruksim run --card card -- ruksim_probe /dev/tvruk0 PING; done
  PING 0 = 0
  PING 0 = -1 EIO
  PING 0 = -1 EIO
  PING 0 = 0
  $ ruksim run --card card -- ruksim_probe /dev/tvruk0 GET_INFO
  GET_INFO = -1 ETIME
  [1]
  $ ruksim faults card
  GET_INFO ETIME after=0 times=always seen=1 fired=1
  PING EIO after=1 times=2 seen=4 fired=2

Mapping a window counts as a request too.

  $ ruksim fail card --clear
  $ ruksim faults card
  $ ruksim fail card MMAP_REGS ENOMEM --times 1
  $ ruksim run --card card -- ruksim_probe /dev/tvruk0 MMAP_REGS
  MMAP_REGS = -1 ENOMEM
  [1]
  $ ruksim run --card card -- ruksim_probe /dev/tvruk0 MMAP_REGS
  MMAP_REGS = 0
  $ ruksim log card | tail -n 2
  MMAP_REGS = -1 ENOMEM
  MMAP_REGS = 0

Errno values go by name or number; unknown requests, errno values and counts
are refused.

  $ ruksim fail card PING 62
  $ ruksim faults card | tail -n 1
  PING ETIME after=0 times=always seen=0 fired=0
  $ ruksim fail card NOSUCH EIO
  ruksim: fail: unknown request 'NOSUCH' (see ruksim help)
  [2]
  $ ruksim fail card PING EWHAT
  ruksim: fail: unknown errno 'EWHAT'
  [2]
  $ ruksim fail card PING EIO --times 0
  ruksim: fail: --times needs a count of at least 1
  [2]
  $ ruksim fail card PING EIO --after
  ruksim: fail: --after needs a count
  [2]

A hold catches one request of whichever program sends it: the request waits,
before the card sees it, until the hold is released, then goes on as if never
stopped. `hold DIR wait` returns once a request is caught; `faults` names the
process that waits. With --arg a hold catches only a request with that integer
argument; --after lets that many such requests pass first.

  $ ruksim fail card --clear
  $ ruksim log card --clear
  $ ruksim hold card SET_FLASH_WINDOW --arg 0x310000 --after 1
  $ ruksim faults card
  SET_FLASH_WINDOW arg=0x310000 hold after=1 seen=0 armed
  $ probe() { ruksim run --card card -- ruksim_probe /dev/tvruk0 "$@"; }
  $ probe SET_FLASH_WINDOW 0x300000; probe SET_FLASH_WINDOW 0x310000
  SET_FLASH_WINDOW 0x300000 = 0
  SET_FLASH_WINDOW 0x310000 = 0
  $ (probe SET_FLASH_WINDOW 0x310000 > caught.out; echo "status $?" >> caught.out) &
  $ ruksim hold card wait
  $ ruksim faults card | sed 's/pid [0-9]*$/pid P/'
  SET_FLASH_WINDOW arg=0x310000 hold after=1 seen=2 holding pid P
  $ probe PING
  PING 0 = 0
  $ cat caught.out
  $ ruksim hold card release
  $ wait; cat caught.out
  SET_FLASH_WINDOW 0x310000 = 0
  status 0
  $ ruksim faults card

The log shows the caught request where it took effect, after the PING sent
while it waited.

  $ ruksim log card | cut -d' ' -f1,2
  SET_FLASH_WINDOW 0x300000
  SET_FLASH_WINDOW 0x310000
  PING 0
  SET_FLASH_WINDOW 0x310000

A wait with nothing caught gives up after its seconds with status 3; bad holds
are refused.

  $ ruksim hold card wait 1
  ruksim: hold: no request caught within 1 s
  [3]
  $ ruksim hold card NOSUCH
  ruksim: hold: unknown request 'NOSUCH' (see ruksim help)
  [2]
  $ ruksim hold card GET_INFO --arg 3
  ruksim: hold: GET_INFO takes no integer argument
  [2]
  $ ruksim hold card PING --after x
  ruksim: hold: --after needs a count
  [2]
  $ ruksim hold card PING --soon
  ruksim: hold: unknown option '--soon'
  [2]
  $ ruksim hold card wait 0
  ruksim: hold: usage: ruksim hold DIR wait [SECONDS]
  [2]
  $ ruksim hold card release now
  ruksim: hold: release takes no arguments
  [2]
  $ ruksim faults card

run needs a program after --, and says so when it cannot start one.

  $ ruksim run --card card
  ruksim: run: no program (ruksim run --card NODE=DIR -- PROGRAM [ARGS...])
  [2]
  $ ruksim run --card card -- no-such-program
  ruksim: cannot run no-such-program: No such file or directory
  [127]
  $ ruksim frobnicate
  ruksim: unknown command 'frobnicate' (try: ruksim help)
  [2]

A blank card has zeroed records and erased flash.

  $ ruksim create blank --blank
  $ ruksim show blank info.r_sn info.r_flags events thermal.count
  info.r_sn=
  info.r_flags=0
  events.e_nvsram_offset=0
  events.e_rd_ptr=0
  events.e_wr_ptr=0
  events.e_max_events=0
  thermal.count=0
  $ od -An -tx1 -N4 blank/flash.bin
   ff ff ff ff
