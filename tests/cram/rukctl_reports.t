rukctl's report commands: the device information (info), the event log
(events), the error-block list (list_errors) and the thermal log (tlog). Each
prints the text the library built, unchanged; a failed report prints nothing
on standard output.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null

A card whose flash holds no board data has no known board revision: the board
lookup says so and the report shows 0.0. The report is one line of JSON-form
text without a trailing newline.

  $ ruksim board card erase v2 v1 serial

  $ rukctl /dev/tvruk0 info
  Serial number not programmed. Cannot determine board id!
  {"serialNumbers":{"device":"RK2411000123","ssd":"RS2411A0457         "},"versions":{"driver":"1.2.3","firmware":"RUK-FW 2.4.1","ssdFirmware":"SF3.1.0 ","eepromRevision":"3","ddrConfigurationRevision":"7","boardRevision":"0.0"},"firmwareUptime":{"time":"1 day 02:03:04"},"status":{"flags":"0000110E","dataValid":"Yes","dataState":"Clean","writeReady":"Yes","ssdConnected":"Yes","supercapConnected":"Yes","supercapCharging":"No","supercapDischarge":"Off","onlineHealthCheck":"Yes","hostDma":"Initialized"},"supercap":{"status":"Charging complete","currentCharge":"4900 mV","expectedCharge":"5000 mV","chargePercent":"100","capacitance":"38 F","capacitancePercent":"95.00","health":"Very Good","designCap":"40 F","nextHealthCheck":"____-__-15 00:00:00"},"dram":{"size":"8388608 KB","usableSize":"8323072 KB","memoryTest":"Passed","singleBitErrors":"0","multiBitErrors":"0"},"ssd":{"status":"Connected","averageEraseCount":"117","programErrorCount":"0","eraseErrorCount":"0","defectiveBlocks":"2 (8MB each)"},"events":{"unread":"2"},"temperature":{"current":"41 C","average":"40 C","maximum":"52 C","minimum":"31 C"}} (no-eol)

Give the card the serial-number area the factory writes at 0x6F0000; its
prefix names board revision 2.0, which still shows the SSD serial number.

  $ printf 'QLM20101018000123' | dd of=card/flash.bin bs=1 seek=$((0x6F0000)) conv=notrunc status=none
  $ rukctl /dev/tvruk0 I
  {"serialNumbers":{"device":"RK2411000123","ssd":"RS2411A0457         "},"versions":{"driver":"1.2.3","firmware":"RUK-FW 2.4.1","ssdFirmware":"SF3.1.0 ","eepromRevision":"3","ddrConfigurationRevision":"7","boardRevision":"2.0"},"firmwareUptime":{"time":"1 day 02:03:04"},"status":{"flags":"0000110E","dataValid":"Yes","dataState":"Clean","writeReady":"Yes","ssdConnected":"Yes","supercapConnected":"Yes","supercapCharging":"No","supercapDischarge":"Off","onlineHealthCheck":"Yes","hostDma":"Initialized"},"supercap":{"status":"Charging complete","currentCharge":"4900 mV","expectedCharge":"5000 mV","chargePercent":"100","capacitance":"38 F","capacitancePercent":"95.00","health":"Very Good","designCap":"40 F","nextHealthCheck":"____-__-15 00:00:00"},"dram":{"size":"8388608 KB","usableSize":"8323072 KB","memoryTest":"Passed","singleBitErrors":"0","multiBitErrors":"0"},"ssd":{"status":"Connected","averageEraseCount":"117","programErrorCount":"0","eraseErrorCount":"0","defectiveBlocks":"2 (8MB each)"},"events":{"unread":"2"},"temperature":{"current":"41 C","average":"40 C","maximum":"52 C","minimum":"31 C"}} (no-eol)

