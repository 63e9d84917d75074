The update command's sub-commands and options, and the raw EEPROM and SSD
firmware commands, which move a file's bytes with one request each.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null

-H (any case) lists the sub-commands and succeeds; a second argument is then
ignored.

  $ rukctl /dev/tvruk0 update -H
  Usage:\tpackage|pkg=<package file>\t\tOR (esc)
  \tfirmware|fw=<firmware file>\t\tOR (esc)
  \tssd_firmware|ssdfw=<ssd firmware file>\tOR (esc)
  \teeprom|ep=<eeprom image file>\t\tOR (esc)
  \tbootloader|bl=<boot loader file>\tOR (esc)
  \tdevice_config|cfg=<device config file> (esc)
  $ rukctl /dev/tvruk0 update -h whatever
  Usage:\tpackage|pkg=<package file>\t\tOR (esc)
  \tfirmware|fw=<firmware file>\t\tOR (esc)
  \tssd_firmware|ssdfw=<ssd firmware file>\tOR (esc)
  \teeprom|ep=<eeprom image file>\t\tOR (esc)
  \tbootloader|bl=<boot loader file>\tOR (esc)
  \tdevice_config|cfg=<device config file> (esc)

Sub-command names compare with letter case and need a file after '='. The
message shows the sub-command word, or the whole argument when it has no
word before a '='.

  $ rukctl /dev/tvruk0 update PKG=new.pkg
  Invalid command option: PKG
  [255]
  $ rukctl /dev/tvruk0 update fw
  Invalid command option: fw
  [255]
  $ rukctl /dev/tvruk0 update fw=
  Invalid command option: fw
  [255]
  $ rukctl /dev/tvruk0 update foo=bar
  Invalid command option: foo
  [255]
  $ rukctl /dev/tvruk0 update ==
  Invalid command option: ==
  [255]
  $ rukctl /dev/tvruk0 update =pkg
  Invalid command option: =pkg
  [255]

A second argument must be -f or -force in any case.

  $ rukctl /dev/tvruk0 update pkg=new.pkg -x
  Unknown option -x
  [255]
  $ ruksim log card

The argument is cut at its first '=' only: the file name is all the rest,
further '=' included.

  $ rukctl /dev/tvruk0 update pkg==new.pkg
  updating package: =new.pkg
  can't open input file =new.pkg, -1
  can't open input file: No such file or directory
  [255]
  $ rukctl /dev/tvruk0 update pkg=a=b -FORCE
  updating package: a=b
  can't open input file a=b, -1
  can't open input file: No such file or directory
  [255]

update_eeprom sends a file of up to 256 bytes unchanged; read_eeprom writes
the EEPROM's 256 bytes to standard output.

  $ for i in $(seq 0 255); do printf "\\$(printf %o $((i ^ 0x5a)))"; done > ee256.bin
  $ rukctl /dev/tvruk0 update_eeprom ee256.bin
  $ rukctl /dev/tvruk0 read_eeprom > back.bin
  $ wc -c < back.bin
  256
  $ cmp ee256.bin back.bin
  $ head -c 257 /dev/zero > ee257.bin
  $ rukctl /dev/tvruk0 ue ee257.bin
  File size (257) too large for eeprom. Max size: 256
  [255]
  $ rukctl /dev/tvruk0 re | cmp - ee256.bin

A short image is written at the start of the EEPROM; an empty or missing file
is refused before any request.

  $ printf 'AB' > ee2.bin
  $ rukctl /dev/tvruk0 update_eeprom ee2.bin
  $ rukctl /dev/tvruk0 read_eeprom | head -c 4 | od -An -tx1
   41 42 58 59
  $ : > empty.bin
  $ rukctl /dev/tvruk0 update_eeprom empty.bin
  Failed to mmap eeprom file
  mmap: Invalid argument
  [255]
  $ rukctl /dev/tvruk0 update_eeprom missing.bin
  Failed to open file missing.bin
  open: No such file or directory
  [255]
  $ ruksim fail card EEPROM_UPDATE EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 update_eeprom ee2.bin
  EEPROM Updated failed! err: -1
  [255]
  $ ruksim fail card EEPROM_READ EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 read_eeprom
  EEPROM read failed! err: -1
  [255]
  $ rukctl /dev/tvruk0 read_eeprom > /dev/full
  write to stdout failed!
  write: No space left on device
  [255]

update_ssd sends the SSD firmware file as it is and prints nothing on
success.

  $ printf 'SSDFW-9 payload' > ssd.bin
  $ rukctl /dev/tvruk0 update_ssd ssd.bin
  $ rukctl /dev/tvruk0 us empty.bin
  Failed to mmap ssd firmware file
  mmap: Invalid argument
  [255]
  $ rukctl /dev/tvruk0 us missing.bin
  Failed to open file missing.bin
  open: No such file or directory
  [255]
  $ ruksim fail card SSD_FW_UPDATE EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 us ssd.bin
  Update SSD FW ioctl failed: -1
  ioctl: Input/output error
  [255]
