ruk status [CARD...]: each card's values for people, in sections with their
units and dates, or with --json the card entries of
schemas/ruk-status.schema.json (the exporter's values, the same
$defs/values, plus the card's times on the host's clock). A CARD is a node
or a serial number; none is every card.

  $ . "$TESTDIR/setup.sh"

No card at all (2):

  $ ruksim run -- ruk status
  ruk: no card found (no /dev/tvruk* node)
  [2]
  $ ruksim run -- ruk status --json | tee none.json
  {
    "error": {
      "code": "no_card",
      "message": "no card found (no /dev/tvruk* node)"
    }
  }
  $ valid ruk-error < none.json
  valid

One card. The dates depend on the host's clock: the card keeps its uptime
and stamps relative to its start, placed on the host's clock when read.

  $ ruksim create card > /dev/null
  $ ruk status
  /dev/tvruk0
    Identity
      Serial number         RK2411000123
      Board revision        3.2
      Driver                1.2.3
      Firmware              RUK-FW 2.4.1
      Package               RUK-PKG 2.4.1
      Boot loader           RUK-BOOT 1.6.2
      SSD firmware          SF3.1.0* (glob)
      EEPROM revision       3
      DDR configuration     7
    Firmware
      Started               \d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC (re)
      Uptime                1 day 02:03:04 (93784 s)
      Reset pending         no
    Data
      Data valid            yes
      Write ready           yes
      Status flags          0000110E
    Supercap
      State                 charged
      Voltage               4.900 V (expected 5.000 V)
      Charge                100 %
      Capacitance           38 F (95.00 % of the design 40 F)
      Health                very good
      Health check          next at \d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC (re)
      Voltage range         4.500 V to 5.100 V (trim 0.025 V)
    DRAM
      Size                  8192 MiB (8128 MiB usable)
      Memory test           passed
      Bit errors            0 single, 0 multiple
    SSD
      State                 connected
      Average erases        117
      Errors                0 program, 0 erase
      Defective blocks      2
    Temperature
      Now                   41 C (alert at 75 C)
      Average, min, max     40 C, 31 C, 52 C
    Events
      Unread                2
    Last backup
      Completed             yes
      IO errors             0
      Duration              12 s (SSD flush 1 s)
      On the supercap       35 s, 4.900 V to 3.100 V
      DRAM bit errors       0 single, 0 multiple
  $ ruk status --json > one.json
  $ valid ruk-status < one.json
  valid

