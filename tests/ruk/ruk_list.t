ruk list: every card present, one line each (node, serial, board, firmware,
state), or with --json one document (schemas/ruk-list.schema.json). The
cards are read at once, each within the library's lock wait (5 s): a card
another program keeps shows as busy, one whose firmware does not answer
costs its line only. The status is 0 whatever the cards' states: list is
for finding cards, health for judging them.

  $ . "$TESTDIR/setup.sh"

No card at all: said so, an empty list in JSON.

  $ ruksim run -- ruk list
  no card found (no /dev/tvruk* node)
  $ ruksim run -- ruk list --json | tee none.json
  {
    "cards": []
  }
  $ valid ruk-list < none.json
  valid

One card:

  $ ruksim create card > /dev/null
  $ ruk list
  NODE         SERIAL        BOARD  FIRMWARE      STATE
  /dev/tvruk0  RK2411000123  3.2    RUK-FW 2.4.1  ok
  $ ruk --json list | tee one.json
  {
    "cards": [
      {
        "node": "/dev/tvruk0",
        "serial": "RK2411000123",
        "state": "ok",
        "boardRevision": "3.2",
        "firmware": "RUK-FW 2.4.1",
        "package": "RUK-PKG 2.4.1",
        "resetPending": false
      }
    ]
  }
  $ valid ruk-list < one.json
  valid

Three cards, each with its own serial number: tvruk1 busy (a program that
holds its lock, caught by the emulator inside the flash window selection it
makes under that lock), tvruk2 silent (its information request caught and
never answered).

  $ for n in 1 2; do ruksim create card$n > /dev/null; done
  $ ruksim set card1 info.r_sn=RK2411000456
  $ ruksim set card2 info.r_sn=RK2411000789
  $ ruksim hold card1 SET_FLASH_WINDOW
  $ rukctl /dev/tvruk1 info > held.json &
  $ ruksim hold card1 wait
  $ silent() { ruksim hold card2 release; ruksim hold card2 GET_INFO; }
  $ silent
  $ ruk list
  NODE         SERIAL        BOARD  FIRMWARE      STATE
  /dev/tvruk0  RK2411000123  3.2    RUK-FW 2.4.1  ok
  /dev/tvruk1  RK2411000456  -      RUK-FW 2.4.1  busy (another program keeps it)
  /dev/tvruk2  -             -      -             not answering: no answer within 5 s
  $ silent
  $ ruk list --json > three.json
  $ valid ruk-list < three.json
  valid
  $ python3 -c '
  > import json
  > for c in json.load(open("three.json"))["cards"]:
  >     print(json.dumps(c))'
  {"node": "/dev/tvruk0", "serial": "RK2411000123", "state": "ok", "boardRevision": "3.2", "firmware": "RUK-FW 2.4.1", "package": "RUK-PKG 2.4.1", "resetPending": false}
  {"node": "/dev/tvruk1", "serial": "RK2411000456", "state": "busy", "firmware": "RUK-FW 2.4.1"}
  {"node": "/dev/tvruk2", "serial": "", "state": "not_answering", "error": {"code": "not_answering", "message": "no answer within 5 s"}}

Once the trouble is over, every card is whole again.

  $ ruksim hold card1 release
  $ ruksim hold card2 release
  $ wait
  $ grep -o '"firmware":"[^"]*"' held.json
  "firmware":"RUK-FW 2.4.1"
  $ ruk list
  NODE         SERIAL        BOARD  FIRMWARE      STATE
  /dev/tvruk0  RK2411000123  3.2    RUK-FW 2.4.1  ok
  /dev/tvruk1  RK2411000456  3.2    RUK-FW 2.4.1  ok
  /dev/tvruk2  RK2411000789  3.2    RUK-FW 2.4.1  ok

A card that is gone (its emulator folder removed) is no longer listed; a
card whose new firmware waits for the firmware reset that starts it
(written by an update, not reset yet) says which firmware that is:

  $ sh "$TESTDIR/../cram/new_package.sh"
  $ rukctl /dev/tvruk2 update pkg=new.pkg > /dev/null
  [5]
  $ mv card1 card1.gone
  $ ruk list
  NODE         SERIAL        BOARD  FIRMWARE      STATE
  /dev/tvruk0  RK2411000123  3.2    RUK-FW 2.4.1  ok
  /dev/tvruk2  RK2411000789  3.2    RUK-FW 2.4.1  reset pending (RUK-FW 2.5.0 starts at the next reset)
  $ ruk list --json > trouble.json
  $ valid ruk-list < trouble.json
  valid
  $ python3 -c '
  > import json
  > for c in json.load(open("trouble.json"))["cards"][1:]:
  >     print(json.dumps(c))'
  {"node": "/dev/tvruk2", "serial": "RK2411000789", "state": "reset_pending", "boardRevision": "3.2", "firmware": "RUK-FW 2.4.1", "package": "RUK-PKG 2.5.0", "resetPending": true, "waitingFirmware": "RUK-FW 2.5.0"}

Standard output that takes nothing is a failure (7), JSON or not:

  $ ruk list > /dev/full
  ruk: writing the output: No space left on device
  [7]
  $ ruk list --json > /dev/full
  ruk: writing the output: No space left on device
  [7]

The command line: help and version on standard output (0); an unknown
command or option, or an operand (list takes none) is a wrong command line
(1), said on standard error or as the error document
(schemas/ruk-error.schema.json).

  $ ruk --help
  Usage: ruk [--json] COMMAND [OPTIONS] [OPERANDS]
  
  Commands:
    list [--json]
        every card: node, serial, board, firmware, state
    status [--json] [CARD...]
        a card's values, with units and dates
    health [--json] [CARD...]
        PASSED, WARNING or FAILED, with the reasons
    events [--json] [--clear] [CARD...]
        the unread events; --clear consumes those shown
    plan [--json] CARD PACKAGE
        what updating the card with the package would do
    update [--json] [--yes] [--reset] CARD PACKAGE
        update the card from the package (asks first; --yes for scripts)
    reset [--json] [--timeout SECONDS] CARD
        reset the firmware, wait until it answers, show what runs
  
  A CARD is a node (/dev/tvruk0) or a serial number; no CARD means every card.
  --json writes one JSON document to standard output.
  Exit status: 0 done; 1 wrong command line; 2 no such card; 3 card busy;
  4 card not answering; 5 refused; 6 failed part way (run it again);
  7 failed. health gives a bit mask instead: see ruk(8).
  $ ruk list --help
  Usage: ruk list [--json]
  every card: node, serial, board, firmware, state
  $ ruk --version | sed 's/[0-9][0-9.]*/VERSION/'
  ruk VERSION
  $ ruk lsit
  ruk: unknown command 'lsit' (see ruk --help)
  [1]
  $ ruk list --frob
  ruk: unknown option '--frob' (see ruk --help)
  [1]
  $ ruk list /dev/tvruk0
  ruk: ruk list takes [--json] (see ruk --help)
  [1]
  $ ruk list --json --frob
  {
    "error": {
      "code": "usage",
      "message": "unknown option '--frob' (see ruk --help)"
    }
  }
  [1]
  $ ruk list --json --frob | valid ruk-error
  valid
