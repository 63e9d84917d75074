rukdiag's dispatcher: the usage text, the first character of the command word
as the command, and the exit status of a word that names no command.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null

A device path alone prints the usage text (a, r and T work but are not
listed) and fails without opening anything.

  $ rukdiag /dev/tvruk0
  Usage: rukdiag <device file> i|b|f|e|s|d|p|v|g|c|q|z|w
  I - Device Info
  i <register in hex> [value in hex] - set/read the register
  b - backup ddr contents to ssd
  f - format the SSD
  e <on/off> [ecc byte in hex] - enable/disable forced ECC
  s - display supercap voltage
  d - dump driver dma pointers
  p - ping the firmware
  v - print firmware version
  g - get backup statistics
  l - list error blocks
  c - clear backup stats (in case of backup error)
  q - query data validity
  t - dump ssd identify info
  u <SSD firmware image> - update ssd firmware
  z - get event log
  w - write ready check
  C - start supercap calibration
  R - reset firmware
  V - Create ZV images - <uloader> <firmware> <out>
  k <r|w> <nr of ios> <request size> <hex byte> - kernel IO API test
  x - dump supercap charger settings
  S <vol in millivolts>
  D <id> - Set DDR voltage, id can be 0 to 3, 0: 1.62V, 1: 1.75V, 2: 1.8V, 3: 1.98V
  E <error nr> - Inject Error
  \t1 - Supercap Disconnect (esc)
  \t2 - Supercap Low Voltage (esc)
  \t3 - Supercap Degrade Error (esc)
  \t4 - SSD Detection Issue (esc)
  \t5 - SSD Failure (esc)
  \t6 - SSD End Of Life Issue (esc)
  [255]
  $ rukdiag > usage.txt
  [255]
  $ head -1 usage.txt
  Usage: rukdiag <device file> i|b|f|e|s|d|p|v|g|c|q|z|w
  $ ruksim log card

A device that cannot be opened is reported on standard output.

  $ rukdiag /nonexistent/tvruk9 p
  Failed to open device /nonexistent/tvruk9
  [255]

Only the first character of the command word counts: ping and pong both ping
the firmware.

  $ rukdiag /dev/tvruk0 ping
  Firmware responded with Hello!
  $ rukdiag /dev/tvruk0 pong
  Firmware responded with Hello!
  $ rukdiag /dev/tvruk0 p
  Firmware responded with Hello!
  $ ruksim log card
  PING 0 = 0
  PING 0 = 0
  PING 0 = 0

A failed ping has its own line instead of the driver's result.

  $ ruksim fail card PING ETIME --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 ping
  Firmware ping failed
  [255]

Letter case counts: Info is the device report, info the register access,
which without a register prints the usage text.

  $ rukdiag /dev/tvruk0 Info
  {"serialNumbers":{"device":"RK2411000123"},"versions":{"driver":"1.2.3","firmware":"RUK-FW 2.4.1","ssdFirmware":"SF3.1.0 ","eepromRevision":"3","ddrConfigurationRevision":"7","boardRevision":"3.2"},"firmwareUptime":{"time":"1 day 02:03:04"},"status":{"flags":"0000110E","dataValid":"Yes","dataState":"Clean","writeReady":"Yes","ssdConnected":"Yes","supercapConnected":"Yes","supercapCharging":"No","supercapDischarge":"Off","onlineHealthCheck":"Yes","hostDma":"Initialized"},"supercap":{"status":"Charging complete","currentCharge":"4900 mV","expectedCharge":"5000 mV","chargePercent":"100","capacitance":"38 F","capacitancePercent":"95.00","health":"Very Good","designCap":"40 F","nextHealthCheck":"____-__-15 00:00:00"},"dram":{"size":"8388608 KB","usableSize":"8323072 KB","memoryTest":"Passed","singleBitErrors":"0","multiBitErrors":"0"},"ssd":{"status":"Connected","averageEraseCount":"117","programErrorCount":"0","eraseErrorCount":"0","defectiveBlocks":"2 (8MB each)"},"events":{"unread":"2"},"temperature":{"current":"41 C","average":"40 C","maximum":"52 C","minimum":"31 C"}} (no-eol)
  $ rukdiag /dev/tvruk0 info > info.txt
  [255]
  $ cmp info.txt usage.txt

A failing device report goes to standard error.

  $ ruksim fail card GET_INFO EIO --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 I 2> err.txt
  [255]
  $ cat err.txt
  Failed to get the device info

A command word whose first character names no command prints the usage text,
runs nothing and ends with status 255; so does an empty command word.

  $ ruksim log card --clear
  $ rukdiag /dev/tvruk0 y > unknown.txt
  [255]
  $ cmp unknown.txt usage.txt
  $ rukdiag /dev/tvruk0 '' > empty.txt
  [255]
  $ cmp empty.txt usage.txt
  $ ruksim log card
