What the emulated card's firmware does beyond answering single requests: the
events it logs in its ring, its restarts and the versions it then reports,
the supercap health check, a firmware that stops answering, and its clock.
ruksim_probe issues the requests; ruksim reads the state and the ring.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card
  $ probe() { ruksim run --card card -- ruksim_probe /dev/tvruk0 "$@"; }

The ring of a new card holds two unread events, the cold boot and the card
becoming ready for writes. Its clock stands still, so times stay as they are.

  $ ruksim event card list
  rd=0 wr=2 max=1024 unread=2
  1: time=2 num=46 severity=0 data=0x1
  2: time=35 num=32 severity=0 data=0x110e
  $ ruksim show card info.r_uptime fw
  info.r_uptime=93784
  fw.clock=0
  fw.clock_base=0
  fw.last_uptime=93784
  fw.silent=0

ruksim event add writes an event the way the firmware does, stamped with the
firmware's uptime unless a time is given; the unread count follows.

  $ ruksim event card add 47 4950
  $ ruksim event card add 14 85 --time 100 --severity 2
  $ ruksim event card list
  rd=0 wr=4 max=1024 unread=4
  1: time=2 num=46 severity=0 data=0x1
  2: time=35 num=32 severity=0 data=0x110e
  3: time=93784 num=47 severity=0 data=0x1356
  4: time=100 num=14 severity=2 data=0x55
  $ ruksim show card info.r_events_unread
  info.r_events_unread=4

Requests log what happens to the card.

  $ probe CLEAR_ERROR
  CLEAR_ERROR 0 = 0
  $ probe SSD_FORMAT
  SSD_FORMAT 0 = 0
  $ probe BACKUP
  BACKUP 0 = 0
  $ probe FORCED_ECC_ON 0x5a
  FORCED_ECC_ON 0x5a = 0
  $ ruksim event card list | tail -n 5
  5: time=93784 num=33 severity=0 data=0x0
  6: time=93784 num=35 severity=0 data=0x0
  7: time=93784 num=40 severity=0 data=0x1324
  8: time=93784 num=41 severity=0 data=0x3f801324
  9: time=93784 num=44 severity=0 data=0x5a

Moving the read pointer consumes events; setting the write pointer by hand
changes the unread count too.

  $ probe SET_EVENT_RD_PTR 9
  SET_EVENT_RD_PTR 9 = 0
  $ ruksim event card list
  rd=9 wr=9 max=1024 unread=0
  $ ruksim set card events.e_wr_ptr=12
  $ ruksim show card info.r_events_unread
  info.r_events_unread=3
  $ ruksim set card events.e_wr_ptr=9

The entries stay where they are; list --all shows every one written.

  $ ruksim event card list --all | tail -n 2
  8: time=93784 num=41 severity=0 data=0x3f801324
  9: time=93784 num=44 severity=0 data=0x5a

The ring wraps at its end, and a full ring drops its oldest unread entry
rather than let the write pointer overtake the read pointer.

  $ ruksim create ring
  $ ruksim set ring events.e_max_events=4 events.e_rd_ptr=1 events.e_wr_ptr=3
  $ ruksim event ring add 47 1 --time 10
  $ ruksim event ring list
  rd=1 wr=0 max=4 unread=3
  2: time=35 num=32 severity=0 data=0x110e
  3: time=0 num=0 severity=0 data=0x0
  0: time=10 num=47 severity=0 data=0x1
  $ ruksim event ring add 47 2 --time 11
  $ ruksim event ring list
  rd=2 wr=1 max=4 unread=3
  3: time=0 num=0 severity=0 data=0x0
  0: time=10 num=47 severity=0 data=0x1
  1: time=11 num=47 severity=0 data=0x2

