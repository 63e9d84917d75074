rukctl's dispatcher: usage listings, command lookup, argument counts and the
checks on the device node.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null

Without a command word rukctl shows the usage with the visible commands only
and fails without touching any device; a device path alone is no better.

  $ rukctl
  Usage: rukctl <device file> <cmd> <arguments>
  Commands:
  \tinfo|I  (esc)
  \t- Show device information (esc)
  
  \tevents|E [clear] (esc)
  \t- Show device event log. Option 'clear' will show and clear the log (esc)
  
  \tupdate|U package|pkg=<package file> (esc)
  \t- Update device firmware package (esc)
  
  \tping|p  (esc)
  \t- Ping device for responsiveness (esc)
  
  \treset|R  (esc)
  \t- Reset device firmware (esc)
  
  \thardreset|HR  (esc)
  \t- Hard reset (esc)
  
  \tlist_errors|L  (esc)
  \t- List error blocks log (errors that occured during backup/restore) (esc)
  
  \tclear_error|C  (esc)
  \t- Clear device error log (latched error needs to be cleared by user) (esc)
  
  \tformat_ssd|fssd  (esc)
  \t- Format ssd attached to the device (esc)
  
  \tscap_calib|calib [offline] - to trigger offline measurement (esc)
  \t- Start supercap health measurement. (esc)
  
  \tboardid|bid  (esc)
  \t- Identify the board ID/revision (esc)
  
  \tvpd|vpd  (esc)
  \t- Print Vital Product Data(VPD) info (esc)
  
  \tsetattr|set <key1=value1> [key2=value2] ... (esc)
  \t- Set device attributes (esc)
  \t  key-value pairs: (esc)
  \t  pwronhchktype\t= <online | offline> (esc)
  \t  hchkschedule\t= <n><d|w|m>  example: 2w -> 2 weeks (esc)
  \t  maxtemp\t= <max thermal alert temp in C> (esc)
  
  \tgetattr|get <key1> [key2] ... (esc)
  \t- Get device attributes (esc)
  \t  keys to query: pwronhchktype, hchkschedule, maxtemp (esc)
  [255]

  $ rukctl /dev/tvruk0 > only-device.out
  [255]
  $ rukctl > no-args.out
  [255]
  $ cmp no-args.out only-device.out
  $ ruksim log card

