A value the card could not give is a failure, never a value: a report that
needs it says what failed and exits non-zero (255, as every other failed
command of these tools), and shows no zero, no board 0.0 and no shortened
report in its place. Each row below is a request made to fail (ruksim fail
REQUEST ERRNO [when]) and the command run against it: its messages, its
status, and a check that the card's memories are byte for byte what they
were. A record that could not be read is never written over, and a
board that could not be read is not asked of the operator.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null
  $ . "$TESTDIR/new_package.sh"
  $ mems="flash.bin nvsram.bin eeprom.bin regs.bin state.json"
  $ while IFS='|' read -r fault cmd; do
  >   echo "== $fault:$cmd"
  >   mkdir -p snap; for m in $mems; do cp "card/$m" snap/; done
  >   ruksim fail card $fault > /dev/null
  >   timeout 60 ruksim run --card "$card_node=$PWD/card" -- $cmd < /dev/null > out 2>&1
  >   echo "[$?]"
  >   grep -v -e '^VPD' -e '^Key' -e '^Value' -e '^WWN' -e '^Sub' -e '^Product' -e '^Stored' \
  >     -e '^Calculated' out
  >   ruksim fail card --clear > /dev/null
  >   for m in $mems; do cmp -s "card/$m" "snap/$m" || echo "card changed: $m"; done
  > done <<'ROWS'
  > SET_FLASH_WINDOW EIO | rukctl /dev/tvruk0 vpd
  > MMAP_FLASH EIO | rukctl /dev/tvruk0 vpd
  > SET_FLASH_WINDOW EIO | rukctl /dev/tvruk0 vpd old
  > SET_FLASH_WINDOW EIO --after 2 | rukctl /dev/tvruk0 vpd old
  > SET_FLASH_WINDOW EIO | rukctl /dev/tvruk0 info
  > MMAP_FLASH ENOMEM | rukctl /dev/tvruk0 info v
  > SET_FLASH_WINDOW EIO --after 1 | rukctl /dev/tvruk0 info
  > SET_FLASH_WINDOW ETIME | rukctl /dev/tvruk0 info
  > SET_FLASH_WINDOW EIO | rukdiag /dev/tvruk0 I
  > MMAP_FLASH EIO | rukdiag /dev/tvruk0 I
  > DRV_VERSION EIO | rukctl /dev/tvruk0 info
  > DRV_VERSION EIO | rukctl /dev/tvruk0 info v
  > DRV_VERSION EIO | rukdiag /dev/tvruk0 I
  > GET_BACKUP_STATS EIO | rukctl /dev/tvruk0 info v
  > SET_FLASH_WINDOW EIO --times 1 | rukctl /dev/tvruk0 convert_vpd
  > SET_FLASH_WINDOW EIO --times 1 | rukctl /dev/tvruk0 update pkg=new.pkg
  > ROWS
  == SET_FLASH_WINDOW EIO : rukctl /dev/tvruk0 vpd
  [255]
  remap error
  Unable to read vpd information, ret -1.
  == MMAP_FLASH EIO : rukctl /dev/tvruk0 vpd
  [255]
  mmap error
  Unable to read vpd information, ret -1.
  == SET_FLASH_WINDOW EIO : rukctl /dev/tvruk0 vpd old
  [255]
  remap error
  Unable to read vpd information, ret -1.
  == SET_FLASH_WINDOW EIO --after 2 : rukctl /dev/tvruk0 vpd old
  [255]
  ---------------------------------------------------
  remap error
  Unable to read vpd information, ret -1.
  == SET_FLASH_WINDOW EIO : rukctl /dev/tvruk0 info
  [255]
  remap error
  Unable to read vpd information, ret -1.
  Failed to read VPD Data!
  ioctl: Input/output error
  Failed to get the device info
  == MMAP_FLASH ENOMEM : rukctl /dev/tvruk0 info v
  [255]
  mmap error
  Unable to read vpd information, ret -1.
  Failed to read VPD Data!
  ioctl: Cannot allocate memory
  Failed to get the device info
  == SET_FLASH_WINDOW EIO --after 1 : rukctl /dev/tvruk0 info
  [255]
  Unable to read vpd information, ret 0.
  Failed to read VPD Data!
  ioctl: Input/output error
  Failed to get the device info
  == SET_FLASH_WINDOW ETIME : rukctl /dev/tvruk0 info
  [255]
  remap error
  Unable to read vpd information, ret -1.
  Failed to read VPD Data!
  Device is busy. Please try later
  == SET_FLASH_WINDOW EIO : rukdiag /dev/tvruk0 I
  [255]
  remap error
  Unable to read vpd information, ret -1.
  Failed to read VPD Data!
  Failed to get the device info
  == MMAP_FLASH EIO : rukdiag /dev/tvruk0 I
  [255]
  mmap error
  Unable to read vpd information, ret -1.
  Failed to read VPD Data!
  Failed to get the device info
  == DRV_VERSION EIO : rukctl /dev/tvruk0 info
  [255]
  DRV_VERSION call failed!
  ioctl: Input/output error
  ioctl: Input/output error
  Failed to get the device info
  == DRV_VERSION EIO : rukctl /dev/tvruk0 info v
  [255]
  DRV_VERSION call failed!
  ioctl: Input/output error
  ioctl: Input/output error
  Failed to get the device info
  == DRV_VERSION EIO : rukdiag /dev/tvruk0 I
  [255]
  DRV_VERSION call failed!
  ioctl: Input/output error
  Failed to get the device info
  == GET_BACKUP_STATS EIO : rukctl /dev/tvruk0 info v
  [255]
  Get Backup Stats failed: -1
  ioctl: Input/output error
  ioctl: Input/output error
  Failed to get the device info
  == SET_FLASH_WINDOW EIO --times 1 : rukctl /dev/tvruk0 convert_vpd
  [255]
  remap error
  Unable to read vpd information, ret -1.
  == SET_FLASH_WINDOW EIO --times 1 : rukctl /dev/tvruk0 update pkg=new.pkg
  [255]
  updating package: new.pkg
  remap error
  Unable to read vpd information, ret -1.
  Failed to read VPD Data!

