ruk plan: what updating a card from a package would do, as a table for
people and a JSON document for scripts. Nothing is written to the card.
The card runs RUK-FW 2.4.1 on board 3.2; new.pkg is RUK-PKG 2.5.0 for boards
3.2 and 3.0, every image newer than the card's.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null
  $ . "$TESTDIR/../cram/new_package.sh"
  $ cp card/flash.bin flash.before

A new package: every image is applied, and the firmware starts at the next
reset. The card may be named by its serial number.

  $ ruk plan /dev/tvruk0 new.pkg
  Package new.pkg: RUK-PKG 2.5.0, for boards 3.0 and 3.2
  Card /dev/tvruk0 (serial RK2411000123): board 3.2, package RUK-PKG 2.4.1
  
    TYPE          CARD                PACKAGE         ACTION
    bootloader    RUK-BOOT 1.6.2  ->  RUK-BOOT 1.7.0  apply
    ddr_config    7               ->  8               apply
    eeprom        3               ->  4               apply
    firmware      RUK-FW 2.4.1    ->  RUK-FW 2.5.0    apply
    ssd_firmware  SF3.1.0         ->  SF3.2.0         apply
  
  5 images would be written; the firmware starts at the next reset.
  $ ruk plan RK2411000123 new.pkg | head -n 2
  Package new.pkg: RUK-PKG 2.5.0, for boards 3.0 and 3.2
  Card /dev/tvruk0 (serial RK2411000123): board 3.2, package RUK-PKG 2.4.1
  $ ruk --json plan /dev/tvruk0 new.pkg | tee plan.json | valid ruk-plan
  valid
  $ cat plan.json
  {
    "package": {
      "file": "new.pkg",
      "version": "RUK-PKG 2.5.0",
      "interruptible": true,
      "boards": [
        "3.0",
        "3.2"
      ],
      "images": [
        {
          "type": "bootloader",
          "version": "RUK-BOOT 1.7.0"
        },
        {
          "type": "ddr_config",
          "version": "8"
        },
        {
          "type": "eeprom",
          "version": "4"
        },
        {
          "type": "firmware",
          "version": "RUK-FW 2.5.0"
        },
        {
          "type": "ssd_firmware",
          "version": "SF3.2.0"
        }
      ]
    },
    "card": {
      "node": "/dev/tvruk0",
      "serial": "RK2411000123",
      "boardRevision": "3.2",
      "compatible": true,
      "package": {
        "card": "RUK-PKG 2.4.1",
        "package": "RUK-PKG 2.5.0"
      },
      "images": [
        {
          "type": "bootloader",
          "version": "RUK-BOOT 1.7.0",
          "card": "RUK-BOOT 1.6.2",
          "action": "apply",
          "downgrade": false
        },
        {
          "type": "ddr_config",
          "version": "8",
          "card": "7",
          "action": "apply",
          "downgrade": false
        },
        {
          "type": "eeprom",
          "version": "4",
          "card": "3",
          "action": "apply",
          "downgrade": false
        },
        {
          "type": "firmware",
          "version": "RUK-FW 2.5.0",
          "card": "RUK-FW 2.4.1",
          "action": "apply",
          "downgrade": false
        },
        {
          "type": "ssd_firmware",
          "version": "SF3.2.0",
          "card": "SF3.1.0 ",
          "action": "apply",
          "downgrade": false
        }
      ],
      "recordRepair": false,
      "changes": 5
    }
  }
  $ cmp card/flash.bin flash.before

actions shows a plan's image lines from its JSON document.

  $ actions() {
  >   ruk --json plan /dev/tvruk0 "$1" > plan.json; echo "[$?]"
  >   valid ruk-plan < plan.json
  >   python3 -c 'import json, sys
  > c = json.load(open("plan.json"))["card"]
  > print("changes %d, record repair %s" % (c["changes"], c["recordRepair"]))
  > for i in c["images"]:
  >     print("%-12s %s -> %s %s%s" % (i["type"], i["card"], i["version"], i["action"],
  >                                    " downgrade" if i["downgrade"] else ""))'
  > }