A ring whose pointers are out of range takes no events, and cannot be
listed; the unread count is still worked out as the host would.

  $ ruksim set ring events.e_wr_ptr=4
  $ ruksim show ring info.r_events_unread
  info.r_events_unread=2
  $ ruksim event ring add 47 3
  ruksim: event add: the ring takes no events (rd=2 wr=4 max=4)
  [2]
  $ ruksim event ring list
  ruksim: event list: the ring cannot be read (rd=2 wr=4 max=4)
  [2]
  $ ruksim event ring add 47
  ruksim: event add: NUM (0-65535) and DATA (32 bits) are needed
  [2]
  $ ruksim event ring add 47 1 --time
  ruksim: event add: --time needs a number (32 bits)
  [2]
  $ ruksim event ring show
  ruksim: event: ruksim event DIR add NUM DATA [--time T] [--severity S] | event DIR list [--all]
  [2]

A firmware reset restarts the firmware warm: it logs the reset, its uptime
starts again, and it logs its boot. A hard reset is a cold restart, logged
with the supercap voltage and the code 1 (asked for by the host).

  $ probe FW_RESET
  FW_RESET 0 = 0
  $ ruksim show card info.r_uptime info.r_fw_ver
  info.r_uptime=2
  info.r_fw_ver=RUK-FW 2.4.1
  $ probe HARD_RESET
  HARD_RESET 0 = 0
  $ ruksim event card list
  rd=9 wr=13 max=1024 unread=4
  10: time=93784 num=39 severity=0 data=0x0
  11: time=2 num=46 severity=0 data=0x0
  12: time=2 num=58 severity=0 data=0x1001324
  13: time=2 num=46 severity=0 data=0x1

After a restart the boot loader runs entry 0 of the firmware record (copy 0
at 0x300000, whose entry 0 names its version at byte 20). A record written
into flash changes nothing until then.

  $ fw_ver() { printf "$1" | dd of=card/flash.bin bs=1 seek=$(($2 + 20)) conv=notrunc status=none; }
  $ od -An -c -j $((0x300000 + 20)) -N 12 card/flash.bin
     R   U   K   -   F   W       2   .   4   .   1
  $ fw_ver 'RUK-FW 2.5.0' 0x300000
  $ fw_ver 'RUK-FW 2.5.0' 0x310000
  $ ruksim show card info.r_fw_ver
  info.r_fw_ver=RUK-FW 2.4.1
  $ probe FW_RESET > /dev/null
  $ ruksim show card info.r_fw_ver
  info.r_fw_ver=RUK-FW 2.5.0

Copy 1 stands in for an invalid copy 0; without any valid record the
firmware that ran before runs again.

  $ fw_ver 'RUK-FW 2.5.1' 0x310000
  $ printf '\0' | dd of=card/flash.bin bs=1 seek=$((0x300000)) conv=notrunc status=none
  $ probe FW_RESET > /dev/null
  $ ruksim show card info.r_fw_ver
  info.r_fw_ver=RUK-FW 2.5.1
  $ printf '\0' | dd of=card/flash.bin bs=1 seek=$((0x310000)) conv=notrunc status=none
  $ probe HARD_RESET > /dev/null
  $ ruksim show card info.r_fw_ver
  info.r_fw_ver=RUK-FW 2.5.1

The restarted firmware also reads the versions of its components: byte 4 of
the EEPROM, the first byte of the DDR configuration at flash 0x200000, and
the first 8 bytes of the SSD firmware last received.

  $ ruksim show card info.r_eeprom_ver info.r_ddr_cfg_ver info.r_ssd_fw_ver
  info.r_eeprom_ver=3
  info.r_ddr_cfg_ver=7
  info.r_ssd_fw_ver=SF3.1.0 
  $ od -An -c -N 5 card/eeprom.bin
     R   U   K   E 003
  $ printf 'RUKE\004' | dd of=card/eeprom.bin conv=notrunc status=none
  $ printf '\010' | dd of=card/flash.bin bs=1 seek=$((0x200000)) conv=notrunc status=none
  $ printf 'SF3.2.0\0rest of the image' > card/ssd_fw.bin
  $ probe FW_RESET > /dev/null
  $ ruksim show card info.r_eeprom_ver info.r_ddr_cfg_ver info.r_ssd_fw_ver
  info.r_eeprom_ver=4
  info.r_ddr_cfg_ver=8
  info.r_ssd_fw_ver=SF3.2.0