The verbose report adds the clock settings, the supercap voltages, the alert
temperature and the statistics of the last backup. Any word that begins with
a lower-case v asks for it.

  $ rukctl /dev/tvruk0 info v
  {"serialNumbers":{"device":"RK2411000123","ssd":"RS2411A0457         "},"versions":{"driver":"1.2.3","firmware":"RUK-FW 2.4.1","ssdFirmware":"SF3.1.0 ","eepromRevision":"3","ddrConfigurationRevision":"7","boardRevision":"2.0"},"clockSettings":{"ddr":"800 MHz","internalBus":"250 MHz","socCPU":"1000 MHz"},"firmwareUptime":{"time":"1 day 02:03:04"},"status":{"flags":"0000110E","dataValid":"Yes","dataState":"Clean","writeReady":"Yes","ssdConnected":"Yes","supercapConnected":"Yes","supercapCharging":"No","supercapDischarge":"Off","onlineHealthCheck":"Yes","hostDma":"Initialized"},"supercap":{"status":"Charging complete","currentCharge":"4900 mV","expectedCharge":"5000 mV","chargePercent":"100","capacitance":"38 F","capacitancePercent":"95.00","health":"Very Good","designCap":"40 F","nextHealthCheck":"____-__-15 00:00:00","maximumVoltage":"5100 mV","minimumVoltage":"4500 mV","trimVoltage":"25 mV"},"dram":{"size":"8388608 KB","usableSize":"8323072 KB","memoryTest":"Passed","singleBitErrors":"0","multiBitErrors":"0"},"ssd":{"status":"Connected","averageEraseCount":"117","programErrorCount":"0","eraseErrorCount":"0","defectiveBlocks":"2 (8MB each)"},"events":{"unread":"2"},"temperature":{"current":"41 C","average":"40 C","maximum":"52 C","minimum":"31 C","alertTemperature":"75 C"},"backupLog":{"backupStatus":"Completed","ioErrorCount":"0","dramOffset":"8192 MB","progress0Percent":"0 s (minIOTime: 40 us, maxIOTime: 850 us)","progress25Percent":"3 s (minIOTime: 42 us, maxIOTime: 900 us)","progress50Percent":"6 s (minIOTime: 41 us, maxIOTime: 870 us)","progress75Percent":"9 s (minIOTime: 40 us, maxIOTime: 910 us)","ssdFlushTime":"1 s","backupEnd":"12 s","supercapDuration":"35 s","supercapStartVoltage":"4900 mV","supercapEndVoltage":"3100 mV","dramSingleBitErrors":"0","dramMultiBitErrors":"0"}} (no-eol)
  $ rukctl /dev/tvruk0 info verbose > verbose.txt
  $ rukctl /dev/tvruk0 info vfoo | cmp - verbose.txt

Other words are refused before the card is asked anything.

  $ ruksim log card --clear
  $ rukctl /dev/tvruk0 info x
  Unknown option 'x'
  [255]
  $ rukctl /dev/tvruk0 info V
  Unknown option 'V'
  [255]
  $ ruksim log card

Boards from revision 3 on show no SSD serial number.

  $ printf 'ruk1pr2000000123' | dd of=card/flash.bin bs=1 seek=$((0x6F0000)) conv=notrunc status=none
  $ rukctl /dev/tvruk0 info | grep -o '"serialNumbers":{[^}]*}'
  "serialNumbers":{"device":"RK2411000123"}
  $ rukctl /dev/tvruk0 info | grep -o '"boardRevision":"[^"]*"'
  "boardRevision":"3.1"
  $ printf 'QLM20101018000123' | dd of=card/flash.bin bs=1 seek=$((0x6F0000)) conv=notrunc status=none

