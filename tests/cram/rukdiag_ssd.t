rukdiag's SSD commands: the IDENTIFY DEVICE fields and the SSD firmware
update.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null

t shows seven fields of the SSD's IDENTIFY DEVICE page. Text fields hold two
characters per word, the first in the high byte, and keep their padding
blanks.

  $ rukdiag /dev/tvruk0 t
  General Config\t\t: 0040 (esc)
  Serial Number\t\t: RS2411A0457          (esc)
  Firmware Rev\t\t: SF3.1.0  (esc)
  Model Number\t\t: RUK-SSD 256G                             (esc)
  Max Block Txfr\t\t: 8010 (esc)
  Capabilities\t\t: 2f00 (esc)
  Queue Depth\t\t: 31 (esc)
  $ ruksim log card
  SSD_IDENTIFY = 0

Serial-number words 0x4453, 0x3130 begin the text with D, S, 1, 0; a firmware
revision of blanks shows as eight blanks.

  $ ruksim set card 'info.r_ssd_sn=DS1000042' 'info.r_ssd_fw_ver=        '
  $ rukdiag /dev/tvruk0 t | sed -n 2,3p | cat -A
  Serial Number^I^I: DS1000042           $
  Firmware Rev^I^I:         $

A NUL byte inside a text field ends what is shown of it.

  $ ruksim set card 'info.r_ssd_fw_ver=AB\x00CD'
  $ rukdiag /dev/tvruk0 t | sed -n 3p | cat -A
  Firmware Rev^I^I: AB$

Without a reachable SSD the request fails.

  $ ruksim set card status.r_ssd_stat=0
  $ rukdiag /dev/tvruk0 t
  Driver returned error: -1
  [255]
  $ ruksim set card status.r_ssd_stat=2

u hands the whole file to the card unchanged and prints nothing.

  $ ruksim log card --clear
  $ printf 'SSDFW%.0s' $(seq 1 2000) > ssd.bin
  $ rukdiag /dev/tvruk0 u ssd.bin
  $ cmp ssd.bin card/ssd_fw.bin
  $ ruksim log card
  SSD_FW_UPDATE {file_size=10000} = 0

Without a file name u says so; a missing file gets the open message and the
system's error line.

  $ rukdiag /dev/tvruk0 u
  firmware image file missing
  [255]
  $ rukdiag /dev/tvruk0 u missing.bin
  Failed to open file missing.bin
  open: No such file or directory
  [255]

An empty file cannot be mapped; a directory is not a firmware file at all.

  $ touch empty.bin
  $ rukdiag /dev/tvruk0 u empty.bin
  Failed to mmap firmware file
  mmap: Invalid argument
  [255]
  $ mkdir fwdir
  $ rukdiag /dev/tvruk0 u fwdir
  fwdir is not a regular file
  [255]

The request carries a 32-bit size, so a file above 4 GiB is refused as too
large instead of being sent cut short.

  $ truncate -s 5G big.bin
  $ rukdiag /dev/tvruk0 u big.bin
  Failed to mmap firmware file
  mmap: File too large
  [255]
  $ rm big.bin

A refusal by the card prints the driver's result.

  $ ruksim log card --clear
  $ ruksim fail card SSD_FW_UPDATE EIO --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 u ssd.bin
  Driver returned error: -1
  [255]