After an update, before the reset that starts the new firmware: the firmware
waits for its reset, and the images the card reports only after a reset are
applied again.

  $ rukctl /dev/tvruk0 update pkg=new.pkg > /dev/null
  [5]
  $ ruk plan /dev/tvruk0 new.pkg
  Package new.pkg: RUK-PKG 2.5.0, for boards 3.0 and 3.2
  Card /dev/tvruk0 (serial RK2411000123): board 3.2, package RUK-PKG 2.5.0
  
    TYPE          CARD                PACKAGE         ACTION
    bootloader    RUK-BOOT 1.7.0  ->  RUK-BOOT 1.7.0  current
    ddr_config    7               ->  8               apply
    eeprom        3               ->  4               apply
    firmware      RUK-FW 2.4.1    ->  RUK-FW 2.5.0    reset_pending
    ssd_firmware  SF3.1.0         ->  SF3.2.0         apply
  
  3 images would be written.
  Firmware RUK-FW 2.5.0 waits for a reset: run `ruk reset /dev/tvruk0`.
  $ actions new.pkg
  [0]
  valid
  changes 3, record repair False
  bootloader   RUK-BOOT 1.7.0 -> RUK-BOOT 1.7.0 current
  ddr_config   7 -> 8 apply
  eeprom       3 -> 4 apply
  firmware     RUK-FW 2.4.1 -> RUK-FW 2.5.0 reset_pending
  ssd_firmware SF3.1.0  -> SF3.2.0 apply

After the reset, the card has the whole package.

  $ rukctl /dev/tvruk0 reset
  Firmware Reset successful
  $ ruk plan /dev/tvruk0 new.pkg
  Package new.pkg: RUK-PKG 2.5.0, for boards 3.0 and 3.2
  Card /dev/tvruk0 (serial RK2411000123): board 3.2, package RUK-PKG 2.5.0
  
    TYPE          CARD                PACKAGE         ACTION
    bootloader    RUK-BOOT 1.7.0  ->  RUK-BOOT 1.7.0  current
    ddr_config    8               ->  8               current
    eeprom        4               ->  4               current
    firmware      RUK-FW 2.5.0    ->  RUK-FW 2.5.0    current
    ssd_firmware  SF3.2.0         ->  SF3.2.0         current
  
  Nothing to do: the card has every image of the package.
  $ actions new.pkg
  [0]
  valid
  changes 0, record repair False
  bootloader   RUK-BOOT 1.7.0 -> RUK-BOOT 1.7.0 current
  ddr_config   8 -> 8 current
  eeprom       4 -> 4 current
  firmware     RUK-FW 2.5.0 -> RUK-FW 2.5.0 current
  ssd_firmware SF3.2.0 -> SF3.2.0 current

