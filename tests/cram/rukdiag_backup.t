rukdiag's backup and data-state commands: backup statistics, error blocks,
data validity and readiness for writes, decoded on the spot; and the kernel
IO test.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null

g shows the statistics of the last backup. The DDR offset counts 8-byte
units and is shown in whole MiB: 0x40000 units are 2 MB.

  $ ruksim set card backup.b_ddr_offset=0x40000 backup.b_err_count=3 backup.b_sbe_cnt=7
  $ rukdiag /dev/tvruk0 g
  Backup status\t\t: Completed (esc)
  IO Error count\t\t: 3 (esc)
  DDR Offset\t\t: 2 MB (esc)
  Progress 0%\t\t: 0 s\tMin IO Time: 40 us\tMax IO Time: 850 us (esc)
  Progress 25%\t\t: 3 s\tMin IO Time: 42 us\tMax IO Time: 900 us (esc)
  Progress 50%\t\t: 6 s\tMin IO Time: 41 us\tMax IO Time: 870 us (esc)
  Progress 75%\t\t: 9 s\tMin IO Time: 40 us\tMax IO Time: 910 us (esc)
  SSD WC Flush time\t: 1 s (esc)
  Backup end time\t\t: 12 s (esc)
  Supercap Alive time\t: 35 s (esc)
  Supercap start vol\t: 4900 mV (esc)
  Supercap end vol\t: 3100 mV (esc)
  Single Bit ECC count\t: 7 (esc)
  Double Bit ECC count\t: 0 (esc)

The offset is computed in 64 bits; an unfinished backup is INCOMPLETE.

  $ ruksim set card backup.b_ddr_offset=0xFFFFFFFF backup.b_completed=0
  $ rukdiag /dev/tvruk0 g | sed -n '1,3p'
  Backup status\t\t: INCOMPLETE (esc)
  IO Error count\t\t: 3 (esc)
  DDR Offset\t\t: 32767 MB (esc)
  $ ruksim fail card GET_BACKUP_STATS EIO --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 g
  Driver returned error: -1
  [255]

l lists the error blocks with their byte offsets; an empty list prints only
the count.

  $ rukdiag /dev/tvruk0 l
  Device recorded 0 errors
  $ ruksim set card 'errblks[0].e_qword_off=0x200' 'errblks[0].e_blk_size=0x1000' 'errblks[0].e_err_op=2'
  $ ruksim set card 'errblks[1].e_qword_off=0xFFFFFFFF' 'errblks[1].e_blk_size=0xFFFFFF' 'errblks[1].e_err_op=9'
  $ rukdiag /dev/tvruk0 l
  [0] offset: 0x0000001000 size: 0x00001000, op: 2
  [1] offset: 0x07fffffff8 size: 0x00ffffff, op: 9
  Device recorded 2 errors
  $ ruksim fail card GET_ERR_BLKS EIO --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 l
  Driver returned error: -1
  [255]

q reports valid data; otherwise which error the card holds, a restore error
before a backup error, and fails.

  $ rukdiag /dev/tvruk0 q
  Data is valid... No backup/restore errors
  $ ruksim set card validity.data_valid=0 validity.restore_err=0x12 validity.backup_err=0x34
  $ rukdiag /dev/tvruk0 q
  Data is corrupt... Restore error! (0012)
  [255]
  $ ruksim set card validity.restore_err=0
  $ rukdiag /dev/tvruk0 q
  Data is corrupt... Backup error (0034)
  [255]
  $ ruksim set card validity.backup_err=0
  $ rukdiag /dev/tvruk0 q
  Data is corrupt... Backup error (0000)
  [255]
  $ ruksim log card | tail -1
  DATA_VALIDITY [0x0] = 0
  $ ruksim fail card DATA_VALIDITY EIO --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 q
  Driver returned error: -1
  [255]

w reports readiness for writes and the status behind it: 0 for a healthy card
that is ready.

  $ rukdiag /dev/tvruk0 w
  NVRAM ready for write commands
  Supercap status\t\t: Charging complete[2] (esc)
  Supercap charge\t\t: 100% (esc)
  SSD Status\t\t: Connected (esc)
  Memory Test Status\t: POST Passed (esc)

