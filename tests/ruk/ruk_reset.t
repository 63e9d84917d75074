ruk reset: a firmware reset, the wait until the firmware answers again, and
what the card runs then. How long the firmware took to answer depends on
the host: the transcript shows it as S.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null
  $ . "$TESTDIR/../cram/new_package.sh"
  $ took() { sed -E 's/after [0-9]+\.[0-9] s/after S s/; s/"secondsToAnswer": [0-9.e-]+/"secondsToAnswer": S/'; }

A card updated with new.pkg (RUK-PKG 2.5.0) still runs RUK-FW 2.4.1 and
its old EEPROM, DDR configuration and SSD firmware; after the reset it runs
every image of the package, and no firmware waits any more.

  $ rukctl /dev/tvruk0 update pkg=new.pkg > /dev/null
  [5]
  $ ruk list
  NODE         SERIAL        BOARD  FIRMWARE      STATE
  /dev/tvruk0  RK2411000123  3.2    RUK-FW 2.4.1  reset pending (RUK-FW 2.5.0 starts at the next reset)
  $ ruk reset /dev/tvruk0 | took
  /dev/tvruk0 (serial RK2411000123)
  The firmware was reset and answered after S s; it runs:
    Firmware            RUK-FW 2.5.0
    Package             RUK-PKG 2.5.0
    Boot loader         RUK-BOOT 1.7.0
    SSD firmware        SF3.2.0
    EEPROM revision     4
    DDR configuration   8
    Reset pending       no
  $ ruk list
  NODE         SERIAL        BOARD  FIRMWARE      STATE
  /dev/tvruk0  RK2411000123  3.2    RUK-FW 2.5.0  ok

The same in JSON, the card named by its serial number.

  $ ruk --json reset RK2411000123 | tee reset.json | valid ruk-reset
  valid
  $ took < reset.json
  {
    "card": {
      "node": "/dev/tvruk0",
      "serial": "RK2411000123"
    },
    "secondsToAnswer": S,
    "versions": {
      "firmware": "RUK-FW 2.5.0",
      "package": "RUK-PKG 2.5.0",
      "bootloader": "RUK-BOOT 1.7.0",
      "ssdFirmware": "SF3.2.0",
      "eeprom": "4",
      "ddrConfig": "8"
    },
    "resetPending": false
  }

A firmware that does not answer after the reset (its information requests
time out) is waited for up to --timeout seconds, then given up: status 4.
A firmware already silent does not take the reset request: status 4 too.

  $ ruksim fail card GET_INFO ETIME > /dev/null
  $ ruk reset --timeout 1 /dev/tvruk0
  ruk: /dev/tvruk0: the firmware did not answer within 1 s of the reset
  [4]
  $ ruk --json reset --timeout=1 /dev/tvruk0 | tee reset.json | valid ruk-reset
  valid
  $ cat reset.json
  {
    "error": {
      "code": "not_answering",
      "message": "/dev/tvruk0: the firmware did not answer within 1 s of the reset"
    }
  }
  $ ruksim fail card --clear
  $ ruksim set card fw.silent=1
  $ ruk reset /dev/tvruk0
  ruk: /dev/tvruk0: the firmware does not answer the reset request (Timer expired)
  [4]
  $ ruksim set card fw.silent=0
  $ ruk reset /dev/tvruk0 | took | head -n 2
  /dev/tvruk0 (serial RK2411000123)
  The firmware was reset and answered after S s; it runs:

A card another program keeps (an update caught at its firmware slot) is busy:
status 3, and no reset reaches the firmware (the firmware logs each reset as
an event).

  $ ruksim event card list | head -n 1 > events.before
  $ ruksim hold card SET_FLASH_WINDOW --arg 0x260000
  $ rukctl /dev/tvruk0 update fw=fw.img > /dev/null &
  $ ruksim hold card wait
  $ ruk reset /dev/tvruk0
  ruk: /dev/tvruk0 is busy: another program keeps the card
  [3]
  $ ruk --json reset /dev/tvruk0 | valid ruk-reset
  valid
  $ ruksim event card list | head -n 1 | diff - events.before
  $ ruksim hold card release
  $ wait

The command line: one card, and --timeout in whole seconds from 1 to 3600.

  $ ruk reset
  ruk: ruk reset takes [--json] [--timeout SECONDS] CARD (see ruk --help)
  [1]
  $ ruk reset /dev/tvruk0 /dev/tvruk1
  ruk: ruk reset takes [--json] [--timeout SECONDS] CARD (see ruk --help)
  [1]
  $ ruk reset --timeout 0 /dev/tvruk0
  ruk: --timeout takes whole seconds from 1 to 3600, not '0' (see ruk --help)
  [1]
  $ ruk reset --timeout 3601 /dev/tvruk0
  ruk: --timeout takes whole seconds from 1 to 3600, not '3601' (see ruk --help)
  [1]
  $ ruk reset --timeout /dev/tvruk0
  ruk: --timeout takes whole seconds from 1 to 3600, not '/dev/tvruk0' (see ruk --help)
  [1]
  $ ruk reset /dev/tvruk7
  ruk: /dev/tvruk7: open: No such file or directory
  [2]