When the card's data is not valid the report brings the verbose pieces on its
own (the clock settings still follow the caller), and asks for a power cycle
while the data state is clean.

  $ ruksim set card info.r_flags=0x10F
  $ rukctl /dev/tvruk0 info
  {"serialNumbers":{"device":"RK2411000123","ssd":"RS2411A0457         "},"versions":{"driver":"1.2.3","firmware":"RUK-FW 2.4.1","ssdFirmware":"SF3.1.0 ","eepromRevision":"3","ddrConfigurationRevision":"7","boardRevision":"2.0"},"firmwareUptime":{"time":"1 day 02:03:04"},"status":{"flags":"0000010F","dataValid":"No (10 min Power cycle needed)","dataState":"Clean","writeReady":"Yes","ssdConnected":"Yes","supercapConnected":"Yes","supercapCharging":"No","supercapDischarge":"Off","onlineHealthCheck":"No","hostDma":"Initialized"},"supercap":{"status":"Charging complete","currentCharge":"4900 mV","expectedCharge":"5000 mV","chargePercent":"100","capacitance":"38 F","capacitancePercent":"95.00","health":"Very Good","designCap":"40 F","nextHealthCheck":"____-__-15 00:00:00","maximumVoltage":"5100 mV","minimumVoltage":"4500 mV","trimVoltage":"25 mV"},"dram":{"size":"8388608 KB","usableSize":"8323072 KB","memoryTest":"Passed","singleBitErrors":"0","multiBitErrors":"0"},"ssd":{"status":"Connected","averageEraseCount":"117","programErrorCount":"0","eraseErrorCount":"0","defectiveBlocks":"2 (8MB each)"},"events":{"unread":"2"},"temperature":{"current":"41 C","average":"40 C","maximum":"52 C","minimum":"31 C","alertTemperature":"75 C"},"backupLog":{"backupStatus":"Completed","ioErrorCount":"0","dramOffset":"8192 MB","progress0Percent":"0 s (minIOTime: 40 us, maxIOTime: 850 us)","progress25Percent":"3 s (minIOTime: 42 us, maxIOTime: 900 us)","progress50Percent":"6 s (minIOTime: 41 us, maxIOTime: 870 us)","progress75Percent":"9 s (minIOTime: 40 us, maxIOTime: 910 us)","ssdFlushTime":"1 s","backupEnd":"12 s","supercapDuration":"35 s","supercapStartVoltage":"4900 mV","supercapEndVoltage":"3100 mV","dramSingleBitErrors":"0","dramMultiBitErrors":"0"}} (no-eol)
  $ ruksim set card info.r_flags=0x50F
  $ rukctl /dev/tvruk0 info | grep -o '"status":{[^}]*}'
  "status":{"flags":"0000050F","dataValid":"No","dataState":"Dirty","writeReady":"Yes","ssdConnected":"Yes","supercapConnected":"Yes","supercapCharging":"No","supercapDischarge":"Off","onlineHealthCheck":"No","hostDma":"Initialized"}

A card that has had no health check shows no capacitance percentage and no
health; a running check shows its progress with one percent sign; the host
time, when the card has one, is shown as a calendar time.

  $ ruksim set card info.r_flags=0x10E info.r_sc_cap=0
  $ rukctl /dev/tvruk0 info | grep -o '"supercap":{[^}]*}'
  "supercap":{"status":"Charging complete","currentCharge":"4900 mV","expectedCharge":"5000 mV","chargePercent":"100","capacitance":"Health Check Not Done","designCap":"40 F","nextHealthCheck":"____-__-15 00:00:00"}
  $ ruksim set card info.r_flags=0x30E info.r_sc_cap=49 info.r_sc_design_cap=50 info.r_sc_calib_progress=40 info.r_host_time=1700000000
  $ rukctl /dev/tvruk0 info | grep -o '"supercap":{[^}]*}'
  "supercap":{"status":"Charging complete","currentCharge":"4900 mV","expectedCharge":"5000 mV","chargePercent":"100","capacitance":"49 F","capacitancePercent":"98.00","health":"Very Good","designCap":"50 F","healthCheck":"In Progress (40 % complete)","nextHealthCheck":"____-__-15 00:00:00"}
  $ rukctl /dev/tvruk0 info | grep -o '"firmwareUptime":{[^}]*}'
  "firmwareUptime":{"time":"1 day 02:03:04","calendarTime":"2023-11-14 22:13:20"}

Values the report's tables do not hold are shown as Unknown, or as the
invalid health indicator; a design capacitance of 0 gives a percentage of
0.00 rather than a division by zero.

  $ ruksim set card info.r_flags=0x10E info.r_sc_design_cap=0 info.r_sc_life=9 status.r_scap_stat=5 status.r_ssd_stat=7 status.r_post_res=3
  $ rukctl /dev/tvruk0 info | grep -o '"supercap":{[^}]*}'
  "supercap":{"status":"Unknown","currentCharge":"4900 mV","expectedCharge":"5000 mV","chargePercent":"100","capacitance":"49 F","capacitancePercent":"0.00","health":"(Invalid Health Indicator)","designCap":"0 F","nextHealthCheck":"____-__-15 00:00:00"}
  $ rukctl /dev/tvruk0 info | grep -o '"memoryTest":"[^"]*"'
  "memoryTest":"Unknown"
  $ rukctl /dev/tvruk0 info | grep -o '"ssd":{"status":"[^"]*"'
  "ssd":{"status":"Unknown"

A busy card gets one line; any other failure the system's error text and the
command's own line. A failed status request is reported by the library too.

  $ ruksim fail card GET_INFO ETIME --times 1 > /dev/null
  $ rukctl /dev/tvruk0 info
  Device is busy. Please try later
  [255]
  $ ruksim fail card GET_INFO EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 info
  ioctl: Input/output error
  Failed to get the device info
  [255]
  $ ruksim fail card GET_STATUS EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 info
  Get dev status failed!
  ioctl: Input/output error
  ioctl: Input/output error
  Failed to get the device info
  [255]

The driver version and, in the verbose report, the backup statistics are
values of the report like the others: without them the report fails rather
than show 0.0.0 or leave the backup log out (read_failures.t has every such
request). The short report does not ask for the backup statistics.

  $ ruksim fail card DRV_VERSION EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 info
  DRV_VERSION call failed!
  ioctl: Input/output error
  ioctl: Input/output error
  Failed to get the device info
  [255]
  $ ruksim fail card GET_BACKUP_STATS ETIME --times 1 > /dev/null
  $ rukctl /dev/tvruk0 info v
  Get Backup Stats failed: -1
  ioctl: Timer expired
  Device is busy. Please try later
  [255]
  $ ruksim fail card GET_BACKUP_STATS EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 info | grep -o '"temperature":.*'
  "temperature":{"current":"41 C","average":"40 C","maximum":"52 C","minimum":"31 C"}}
  $ ruksim fail card --clear > /dev/null