An older package is a downgrade: each older image is marked.

  $ rukpkg image oldboot.img --type bootloader --ver "RUK-BOOT 1.5.0" --ld-addr 0 boot.bin
  $ rukpkg image oldddr.img --type ddr_config --ver 6 --ld-addr 0x200000 ddr.bin
  $ rukpkg image oldee.img --type eeprom --ver 2 ee.bin
  $ rukpkg image oldfw.img --type firmware --ver "RUK-FW 2.4.0" fw.bin
  $ rukpkg image oldssd.img --type ssd_fw --ver SF3.0.9 ssd.bin
  $ rukpkg package old.pkg --ver "RUK-PKG 2.4.0" --support 3.2 oldboot.img oldddr.img oldee.img oldfw.img oldssd.img
  $ ruk plan /dev/tvruk0 old.pkg
  Package old.pkg: RUK-PKG 2.4.0, for board 3.2
  Card /dev/tvruk0 (serial RK2411000123): board 3.2, package RUK-PKG 2.5.0
  
    TYPE          CARD                PACKAGE         ACTION
    bootloader    RUK-BOOT 1.7.0  ->  RUK-BOOT 1.5.0  apply (older: downgrade)
    ddr_config    8               ->  6               apply (older: downgrade)
    eeprom        4               ->  2               apply (older: downgrade)
    firmware      RUK-FW 2.5.0    ->  RUK-FW 2.4.0    apply (older: downgrade)
    ssd_firmware  SF3.2.0         ->  SF3.0.9         apply (older: downgrade)
  
  5 images would be written (5 older than the card's: downgrade); the firmware starts at the next reset.
  $ actions old.pkg
  [0]
  valid
  changes 5, record repair False
  bootloader   RUK-BOOT 1.7.0 -> RUK-BOOT 1.5.0 apply downgrade
  ddr_config   8 -> 6 apply downgrade
  eeprom       4 -> 2 apply downgrade
  firmware     RUK-FW 2.5.0 -> RUK-FW 2.4.0 apply downgrade
  ssd_firmware SF3.2.0 -> SF3.0.9 apply downgrade

A package for another board is planned and shown, with status 5: an update
would refuse it. So is any package for a card whose board is unknown.

  $ rukpkg package other.pkg --ver "RUK-PKG 9" --support 3.1 boot.img ddr.img ee.img fw.img ssd.img
  $ ruk plan /dev/tvruk0 other.pkg
  Package other.pkg: RUK-PKG 9, for board 3.1
  Card /dev/tvruk0 (serial RK2411000123): board 3.2, package RUK-PKG 2.5.0
  
    TYPE          CARD                PACKAGE         ACTION
    bootloader    RUK-BOOT 1.7.0  ->  RUK-BOOT 1.7.0  current
    ddr_config    8               ->  8               current
    eeprom        4               ->  4               current
    firmware      RUK-FW 2.5.0    ->  RUK-FW 2.5.0    current
    ssd_firmware  SF3.2.0         ->  SF3.2.0         current
  
  The package is not for board 3.2: an update would be refused.
  [5]
  $ ruk --json plan /dev/tvruk0 other.pkg | tee plan.json | valid ruk-plan
  valid
  $ grep -E '"(boardRevision|compatible)"' plan.json
      "boardRevision": "3.2",
      "compatible": false,
  $ cp -r card unknown
  $ ruksim board unknown erase v2 v1 > /dev/null
  $ ruksim run --card unknown -- ruk plan /dev/tvruk0 new.pkg > plan.txt
  [5]
  $ tail -n 1 plan.txt
  The card's board revision is unknown: an update would be refused.
  $ ruksim run --card unknown -- ruk --json plan /dev/tvruk0 new.pkg | tee plan.json | valid ruk-plan
  valid
  $ grep boardRevision plan.json || echo "no board revision"
  no board revision

A bad package, or none, is refused before the card is asked: the library's
words go to standard error, naming the file as given, and into the JSON
error.

  $ head -c 100 new.pkg > short.pkg
  $ ruk plan /dev/tvruk0 short.pkg
  Package file too short (100 bytes)
  ruk: package short.pkg refused
  [5]
  $ ruk --json plan /dev/tvruk0 short.pkg 2> /dev/null | tee plan.json | valid ruk-plan
  valid
  $ cat plan.json
  {
    "error": {
      "code": "refused",
      "message": "package short.pkg refused: Package file too short (100 bytes)"
    }
  }
  $ ruk plan /dev/tvruk0 missing.pkg
  can't open input file missing.pkg, -1
  can't open input file: No such file or directory
  ruk: package missing.pkg refused
  [5]

A card that cannot be planned: none by that name, a busy one (another
program's update holds it, caught at its firmware slot), a firmware that
does not answer.

  $ ruk plan /dev/tvruk5 new.pkg
  ruk: /dev/tvruk5: open: No such file or directory
  [2]
  $ ruk plan RK0000 new.pkg
  ruk: no card has the serial number 'RK0000'
  [2]
  $ ruksim hold card SET_FLASH_WINDOW --arg 0x260000
  $ rukctl /dev/tvruk0 update fw=fw.img > /dev/null &
  $ ruksim hold card wait
  $ ruk plan /dev/tvruk0 new.pkg
  Device is busy. Please try later
  ruk: /dev/tvruk0 is busy: another program keeps the card
  [3]
  $ ruk --json plan /dev/tvruk0 new.pkg 2> /dev/null | tee plan.json | valid ruk-plan
  valid
  $ cat plan.json
  {
    "error": {
      "code": "busy",
      "message": "/dev/tvruk0 is busy: another program keeps the card: Device is busy. Please try later"
    }
  }
  $ ruksim hold card release
  $ wait
  $ ruksim set card fw.silent=1
  $ ruk plan /dev/tvruk0 new.pkg
  ruk: /dev/tvruk0: the card's firmware does not answer (Timer expired)
  [4]
  $ ruk --json plan /dev/tvruk0 new.pkg | valid ruk-plan
  valid
  $ ruksim set card fw.silent=0

A plan needs a card and a package.

  $ ruk plan /dev/tvruk0
  ruk: ruk plan takes [--json] CARD PACKAGE (see ruk --help)
  [1]