The times in JSON: each as RFC 3339 text and Unix time, the same second;
the firmware's start is the reading's time less its uptime; the next health
check is the card's stamp (15 days after its start) placed from there, as
the exporter's value has it.

  $ times() {
  >   python3 -c '
  > import json, sys
  > from datetime import datetime, timezone
  > for c in json.load(open(sys.argv[1]))["cards"]:
  >     t, v = c["times"], c["values"]
  >     for name, time in t.items():
  >         text = datetime.fromtimestamp(time["unixSeconds"], timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
  >         print(name, "agrees" if text == time["rfc3339"] else "differs: " + json.dumps(time))
  >     print("started at read less uptime:", t["started"]["unixSeconds"] == t["read"]["unixSeconds"] - v["firmwareUptimeSeconds"])
  >     if "nextHealthCheck" in t:
  >         print("next health check after the start:", t["nextHealthCheck"]["unixSeconds"] - t["started"]["unixSeconds"], "s")
  >         print("as the exporter value:", t["nextHealthCheck"]["unixSeconds"] == v["supercapNextHealthCheckTimestampSeconds"])
  > ' "$1"
  > }
  $ times one.json
  read agrees
  started agrees
  nextHealthCheck agrees
  started at read less uptime: True
  next health check after the start: 1296000 s
  as the exporter value: True

The schema has teeth: the exporter's text error, a card read without its
times, a waiting firmware without a pending reset, a time without its
seconds are each refused.

  $ for change in 'c.pop("values"); c.pop("times"); c["up"] = False; c["error"] = "open: gone"' 'c.pop("times")' \
  >     'c["waitingFirmware"] = "RUK-FW 2.5.0"' 'c["times"]["read"].pop("unixSeconds")'; do
  >   python3 -c '
  > import json, sys
  > doc = json.load(open("one.json"))
  > c = doc["cards"][0]
  > exec(sys.argv[1])
  > print(json.dumps(doc))' "$change" | valid ruk-status || true
  > done
  invalid at /cards/0/error: 'open: gone' is not of type 'object'
  invalid at /cards/0: 'times' is a required property
  invalid at /cards/0/values/resetPending: True was expected
  invalid at /cards/0/times/read: 'unixSeconds' is a required property

A stamp the card keeps as a calendar time is that date, shown in the local
time zone; a card without a scheduled health check has no such time.

  $ ruksim set card info.r_sc_next_hchk=1800000000
  $ ruk status | grep 'Health check'
      Health check          next at 2027-01-15 08:00:00 UTC
  $ TZ=Asia/Tokyo ruk status | grep 'Health check'
      Health check          next at 2027-01-15 17:00:00 JST
  $ ruk status --json | python3 -c 'import json, sys; print(json.load(sys.stdin)["cards"][0]["times"]["nextHealthCheck"])'
  {'rfc3339': '2027-01-15T08:00:00Z', 'unixSeconds': 1800000000}
  $ ruksim set card info.r_sc_next_hchk=0
  $ ruk status | grep 'Health check'
      Health check          none scheduled
  $ ruk status --json > unscheduled.json
  $ valid ruk-status < unscheduled.json
  valid
  $ times unscheduled.json
  read agrees
  started agrees
  started at read less uptime: True

The values agree with rukctl's device report (`rukctl NODE info verbose`):
each value the report shows, its unit converted, is ruk's (info_agrees.py
names every one, and the few ruk leaves out). Cards of several kinds: a
fresh one; one with its health check running, states out of the tables, a
calendar stamp and a short uptime; one whose data is not valid, without a
measured capacitance, discharging, its SSD at its end of life and its last
backup incomplete.

  $ agree() {
  >   rm -rf kind && ruksim create kind > /dev/null
  >   [ $# -eq 0 ] || ruksim set kind "$@"
  >   ruksim run --card kind -- rukctl /dev/tvruk0 info verbose > info.json
  >   ruksim run --card kind -- ruk status --json > kind.json
  >   valid ruk-status < kind.json
  >   python3 "$TESTDIR/info_agrees.py" info.json kind.json
  > }
  $ agree
  valid
  55 values of rukctl's report agree with ruk's
  $ agree info.r_flags=0x1737 info.r_sc_calib_progress=40 status.r_scap_stat=9 status.r_ssd_stat=4 \
  >   status.r_post_res=2 info.r_sc_life=9 info.r_sc_next_hchk=1800000000 info.r_host_time=1797000000 info.r_uptime=303
  valid
  55 values of rukctl's report agree with ruk's
  $ agree info.r_flags=0x0401 info.r_sc_cap=0 status.r_scap_stat=3 status.r_ssd_stat=6 backup.b_completed=0 \
  >   backup.b_err_count=3 info.r_sc_next_hchk=0 info.r_uptime=0 info.r_sc_trim_vout=-30
  valid
  52 values of rukctl's report agree with ruk's

The comparison has teeth: a value that differs, or one the report gains,
is named.

  $ sed 's/"41 C"/"42 C"/; s/"events":{/"events":{"lost":"1",/' info.json > changed.json
  $ python3 "$TESTDIR/info_agrees.py" changed.json kind.json
  events.lost: '1' is compared with nothing
  temperature.current: rukctl '42 C' is 42, ruk 41
  51 values of rukctl's report agree with ruk's
  [1]

Three cards: tvruk1 busy (a program holds its lock, caught by the emulator
inside the flash window selection it makes under it), tvruk2 silent (its
information request times out). The busy card is read but for what needs
its lock (board revision, package, boot loader, reset pending) once the
lock wait (5 s) is over; the silent one is not read. The status is the
first card's that is not 0: 4, the firmware does not answer.

  $ for n in 1 2; do ruksim create card$n > /dev/null; done
  $ ruksim set card1 info.r_sn=RK2411000456
  $ ruksim set card2 info.r_sn=RK2411000789
  $ ruksim fail card2 GET_INFO ETIME
  $ ruksim hold card1 SET_FLASH_WINDOW
  $ rukctl /dev/tvruk1 info > held.json &
  $ ruksim hold card1 wait
  $ ruk status > three.txt
  [4]
  $ sed -n '/^\/dev\/tvruk1/,/Reset pending/p; /^\/dev\/tvruk2/,$p' three.txt | grep -v -e Started -e Uptime
  /dev/tvruk1
    Identity
      Serial number         RK2411000456
      Board revision        (busy)
      Driver                1.2.3
      Firmware              RUK-FW 2.4.1
      SSD firmware          SF3.1.0* (glob)
      EEPROM revision       3
      DDR configuration     7
    Firmware
      Reset pending         unknown (card busy)
  /dev/tvruk2
    not answering: GET_INFO: Timer expired
  $ ruk status --json > three.json
  [4]
  $ valid ruk-status < three.json
  valid
  $ python3 -c '
  > import json
  > for c in json.load(open("three.json"))["cards"]:
  >     lock = sorted(c.get("values", {}).keys() & {"boardRevision", "package", "bootloader", "resetPending"})
  >     print(c["node"], c["serial"], "up" if c["up"] else "not up", "busy" if c["busy"] else "not busy", lock, c.get("error"))'
  /dev/tvruk0 RK2411000123 up not busy ['boardRevision', 'bootloader', 'package', 'resetPending'] None
  /dev/tvruk1 RK2411000456 up busy [] None
  /dev/tvruk2  not up not busy [] {'code': 'not_answering', 'message': 'GET_INFO: Timer expired'}
  $ ruksim hold card1 release
  $ wait
  $ ruksim fail card2 --clear > /dev/null

A card whose request never returns is read on a thread of its own: after
the lock's wait and a little more it does not answer (4), and the command
ends all the same.

  $ ruksim hold card2 GET_INFO
  $ ruk status /dev/tvruk2
  /dev/tvruk2
    not answering: no answer within 5 s
  [4]
  $ ruksim hold card2 release

Cards named by serial number, or by node, in the order given:

  $ ruk status --json RK2411000789 /dev/tvruk0 RK2411000456 | python3 -c '
  > import json, sys
  > for c in json.load(sys.stdin)["cards"]:
  >     print(c["node"], c["serial"], c["up"])'
  /dev/tvruk2 RK2411000789 True
  /dev/tvruk0 RK2411000123 True
  /dev/tvruk1 RK2411000456 True
  $ ruk status RK2411000456 | head -3
  /dev/tvruk1
    Identity
      Serial number         RK2411000456

A serial number no card has, one two cards share, a node that is no card
(a file, a folder of the emulator that is gone) or that does not exist: 2.

  $ ruk status RK2411000000
  ruk: no card has the serial number 'RK2411000000'
  [2]
  $ ruk status --json RK2411000000 | valid ruk-error
  valid
  $ ruksim set card2 info.r_sn=RK2411000123
  $ ruk status RK2411000123
  ruk: cards /dev/tvruk0 and /dev/tvruk2 both have the serial number 'RK2411000123': name the card by its node
  [2]
  $ ruk status /dev/null
  /dev/null
    not a card: not a Ruk card
  [2]
  $ ruk status --json /dev/null > notacard.json
  [2]
  $ valid ruk-status < notacard.json
  valid
  $ cat notacard.json
  {
    "cards": [
      {
        "node": "/dev/null",
        "serial": "",
        "up": false,
        "busy": false,
        "error": {
          "code": "no_card",
          "message": "not a Ruk card"
        }
      }
    ]
  }
  $ ruk status /dev/tvruk7
  /dev/tvruk7
    not a card: open: No such file or directory
  [2]
  $ mv card1 card1.gone
  $ ruksim run --card /dev/tvruk1=$PWD/card1 -- ruk status /dev/tvruk1
  /dev/tvruk1
    not a card: open: No such device or address
  [2]

Standard output that takes nothing: 7.

  $ ruk status /dev/tvruk0 > /dev/full
  ruk: writing the output: No space left on device
  [7]
  $ ruk status --json /dev/tvruk0 > /dev/full
  ruk: writing the output: No space left on device
  [7]

--help (0), an option status does not take (1):

  $ ruk status --help
  Usage: ruk status [--json] [CARD...]
  a card's values, with units and dates
  $ ruk status --yes
  ruk: ruk status takes no --yes (see ruk --help)
  [1]
  $ ruk status --json --timeout 5 | valid ruk-error
  valid
  $ ruk --timeout 5 status
  ruk: ruk status takes no --timeout (see ruk --help)
  [1]

A node named relative to the current folder is shown by its absolute path,
as the documents' schema wants it:

  $ mkdir -p sub && cd sub
  $ ruk status --json ../card > rel.json
  [2]
  $ python3 -c 'import json; c = json.load(open("rel.json"))["cards"][0]; print(c["node"].startswith("/"), c["node"].endswith("/card"), c["error"]["code"])'
  True True no_card
  $ valid ruk-status < rel.json
  valid
  $ cd ..
