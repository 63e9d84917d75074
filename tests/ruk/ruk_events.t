ruk events shows each card's unread events, oldest first, with their
severity, number and words, and their time on the host's clock; nothing is
consumed unless --clear, which consumes exactly the events written out.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null

A new card holds two unread events, stamped by the card in seconds since it
started (2 and 35; its uptime stands at 93784). They are placed on the
host's clock by the uptime read at the same moment, so they fall that long
before the moment of the call.

  $ before=$(date +%s); ruk events --json > boot.json; after=$(date +%s)
  $ valid ruk-events < boot.json
  valid
  $ python3 -c 'import json, sys
  > before, after = int(sys.argv[1]), int(sys.argv[2])
  > for e in json.load(open("boot.json"))["cards"][0]["events"]:
  >     ago = {"FW Bootup: Cold Boot": 93782, "Device Write Ready: 0x0000110E": 93749}[e["message"]]
  >     t = e["time"]["unixSeconds"]
  >     print(e["severity"], e["code"], e["message"], before - ago <= t <= after - ago)' "$before" "$after"
  info 46 FW Bootup: Cold Boot True
  info 32 Device Write Ready: 0x0000110E True

A stamp the card keeps as a calendar time is shown as it is. The severity
is the card's (0 information, 1 warning, 2 and up error), except that the
fault events (numbers 1 to 14) are errors even when the firmware logs them
at 0, as it does. Events are named and their data shown as rukctl shows
them; a number without a name keeps its number.

  $ rukctl /dev/tvruk0 events clear > /dev/null
  $ ruksim event card add 47 4900 --time 1700000000
  $ ruksim event card add 47 4400 --time 1700000060 --severity 1
  $ ruksim event card add 14 85 --time 1700000120
  $ ruksim event card add 47 4000 --time 1700000180 --severity 2
  $ ruksim event card add 20 7 --time 1700000240
  $ ruksim event card add 61445 0xABC --time 1700000300 --severity 1
  $ ruk events
  /dev/tvruk0 (serial RK2411000123): 6 unread events
    2023-11-14 22:13:20 UTC  info     Supercap Voltage: 4900 mV
    2023-11-14 22:14:20 UTC  warning  Supercap Voltage: 4400 mV
    2023-11-14 22:15:20 UTC  error    Max Temperature Alert: 85 C
    2023-11-14 22:16:20 UTC  error    Supercap Voltage: 4000 mV
    2023-11-14 22:17:20 UTC  info     event 20: 0x7
    2023-11-14 22:18:20 UTC  warning  FW Internal Event [5]: 0xABC
  $ ruk events --json | tee six.json | head -n 16
  {
    "cards": [
      {
        "node": "/dev/tvruk0",
        "serial": "RK2411000123",
        "events": [
          {
            "time": {
              "rfc3339": "2023-11-14T22:13:20Z",
              "unixSeconds": 1700000000
            },
            "severity": "info",
            "code": 47,
            "message": "Supercap Voltage: 4900 mV"
          },
          {
  $ tail -n 4 six.json
        "cleared": 0
      }
    ]
  }
  $ valid ruk-events < six.json
  valid

Showing consumes nothing.

  $ ruksim event card list | head -n 1
  rd=2 wr=8 max=1024 unread=6

--clear whose output cannot be written consumes nothing.

  $ ruk events --clear > /dev/full
  ruk: writing the output: No space left on device
  [7]
  $ ruk events --clear --json > /dev/full
  ruk: writing the output: No space left on device
  [7]
  $ ruksim event card list | head -n 1
  rd=2 wr=8 max=1024 unread=6

--clear consumes exactly the events it showed. Here the firmware logs an
event between ruk's reading of the entries and of their report (a hold
stops ruk at the second reading of the ring): the event was not shown, so
it stays unread.

  $ ruksim hold card GET_EVENT_LOG --after 1
  $ (ruk events --clear > clear.out 2>&1; echo "[$?]" >> clear.out) &
  $ ruksim hold card wait
  $ ruksim event card add 11 0 --time 1700000360
  $ ruksim hold card release
  $ wait
  $ cat clear.out
  /dev/tvruk0 (serial RK2411000123): 6 unread events, cleared
    2023-11-14 22:13:20 UTC  info     Supercap Voltage: 4900 mV
    2023-11-14 22:14:20 UTC  warning  Supercap Voltage: 4400 mV
    2023-11-14 22:15:20 UTC  error    Max Temperature Alert: 85 C
    2023-11-14 22:16:20 UTC  error    Supercap Voltage: 4000 mV
    2023-11-14 22:17:20 UTC  info     event 20: 0x7
    2023-11-14 22:18:20 UTC  warning  FW Internal Event [5]: 0xABC
  [0]
  $ ruk events --clear --json | tee cleared.json | grep -E '"(message|cleared)"'
            "message": "Data Backup Failed: 0x0"
        "cleared": 1
  $ valid ruk-events < cleared.json
  valid

An empty list.

  $ ruk events
  /dev/tvruk0 (serial RK2411000123): no unread event
  $ ruk events --clear --json | tee empty.json
  {
    "cards": [
      {
        "node": "/dev/tvruk0",
        "serial": "RK2411000123",
        "events": [],
        "cleared": 0
      }
    ]
  }
  $ valid ruk-events < empty.json
  valid

Several cards: each its own events. A card that does not answer carries
its error; the others are shown and, with --clear, consumed; the status is
the first failing card's.

  $ ruksim create card1 > /dev/null
  $ ruksim create card2 > /dev/null
  $ ruksim set card1 info.r_sn=RK2411000456 > /dev/null
  $ ruksim set card2 info.r_sn=RK2411000789 fw.silent=1 > /dev/null
  $ rukctl /dev/tvruk1 events clear > /dev/null
  $ ruksim event card add 36 0x12000FA0 --time 1700000400
  $ ruksim event card1 add 12 0 --time 1700000500
  $ ruksim event card1 add 43 0 --time 1700000510
  $ ruk events
  /dev/tvruk0 (serial RK2411000123): 1 unread event
    2023-11-14 22:20:00 UTC  info     Power Loss Detected: 4000 mV, 0x12
  /dev/tvruk1 (serial RK2411000456): 2 unread events
    2023-11-14 22:21:40 UTC  error    Data Restore Failed: 0x0
    2023-11-14 22:21:50 UTC  info     Data Restore Completed: 0x0
  /dev/tvruk2: not answering: GET_INFO: Timer expired
  [4]
  $ ruk events --clear --json > several.json
  [4]
  $ valid ruk-events < several.json
  valid
  $ python3 -c 'import json
  > for c in json.load(open("several.json"))["cards"]:
  >     print(c["node"], repr(c["serial"]), c.get("cleared"), [e["code"] for e in c.get("events", [])], c.get("error"))'
  /dev/tvruk0 'RK2411000123' 1 [36] None
  /dev/tvruk1 'RK2411000456' 2 [12, 43] None
  /dev/tvruk2 '' None [] {'code': 'not_answering', 'message': 'GET_INFO: Timer expired'}
A card named twice, by node and by serial number, is shown (and cleared)
once.

  $ ruksim event card add 42 0 --time 1700000520
  $ ruk events --clear /dev/tvruk0 RK2411000123
  /dev/tvruk0 (serial RK2411000123): 1 unread event, cleared
    2023-11-14 22:22:00 UTC  info     Data Restore Started: 0x0
  $ ruk events /dev/tvruk0 RK2411000456
  /dev/tvruk0 (serial RK2411000123): no unread event
  /dev/tvruk1 (serial RK2411000456): no unread event

A card another program keeps (an update caught by a hold while it holds
the card's lock) still shows its events, but cannot have them consumed:
busy, 3, after the same wait as the other tools, and nothing consumed.

  $ rm -rf card1 card2
  $ . "$TESTDIR/../cram/new_package.sh"
  $ ruksim event card add 8 3900 --time 1700000600
  $ ruksim hold card MMAP_FLASH --after 7
  $ (rukctl /dev/tvruk0 update pkg=new.pkg > /dev/null 2>&1) &
  $ ruksim hold card wait
  $ ruk events
  /dev/tvruk0 (serial RK2411000123): 1 unread event
    2023-11-14 22:23:20 UTC  error    Supercap Voltage Low: 3900 mV
  $ ruk events --clear
  /dev/tvruk0 (serial RK2411000123): busy: another program keeps the card (fuser -v /dev/tvruk0)
  [3]
  $ ruk events --clear --json | valid ruk-events
  valid
  $ ruksim hold card release
  $ wait
  $ ruksim event card list | grep -o 'time=1700000600 num=8 .*'
  time=1700000600 num=8 severity=0 data=0xf3c

A card whose firmware does not answer, a node that is no card, a serial
number no card has.

  $ ruksim set card fw.silent=1 > /dev/null
  $ ruk events --clear
  /dev/tvruk0: not answering: GET_INFO: Timer expired
  [4]
  $ ruk events --json | valid ruk-events
  valid
  $ ruk events /dev/null
  /dev/null: no card: not a Ruk card
  [2]
  $ ruk events --json RK0000000000
  {
    "error": {
      "code": "no_card",
      "message": "no card has the serial number 'RK0000000000'"
    }
  }
  [2]
  $ ruk events --json RK0000000000 | valid ruk-events
  valid