A health check runs for scap.hchk_secs of the firmware's uptime. Its start
logs the supercap's present and expected voltage; while it runs another
start is refused as busy.

  $ ruksim set card scap.hchk_secs=100 scap.hchk_cap=34
  $ probe SCAP_HCHK_START 1
  SCAP_HCHK_START 1 = 0
  $ probe SCAP_HCHK_START 0
  SCAP_HCHK_START 0 = -1 EBUSY
  [1]
  $ ruksim show card info.r_flags info.r_sc_calib_progress
  info.r_flags=4878
  info.r_sc_calib_progress=0

Its progress follows the uptime, which stands still until it is moved on.

  $ ruksim set card info.r_uptime=42
  $ probe PING > /dev/null
  $ ruksim show card info.r_sc_calib_progress
  info.r_sc_calib_progress=40

At its end the check has measured the supercap: capacitance, health (34 F of
40 F is 85 %: good), one more calibration, the next check one schedule
period on, and the result in the ring.

  $ ruksim set card info.r_uptime=102
  $ probe PING > /dev/null
  $ ruksim show card info.r_flags info.r_sc_calib_progress info.r_sc_cap info.r_sc_life info.r_sc_nr_calib info.r_sc_next_hchk
  info.r_flags=4366
  info.r_sc_calib_progress=100
  info.r_sc_cap=34
  info.r_sc_life=2
  info.r_sc_nr_calib=4
  info.r_sc_next_hchk=1209702
  $ ruksim event card list | tail -n 2
  22: time=2 num=53 severity=0 data=0x13881324
  23: time=102 num=52 severity=0 data=0x13240022

A check of no duration is over as soon as it starts.

  $ ruksim set card scap.hchk_secs=0 scap.hchk_cap=22
  $ probe SCAP_HCHK_START 0 > /dev/null
  $ ruksim show card info.r_flags info.r_sc_cap info.r_sc_life
  info.r_flags=4366
  info.r_sc_cap=22
  info.r_sc_life=5

A firmware that does not answer times out every request but those the
driver answers alone; the windows still work. A hard reset brings it back.

  $ ruksim set card fw.silent=1
  $ probe PING
  PING 0 = -1 ETIME
  [1]
  $ probe GET_INFO
  GET_INFO = -1 ETIME
  [1]
  $ probe FW_RESET
  FW_RESET 0 = -1 ETIME
  [1]
  $ probe DRV_VERSION
  DRV_VERSION {r_drv_major=1, r_drv_minor=2, r_drv_bugfix=3} = 0
  $ probe SET_FLASH_WINDOW 0x6c0000
  SET_FLASH_WINDOW 0x6c0000 = 0
  $ probe MMAP_FLASH
  MMAP_FLASH = 0
  $ probe HARD_RESET
  HARD_RESET 0 = 0
  $ probe PING
  PING 0 = 0

Injected errors log the injection and the failure it stands for.

  $ ruksim create faulty
  $ ruksim run --card faulty -- ruksim_probe /dev/tvruk0 INJECT_ERROR 2
  INJECT_ERROR 2 = 0
  $ ruksim event faulty list | tail -n 2
  3: time=93784 num=51 severity=0 data=0x2
  4: time=93784 num=8 severity=0 data=0x1068

set appends to a list at [count] and names its last element [last].

  $ ruksim set card 'thermal[count].rt_time=14400' 'thermal[last].rt_avg_temp=43' 'thermal[last].rt_max_temp=47'
  $ ruksim show card thermal.count 'thermal[last]'
  thermal.count=4
  thermal[3].rt_time=14400
  thermal[3].rt_avg_temp=43
  thermal[3].rt_max_temp=47
  thermal[3].rt_min_temp=0
  thermal[3].rt_max_ts=0
  thermal[3].rt_min_ts=0
  $ ruksim set card 'errblks[last].e_err_op=1'
  ruksim: set: no element 'errblks[last].e_err_op' (errblks.count is 0)
  [2]