A ready card without its supercap cannot keep data: -1.

  $ ruksim set card status.r_scap_stat=0 status.r_scap_charge=0
  $ rukdiag /dev/tvruk0 w
  NVRAM ready for write commands
  Supercap status\t\t: Not connected[0] (esc)
  Supercap charge\t\t: 0% (esc)
  SSD Status\t\t: Connected (esc)
  Memory Test Status\t: POST Passed (esc)
  [255]

A card that is not ready yet but has its SSD, its supercap and a passed
memory test ends with 1.

  $ ruksim set card status.write_ready=0 status.r_scap_stat=1 status.r_scap_charge=40
  $ rukdiag /dev/tvruk0 w
  NVRAM not ready for write commands
  Supercap status\t\t: Charging[1] (esc)
  Supercap charge\t\t: 40% (esc)
  SSD Status\t\t: Connected (esc)
  Memory Test Status\t: POST Passed (esc)
  [1]

Status values that have no text show as Unknown; an SSD state outside the
known ones is not usable.

  $ ruksim set card status.write_ready=1 status.r_scap_stat=5 status.r_ssd_stat=7 status.r_post_res=3
  $ rukdiag /dev/tvruk0 w
  NVRAM ready for write commands
  Supercap status\t\t: Unknown[5] (esc)
  Supercap charge\t\t: 40% (esc)
  SSD Status\t\t: Unknown (esc)
  Memory Test Status\t: Unknown (esc)
  [255]
  $ ruksim set card status.r_scap_stat=255 status.r_ssd_stat=255 status.r_post_res=255
  $ rukdiag /dev/tvruk0 w | sed -n 2p
  Supercap status\t\t: Unknown[255] (esc)
  $ ruksim fail card GET_STATUS EIO --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 w
  Driver returned error: -1
  [255]

k needs an operation, a number of requests, a request size and a pattern
byte; fewer arguments print the usage text.

  $ ruksim log card --clear
  $ rukdiag /dev/tvruk0 k w 10 4k | sed -n '1,1p'
  Usage: rukdiag <device file> i|b|f|e|s|d|p|v|g|c|q|z|w

Each argument is checked before the request: the operation by its first
character, then a non-zero count and a non-zero size.

  $ rukdiag /dev/tvruk0 k x 10 4k 5a
  Invalid op type x
  [255]
  $ rukdiag /dev/tvruk0 k w 0 4k 5a
  Invalid number of IO requests 0
  [255]
  $ rukdiag /dev/tvruk0 k w ten 4k 5a
  Invalid number of IO requests ten
  [255]
  $ rukdiag /dev/tvruk0 k w 10 k 5a
  Invalid IO Size k
  [255]
  $ rukdiag /dev/tvruk0 k w 10 4g 5a
  Invalid IO Size 4g
  [255]
  $ ruksim log card

Only lower-case size suffixes count: 4K is 4 bytes. 10h is read as
hexadecimal, 16 bytes. The pattern is a hexadecimal byte and the test starts
at offset 0.

  $ rukdiag /dev/tvruk0 k w 10 4K 5a
  IO test completed
  $ rukdiag /dev/tvruk0 k r 10 10h 0
  IO test completed
  $ rukdiag /dev/tvruk0 k Write 2 1k 1a5
  IO test completed
  $ ruksim log card
  IO_TEST {nr_ios=10, req_size=4, pattern=0x5a, rw=1, offset=0x0} = 0
  IO_TEST {nr_ios=10, req_size=16, pattern=0x0, rw=0, offset=0x0} = 0
  IO_TEST {nr_ios=2, req_size=1024, pattern=0xa5, rw=1, offset=0x0} = 0

A failed test prints its own line and the system's error text, and ends with
the request's result.

  $ ruksim fail card IO_TEST EIO --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 k r 1 4k 0
  IO test failed
  io test:: Input/output error
  [255]