The short report of a card whose data is not valid shows the backup log
too, so there the backup statistics are needed as well.

  $ ruksim set card info.r_flags=0x10F
  $ ruksim fail card GET_BACKUP_STATS EIO > /dev/null
  $ rukdiag /dev/tvruk0 I
  Get Backup Stats failed: -1
  ioctl: Input/output error
  Failed to get the device info
  [255]
  $ ruksim fail card --clear > /dev/null
  $ ruksim set card info.r_flags=0x10E

Without a version-2 record the board comes from the version-1 record: a
read of that which fails is a failure as well, not a board 0.0 (a board
whose data names no revision still shows 0.0, see rukctl_reports.t).

  $ ruksim board card erase v2 > /dev/null
  $ ruksim fail card SET_FLASH_WINDOW EIO --after 2 > /dev/null
  $ rukctl /dev/tvruk0 info
  remap error
  Unable to read vpd information, ret -1.
  Failed to read VPD V1 Data!
  ioctl: Input/output error
  Failed to get the device info
  [255]
  $ ruksim fail card --clear > /dev/null

The report is JSON whatever text the card holds: each row puts text in a
field of the card, of its width (ruksim's \xHH for a byte), and the report parses as JSON
and gives the text back, a byte that is not UTF-8 as U+FFFD. The serial
number is shown up to its first byte that is not printable.

  $ ruksim board card v2 board=2.0 > /dev/null
  $ while read -r field key width value; do
  >   ruksim set card "info.$field=$value"
  >   rukctl /dev/tvruk0 info > report.json
  >   echo "$field: [$?]"
  >   python3 -m json.tool report.json > /dev/null || echo "not JSON"
  >   python3 -c '
  > import json, re, sys
  > field, key, width, value = sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
  > raw = re.sub(rb"\\x([0-9a-fA-F]{2})", lambda m: bytes([int(m.group(1), 16)]),
  >              value.encode()).split(b"\0")[0][:width]
  > if field == "r_sn":
  >     raw = re.match(rb"[\x20-\x7e]*", raw).group(0)
  > group, name = key.split(".")
  > shown = json.load(open(sys.argv[1], encoding="utf-8"))[group][name]
  > want = raw.decode("utf-8", "replace")
  > print("  ", ascii(shown), "round trip" if shown == want else "differs: " + ascii(want))
  > ' report.json "$field" "$key" "$width" "$value"
  > done <<'ROWS'
  > r_fw_ver versions.firmware 64 RUK "2.4"\x5c\x0a\xff
  > r_fw_ver versions.firmware 64 \x01\x08\x09\x0b\x0c\x0d\x1f\x7f
  > r_fw_ver versions.firmware 64 \xe2\x82\xac \xf0\x9f\x98\x80 \xc3\xa9
  > r_fw_ver versions.firmware 64 \xc0\xaf\xed\xa0\x80\xe2\x82"\xf4\x90
  > r_ssd_fw_ver versions.ssdFirmware 8 \xe2\x82\xac"\x5c\x0a\xe2\x82
  > r_sn serialNumbers.device 23 RK"12\x5c34\x0aX
  > r_ssd_sn serialNumbers.ssd 20 S"N\x5c\x09\xff\xe2\x82\xac
  > ROWS
  r_fw_ver: [0]
     'RUK "2.4"\\\n\ufffd' round trip
  r_fw_ver: [0]
     '\x01\x08\t\x0b\x0c\r\x1f\x7f' round trip
  r_fw_ver: [0]
     '\u20ac \U0001f600 \xe9' round trip
  r_fw_ver: [0]
     '\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd"\ufffd\ufffd' round trip
  r_ssd_fw_ver: [0]
     '\u20ac"\\\n\ufffd' round trip
  r_sn: [0]
     'RK"12\\34' round trip
  r_ssd_sn: [0]
     'S"N\\\t\ufffd\u20ac' round trip