The hidden command lists all 24 commands, hidden ones included, and succeeds;
its short name H does the same.

  $ rukctl /dev/tvruk0 hidden
  Usage: rukctl <device file> <cmd> <arguments>
  Commands:
  \tinfo|I  (esc)
  \t- Show device information (esc)
  
  \tevents|E [clear] (esc)
  \t- Show device event log. Option 'clear' will show and clear the log (esc)
  
  \tupdate|U package|pkg=<package file> (esc)
  \t- Update device firmware package (esc)
  
  \tping|p  (esc)
  \t- Ping device for responsiveness (esc)
  
  \treset|R  (esc)
  \t- Reset device firmware (esc)
  
  \thardreset|HR  (esc)
  \t- Hard reset (esc)
  
  \tlist_errors|L  (esc)
  \t- List error blocks log (errors that occured during backup/restore) (esc)
  
  \tclear_error|C  (esc)
  \t- Clear device error log (latched error needs to be cleared by user) (esc)
  
  \tupdate_ssd|us <ssd firmware file> (esc)
  \t- Update ssd firmware (esc)
  
  \tformat_ssd|fssd  (esc)
  \t- Format ssd attached to the device (esc)
  
  \tscap_calib|calib [offline] - to trigger offline measurement (esc)
  \t- Start supercap health measurement. (esc)
  
  \tupdate_eeprom|ue <eeprom binary file> (esc)
  \t- Update the device eeprom (esc)
  
  \tread_eeprom|re  > filename (esc)
  \t- Read the device eeprom and dump to console (in binary format) (esc)
  
  \tregdump|rdmp  (esc)
  \t- Print device registers (esc)
  
  \treg_rw|i <reg address> [value to write in hex] (esc)
  \t- Read/Write register (esc)
  
  \tboardid|bid  (esc)
  \t- Identify the board ID/revision (esc)
  
  \thidden|H  (esc)
  \t- print all/hidden commands (esc)
  
  \tvpd|vpd  (esc)
  \t- Print Vital Product Data(VPD) info (esc)
  
  \tconvert_vpd|cvpd  (esc)
  \t- Convert the vpd to V2 (esc)
  
  \tprog_vpd|pvpd  (esc)
  \t\tBOARDV=<major.minor> (esc)
  \t\tBN=<8 bytes batch number> (esc)
  \t\tSN=<serial number> (esc)
  \t\tWWN=<wwn> <part number> (esc)
  \t\tPN=<part number> (esc)
  
  \t- Program ruk vpd (esc)
  
  \tnvsdump|nvs > nvsfile.bin (esc)
  \t- Dump internal nvram to stdout (esc)
  
  \ttlog|TL [clear]  (esc)
  \t- Print thermal log (esc)
  
  \tsetattr|set <key1=value1> [key2=value2] ... (esc)
  \t- Set device attributes (esc)
  \t  key-value pairs: (esc)
  \t  pwronhchktype\t= <online | offline> (esc)
  \t  hchkschedule\t= <n><d|w|m>  example: 2w -> 2 weeks (esc)
  \t  maxtemp\t= <max thermal alert temp in C> (esc)
  
  \tgetattr|get <key1> [key2] ... (esc)
  \t- Get device attributes (esc)
  \t  keys to query: pwronhchktype, hchkschedule, maxtemp (esc)

  $ rukctl /dev/tvruk0 H | cmp - <(rukctl /dev/tvruk0 hidden)

Argument counts are checked against the command's row: the message names the
word as typed, the row's usage entry follows (even for a hidden command), and
the status is 1.

  $ rukctl /dev/tvruk0 info a b
  Too many arguments for info
  
  \tinfo|I  (esc)
  \t- Show device information (esc)
  [1]
  $ rukctl /dev/tvruk0 update
  Too few arguments for update
  
  \tupdate|U package|pkg=<package file> (esc)
  \t- Update device firmware package (esc)
  [1]
  $ rukctl /dev/tvruk0 i
  Too few arguments for i
  
  \treg_rw|i <reg address> [value to write in hex] (esc)
  \t- Read/Write register (esc)
  [1]
  $ rukctl /dev/tvruk0 p extra
  Too many arguments for p
  
  \tping|p  (esc)
  \t- Ping device for responsiveness (esc)
  [1]

Names match case-sensitively, long or short.

  $ rukctl /dev/tvruk0 INFO
  Unknown command 'INFO'
  [255]
  $ rukctl /dev/tvruk0 Ping
  Unknown command 'Ping'
  [255]
  $ rukctl /dev/tvruk0 p
  Firmware responded with Hello!
  $ rukctl /dev/tvruk0 vpd extra words
  Too many arguments for vpd
  
  \tvpd|vpd  (esc)
  \t- Print Vital Product Data(VPD) info (esc)
  [1]

The device node must exist and be a character device.

  $ touch regular
  $ rukctl regular ping
  File regular is not a character device
  [255]
  $ rukctl /nonexistent/tvruk9 ping
  Cannot stat file /nonexistent/tvruk9
  stat: No such file or directory
  [255]
  $ rukctl /dev/tvruk1 ping
  Cannot stat file /dev/tvruk1
  stat: No such file or directory
  [255]

A path that stats as the card's node but opens as something else (it was
swapped between the two steps) is refused too: the opened file is checked.

  $ LD_PRELOAD="$STAT_SHIM" SHIM_CHARDEV_PATH=regular SHIM_CHARDEV_AS=/dev/tvruk0 rukctl regular ping
  File regular is not a character device
  [255]
