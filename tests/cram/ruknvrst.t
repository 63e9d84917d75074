ruknvrst resets or sets the supercap calibration values kept in the NVSRAM
as big-endian 32-bit words, and dumps their block.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null
  $ nvs_word() { od -An -tx1 -j "$1" -N 4 card/nvsram.bin; }

With only the device file it prints the caution, the usage and the visible
command, and fails; hidden lists all five.

  $ ruknvrst /dev/tvruk0
  
  CAUTION: This tool modifies onboard stored values. Using incorrect
  values may cause the board to not function properly
  
  Usage: ruknvrst <device file> <cmd> [arguments]
  Commands:
  \tvmin  (esc)
  \t- Reset calibrated minimum charging voltage (esc)
  [255]
  $ ruknvrst /dev/tvruk0 hidden
  
  CAUTION: This tool modifies onboard stored values. Using incorrect
  values may cause the board to not function properly
  
  Usage: ruknvrst <device file> <cmd> [arguments]
  Commands:
  \tvmin  (esc)
  \t- Reset calibrated minimum charging voltage (esc)
  
  \tvtrim  (esc)
  \t- Reset calibrated trim voltage (esc)
  
  \tcap <capacitor value> (esc)
  \t- Set capacitance value (esc)
  
  \tdumpall  (esc)
  \t- dump all stored values (esc)
  
  \thidden  (esc)
  \t- print all/hidden commands (esc)
  $ ruknvrst /dev/tvruk0 H > /dev/null

vmin resets the minimum charging voltage, or sets it within 4500 to 5100 mV
(base prefixes accepted); the word at 0x440 holds it, high byte first.

  $ ruknvrst /dev/tvruk0 vmin
  Resetting minimum charging voltage
  $ nvs_word 0x440
   ff ff ff ff
  $ ruknvrst /dev/tvruk0 vmin 4800
  Setting minimum charging voltage to 4800 mV
  $ nvs_word 0x440
   00 00 12 c0
  $ ruknvrst /dev/tvruk0 vmin 4500
  Setting minimum charging voltage to 4500 mV
  $ ruknvrst /dev/tvruk0 vmin 5100
  Setting minimum charging voltage to 5100 mV
  $ ruknvrst /dev/tvruk0 vmin 0x1194
  Setting minimum charging voltage to 4500 mV
  $ ruknvrst /dev/tvruk0 vmin 4499
  Voltage value out of range
  [255]
  $ ruknvrst /dev/tvruk0 vmin 5101
  Voltage value out of range
  [255]
  $ ruknvrst /dev/tvruk0 vmin abc
  Invalid number: abc
  [255]
  $ nvs_word 0x440
   00 00 11 94

A number beyond 32 bits does not wrap into range.

  $ ruknvrst /dev/tvruk0 vmin 4294971796
  Voltage value out of range
  [255]
  $ nvs_word 0x440
   00 00 11 94

vtrim takes at most 75 mV and cap at most 80; text that is not wholly a
number is refused and nothing is stored.

  $ ruknvrst /dev/tvruk0 vtrim
  Resetting trim voltage
  $ ruknvrst /dev/tvruk0 vtrim 75
  Setting trim voltage to 75 mV
  $ nvs_word 0x43c
   00 00 00 4b
  $ ruknvrst /dev/tvruk0 vtrim 76
  Trim voltage is high (<= 75 mV)
  [255]
  $ ruknvrst /dev/tvruk0 cap 80
  Setting capacitance to 80 F
  $ nvs_word 0x424
   00 00 00 50
  $ ruknvrst /dev/tvruk0 cap 81
  Capacitor value too high (<= 80 mV)
  [255]
  $ ruknvrst /dev/tvruk0 cap x
  Invalid number: x
  [255]
  $ nvs_word 0x424
   00 00 00 50

Argument counts are checked against the row, with the row's usage.

  $ ruknvrst /dev/tvruk0 cap
  Too few arguments for cap
  
  \tcap <capacitor value> (esc)
  \t- Set capacitance value (esc)
  [1]
  $ ruknvrst /dev/tvruk0 dump extra
  Too many arguments for dump
  
  \tdumpall  (esc)
  \t- dump all stored values (esc)
  [1]
  $ ruknvrst /dev/tvruk0 vmin 1 2
  Too many arguments for vmin
  
  \tvmin  (esc)
  \t- Reset calibrated minimum charging voltage (esc)
  [1]
  $ ruknvrst /dev/tvruk0 reset
  Unknown command 'reset'
  [255]

dumpall shows indices 256 to 383; 256 lies outside the block and reads
FFFFFFFF even when its word holds something else.

  $ ruknvrst /dev/tvruk0 dumpall > dump.txt
  $ wc -l < dump.txt
  128
  $ head -1 dump.txt
  [256] : FFFFFFFF
  $ grep -E '^\[(265|271|272|383)\]' dump.txt
  [265] : 00000050
  [271] : 0000004B
  [272] : 00001194
  [383] : FFFFFFFF
  $ printf '\x12\x34\x56\x78' | dd of=card/nvsram.bin bs=1 seek=1024 conv=notrunc status=none
  $ ruknvrst /dev/tvruk0 dump | sed -n 1,2p
  [256] : FFFFFFFF
  [257] : FFFFFFFF

The device must be a character device and its window must map.

  $ touch plain
  $ ruknvrst plain vmin
  File plain is not a character device
  [255]
  $ ruksim fail card MMAP_NVSRAM ENOMEM --times 1 > /dev/null
  $ ruknvrst /dev/tvruk0 vmin
  mmap error
  [255]
