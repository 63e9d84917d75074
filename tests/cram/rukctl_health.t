rukctl's supercap health-check command (scap_calib) and the attribute
commands (setattr, getattr).

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null

scap_calib pings the firmware, reads the device information and starts an
online measurement (mode 1) by default.

  $ rukctl /dev/tvruk0 scap_calib
  Supercap health check started. Estimated time: 10 to 30 mins
  Run 'rukctl /dev/tvruk0 info' to see the progress
  $ ruksim log card
  PING 0 = 0
  GET_INFO = 0
  SCAP_HCHK_START 1 = 0

While a check runs, another start is not sent, and the command still
succeeds. A firmware reset ends the check on the emulated card.

  $ rukctl /dev/tvruk0 calib
  Supercap health check already in progress
  $ ruksim log card | tail -1
  GET_INFO = 0
  $ rukctl /dev/tvruk0 reset
  Firmware Reset successful

The word offline, in any letter case, asks for an offline measurement (mode 0).

  $ rukctl /dev/tvruk0 scap_calib OFFLINE
  Supercap health check started. Estimated time: 10 to 30 mins
  Run 'rukctl /dev/tvruk0 info' to see the progress
  $ ruksim log card | tail -1
  SCAP_HCHK_START 0 = 0
  $ rukctl /dev/tvruk0 reset > /dev/null

A number was the older way of scheduling the measurement and is refused
with a pointer to setattr; other words are refused as they are, online
included. Nothing is sent to the card.

  $ ruksim log card --clear
  $ rukctl /dev/tvruk0 scap_calib 30
  Option deprecated. See 'setattr' option for more on health check scheduling
  [255]
  $ rukctl /dev/tvruk0 scap_calib 0
  Invalid option: 0
  [255]
  $ rukctl /dev/tvruk0 scap_calib online
  Invalid option: online
  [255]
  $ rukctl /dev/tvruk0 scap_calib now
  Invalid option: now
  [255]
  $ ruksim log card

Without a supercap nothing can be measured.

  $ ruksim set card info.r_flags=0x1106
  $ rukctl /dev/tvruk0 scap_calib offline
  Supercap not connected. Cannot run health check
  [255]

A card that does not allow an online measurement suggests offline mode, and
takes it.

  $ ruksim set card info.r_flags=0x10E
  $ rukctl /dev/tvruk0 scap_calib
  Cannot start health measurement in online mode. Please try 'offline' mode
  [255]
  $ rukctl /dev/tvruk0 scap_calib offline > /dev/null
  $ ruksim log card | tail -1
  SCAP_HCHK_START 0 = 0

A check already running is reported before the online test.

  $ rukctl /dev/tvruk0 scap_calib
  Supercap health check already in progress
  $ rukctl /dev/tvruk0 reset > /dev/null

The driver's own answer that a check is running (EBUSY) is no failure either;
any other failure shows the request's result and the system's error text.

  $ ruksim set card info.r_flags=0x110E
  $ ruksim fail card SCAP_HCHK_START EBUSY --times 1 > /dev/null
  $ rukctl /dev/tvruk0 scap_calib
  Supercap health check already in progress.
  $ ruksim fail card SCAP_HCHK_START EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 scap_calib
  Start supercap health check failed: -1
  ioctl: Input/output error
  [255]

A busy firmware (the ping fails with ETIME) gets the busy text; a ping that
fails otherwise is reported as the failure it is, as ping reports it. A
failed information read has its own line.

  $ for err in ETIME EIO ENODEV; do
  >   ruksim fail card PING $err --times 1 > /dev/null
  >   rukctl /dev/tvruk0 scap_calib
  >   echo "[$?]"
  > done
  Device is busy. Please try later
  [255]
  Firmware ping failed
  ioctl: Input/output error
  [255]
  Firmware ping failed
  ioctl: No such device
  [255]
  $ ruksim fail card GET_INFO EIO --times 1 > /dev/null
  $ rukctl /dev/tvruk0 scap_calib
  Failed to get device info.
  [255]

getattr prints each attribute asked for: the health-check type after a cold
boot, the schedule as a period, the alert temperature in degrees C.

  $ rukctl /dev/tvruk0 getattr pwronhchktype hchkschedule maxtemp
  pwronhchktype = online
  hchkschedule = 14 days
  maxtemp = 75 C

setattr takes key=value words. A schedule is a count and a unit: d, w or m
(30 days) in either case, or hours in any case; the period set is reported.

  $ ruksim log card --clear
  $ rukctl /dev/tvruk0 setattr hchkschedule=2w
  Setting health check schedule to once in: 14 days
  $ rukctl /dev/tvruk0 set hchkschedule=2W
  Setting health check schedule to once in: 14 days
  $ rukctl /dev/tvruk0 set hchkschedule=12hours
  Setting health check schedule to once in: 12:00:00
  $ rukctl /dev/tvruk0 set hchkschedule=3HOURS
  Setting health check schedule to once in: 03:00:00
  $ rukctl /dev/tvruk0 set hchkschedule=1d
  Setting health check schedule to once in: 1 day
  $ rukctl /dev/tvruk0 set hchkschedule=DISABLE
  Setting health check schedule to once in: 18250 days
  $ ruksim log card
  SET_ATTR {r_attr=128, r_value=1209600} = 0
  SET_ATTR {r_attr=128, r_value=1209600} = 0
  SET_ATTR {r_attr=128, r_value=43200} = 0
  SET_ATTR {r_attr=128, r_value=10800} = 0
  SET_ATTR {r_attr=128, r_value=86400} = 0
  SET_ATTR {r_attr=128, r_value=1576800000} = 0
  $ rukctl /dev/tvruk0 getattr hchkschedule
  hchkschedule = 18250 days