The event log shows the unread events, oldest first, and leaves them unread.

  $ rukctl /dev/tvruk0 events
  [____-__-__ __:__:02]: FW Bootup                                - Cold Boot
  [____-__-__ __:__:35]: Device Write Ready                       - 0x0000110E
  $ rukctl /dev/tvruk0 E | wc -l
  2

With clear, in any letter case, it consumes exactly the events it showed.

  $ rukctl /dev/tvruk0 events CLEAR
  [____-__-__ __:__:02]: FW Bootup                                - Cold Boot
  [____-__-__ __:__:35]: Device Write Ready                       - 0x0000110E
  $ ruksim show card events.e_rd_ptr
  events.e_rd_ptr=2
  $ rukctl /dev/tvruk0 events Clear
  No new event
  $ ruksim log card --clear
  $ rukctl /dev/tvruk0 events clear
  No new event
  $ ruksim log card
  GET_EVENT_LOG {e_nvsram_offset=0x1000, e_rd_ptr=2, e_wr_ptr=2, e_max_events=1024} = 0

Any other word is refused.

  $ rukctl /dev/tvruk0 events all
  Unknown option 'all'
  [255]

The firmware writes a ring entry (time, number, severity, reserved, data;
12 bytes, little-endian) at 4096 + 12 x index in the NVSRAM and then moves
the write pointer. These helpers do the same.

  $ le() { local i; for ((i = 0; i < $1; i++)); do printf '\\x%02x' $((($2 >> 8 * i) & 255)); done; }
  $ put_event() { printf "$(le 4 $2)$(le 2 $3)\\x00\\x00$(le 4 $4)" | dd of=card/nvsram.bin bs=1 seek=$((4096 + 12 * $1)) conv=notrunc status=none; }

Each event's data is shown the way its number calls for: voltages,
temperatures, voltage and code, voltage and DRAM offset (in kilobytes below a
megabyte, where 0 reads as 8 KB), boot kind, capacitance, time stamps. Numbers
without a name of their own are named by formula.

  $ put_event 3 3725 8 4000
  $ put_event 4 86400 14 85
  $ put_event 5 86401 36 0x12000FA0
  $ put_event 6 86402 41 0x2FA0
  $ put_event 7 86403 40 0xFA0
  $ put_event 8 86404 41 0x60FA0
  $ put_event 9 86405 52 0x12C00026
  $ put_event 10 86406 53 0x13881324
  $ put_event 11 86407 56 1700000000
  $ put_event 12 1700000100 46 1
  $ put_event 13 1700000101 20 7
  $ put_event 14 1700000102 60 0
  $ put_event 15 1700000103 61445 0xABC
  $ ruksim set card events.e_wr_ptr=15
  $ rukctl /dev/tvruk0 events clear
  [____-__-__ 01:02:05]: Supercap Voltage Low                     - 4000 mV
  [____-__-01 00:00:00]: Max Temperature Alert                    - 85 C
  [____-__-01 00:00:01]: Power Loss Detected                      - 4000 mV, 0x12
  [____-__-01 00:00:02]: Data Backup Completed                    - 4000 mV, 64 KB [0x2FA0]
  [____-__-01 00:00:03]: Data Backup Started                      - 4000 mV, 8 KB [0xFA0]
  [____-__-01 00:00:04]: Data Backup Completed                    - 4000 mV, 3 MB  [0x60FA0]
  [____-__-01 00:00:05]: Supercap Health                          - 38 F, 4800 mV
  [____-__-01 00:00:06]: Supercap Health Check Started            - 4900 mV, 5000 mV
  [____-__-01 00:00:07]: Time Synced with Host                    - [2023-11-14 22:13:20]
  [2023-11-14 22:15:00]: FW Bootup                                - Cold Boot
  [2023-11-14 22:15:01]:                                          - 0x7
  [2023-11-14 22:15:02]: Unknown Event [60]                       - 0x0
  [2023-11-14 22:15:03]: FW Internal Event [5]                    - 0xABC

A run of unread events that passes the end of the ring is shown in order.

  $ put_event 1022 40 47 4950
  $ put_event 1023 41 47 4960
  $ put_event 0 42 47 4970
  $ ruksim set card events.e_rd_ptr=1021 events.e_wr_ptr=0
  $ rukctl /dev/tvruk0 events clear
  [____-__-__ __:__:40]: Supercap Voltage                         - 4950 mV
  [____-__-__ __:__:41]: Supercap Voltage                         - 4960 mV
  [____-__-__ __:__:42]: Supercap Voltage                         - 4970 mV
  $ ruksim show card events.e_rd_ptr
  events.e_rd_ptr=0

Ring pointers outside the ring are refused, with the largest valid index.

  $ ruksim set card events.e_wr_ptr=1024
  $ rukctl /dev/tvruk0 events
  Event Log Pointers out of range! rd: 0x00000000, wr: 0x00000400, max: 0x000003FF
  [255]
  $ ruksim set card events.e_wr_ptr=0

A busy card gets one line.

  $ ruksim fail card GET_EVENT_LOG ETIME --times 1 > /dev/null
  $ rukctl /dev/tvruk0 events
  Device is busy. Please try later
  [255]

The error-block list of a card without failed blocks is just the count.

  $ rukctl /dev/tvruk0 list_errors
  Device recorded 0 errors

Offsets are shown in bytes (eight per DRAM unit), with ten hex digits; an
error type the list does not know is Unknown. The list ends at the first
entry with offset and size 0.

  $ ruksim set card errblks.count=4 'errblks[0].e_qword_off=0x100' 'errblks[0].e_blk_size=0x800' 'errblks[0].e_err_op=1' 'errblks[1].e_qword_off=0xFFFFFFFF' 'errblks[1].e_blk_size=0x1000' 'errblks[1].e_err_op=3' 'errblks[2].e_qword_off=0x40' 'errblks[2].e_blk_size=8' 'errblks[2].e_err_op=7' 'errblks[3].e_err_op=2'
  $ rukctl /dev/tvruk0 L
  [0] offset: 0x0000000800 size: 0x00000800, op: DMA Error
  [1] offset: 0x07fffffff8 size: 0x00001000, op: SSD Read Error
  [2] offset: 0x0000000200 size: 0x00000008, op: Unknown
  Device recorded 3 errors
  $ ruksim fail card GET_ERR_BLKS ETIME --times 1 > /dev/null
  $ rukctl /dev/tvruk0 list_errors
  Device is busy. Please try later
  [255]
  $ ruksim fail card GET_ERR_BLKS EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 list_errors
  ioctl: Input/output error
  Failed to get the bad blocks
  [255]

The thermal log has a heading and one line per record: time stamp, average,
maximum and minimum temperature with the hour of each extreme.

  $ rukctl /dev/tvruk0 tlog
              Timestamp   Avg   Max (HR)   Min (HR)
  [____-__-__ 01:00:00]   40C   44C (14)   36C (04)
  [____-__-__ 02:00:00]   41C   45C (14)   37C (04)
  [____-__-__ 03:00:00]   42C   46C (14)   38C (04)

With clear, in any letter case, it drops the records it showed.

  $ rukctl /dev/tvruk0 TL CLEAR > /dev/null
  $ ruksim log card | tail -2
  GET_THERMAL_LOG {nr_records=3} = 0
  CLEAR_THERMAL_LOG 3 = 0
  $ rukctl /dev/tvruk0 tlog
  No entries in thermal log
  $ rukctl /dev/tvruk0 tlog all
  Unknown option 'all'
  [255]

Its failure is reported in fixed words, whatever the error.

  $ ruksim fail card GET_THERMAL_LOG ETIME --times 1 > /dev/null
  $ rukctl /dev/tvruk0 tlog
  Failed to get the event log
  [255]