A count without a unit, an unknown unit, text after the unit and a count of
0 are refused, and nothing is sent; the status says so.

  $ ruksim log card --clear
  $ rukctl /dev/tvruk0 set hchkschedule=2
  Missing time period suffix [d|w|m]
  [255]
  $ rukctl /dev/tvruk0 set hchkschedule=2wk
  Invalid time suffix: 2wk
  [255]
  $ rukctl /dev/tvruk0 set hchkschedule=2y
  Invalid time suffix: 2y
  [255]
  $ rukctl /dev/tvruk0 set hchkschedule=0d
  Invalid time period: 0d
  [255]
  $ rukctl /dev/tvruk0 set hchkschedule=weekly
  Invalid time period: weekly
  [255]

A period too long for the card's 32-bit count of seconds is refused too,
rather than sent cut down to 32 bits; the longest one in days still goes.

  $ rukctl /dev/tvruk0 set hchkschedule=1658m
  Invalid time period: 1658m
  [255]
  $ rukctl /dev/tvruk0 set hchkschedule=49711d
  Invalid time period: 49711d
  [255]
  $ rukctl /dev/tvruk0 set hchkschedule=4294967297d
  Invalid time period: 4294967297d
  [255]
  $ ruksim log card
  $ rukctl /dev/tvruk0 set hchkschedule=49710d
  Setting health check schedule to once in: 49710 days
  $ ruksim log card
  SET_ATTR {r_attr=128, r_value=4294944000} = 0

The health-check type is online or offline in any letter case; keys are
matched exactly.

  $ ruksim log card --clear
  $ rukctl /dev/tvruk0 setattr pwronhchktype=Offline
  $ rukctl /dev/tvruk0 getattr pwronhchktype
  pwronhchktype = offline
  $ rukctl /dev/tvruk0 setattr PWRONHCHKTYPE=offline
  Invalid key PWRONHCHKTYPE
  [255]
  $ rukctl /dev/tvruk0 setattr pwronhchktype=sometimes
  Invalid option: sometimes
  [255]
  $ rukctl /dev/tvruk0 setattr pwronhchktype=online
  $ ruksim log card | grep SET_ATTR
  SET_ATTR {r_attr=0, r_value=1} = 0
  SET_ATTR {r_attr=0, r_value=0} = 0

Several attributes are set in the order given, one request each; a word
without '=' is refused and the others still go.

  $ ruksim log card --clear
  $ rukctl /dev/tvruk0 setattr maxtemp=85 hchkschedule=1m
  Setting health check schedule to once in: 30 days
  $ rukctl /dev/tvruk0 setattr maxtemp hchkschedule=1w
  Invalid option maxtemp
  Setting health check schedule to once in: 7 days
  [255]
  $ ruksim log card
  SET_ATTR {r_attr=129, r_value=85} = 0
  SET_ATTR {r_attr=128, r_value=2592000} = 0
  SET_ATTR {r_attr=128, r_value=604800} = 0

The temperature is passed on without a range check: the card judges it. Text
that is not a number is refused and nothing is sent for it. A word that
failed makes the status 255.

  $ rukctl /dev/tvruk0 setattr maxtemp=300
  Failed to set attr maxtemp
  ioctl: Invalid argument
  [255]
  $ rukctl /dev/tvruk0 setattr maxtemp=hot
  Invalid temperature: hot
  [255]
  $ rukctl /dev/tvruk0 getattr maxtemp
  maxtemp = 85 C

A schedule of 0 prints as 0. Unknown keys and failed reads are reported per
word, the other words still answered, and the status is 255.

  $ ruksim set card attr.scap_healthcheck_schedule=0
  $ rukctl /dev/tvruk0 getattr hchkschedule
  hchkschedule = 0
  $ rukctl /dev/tvruk0 getattr MAXTEMP maxtemp
  Invalid key MAXTEMP
  maxtemp = 85 C
  [255]
  $ ruksim fail card GET_ATTR ETIME --times 1 > /dev/null
  $ rukctl /dev/tvruk0 getattr maxtemp pwronhchktype
  Failed to get attr maxtemp
  ioctl: Timer expired
  pwronhchktype = online
  [255]

Both take one to three words.

  $ rukctl /dev/tvruk0 getattr
  Too few arguments for getattr
  
  \tgetattr|get <key1> [key2] ... (esc)
  \t- Get device attributes (esc)
  \t  keys to query: pwronhchktype, hchkschedule, maxtemp (esc)
  [1]
  $ rukctl /dev/tvruk0 setattr maxtemp=80 maxtemp=81 maxtemp=82 maxtemp=83
  Too many arguments for setattr
  
  \tsetattr|set <key1=value1> [key2=value2] ... (esc)
  \t- Set device attributes (esc)
  \t  key-value pairs: (esc)
  \t  pwronhchktype\t= <online | offline> (esc)
  \t  hchkschedule\t= <n><d|w|m>  example: 2w -> 2 weeks (esc)
  \t  maxtemp\t= <max thermal alert temp in C> (esc)
  [1]
