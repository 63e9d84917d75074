ruk health judges each card PASSED, WARNING or FAILED, with the reasons,
on the conditions of the per-card alert rules (monitoring/ruk-alerts.yml).
Its exit status is a bit mask of what is wrong over all the cards: 2 a card
not read (no card, not answering, busy), 4 a reset pending, 8 DRAM data, 16
the supercap, 32 the temperature, 64 the SSD or the last backup, 128 unread
error events; 1 is a wrong command line.

  $ . "$TESTDIR/setup.sh"

A new emulated card is healthy: PASSED, status 0, no reason.

  $ ruksim create card > /dev/null
  $ ruk health
  /dev/tvruk0 (serial RK2411000123): PASSED
  overall: PASSED
  $ ruk health --json | tee healthy.json
  {
    "verdict": "PASSED",
    "status": 0,
    "cards": [
      {
        "node": "/dev/tvruk0",
        "serial": "RK2411000123",
        "verdict": "PASSED",
        "status": 0,
        "reasons": []
      }
    ]
  }
  $ valid ruk-health < healthy.json
  valid

The bit mask, one card state a row: each row starts from a new card, puts
it in the state by the emulator's own means, and shows the exit status,
the verdict and the reasons ruk health gives. The JSON document of each row is checked
against its schema, and its verdict and status against the text's and the
exit status.

  $ ruksim create new > /dev/null
  $ row() {
  >   rm -rf card && cp -r new card && eval "$2"
  >   ruk health > text.out; status=$?
  >   ruk health --json > doc.json; jstatus=$?
  >   echo "== $1: $status, $(sed -n 's/^overall: //p' text.out)"
  >   grep -v '^overall: ' text.out | sed 1d
  >   valid ruk-health < doc.json | grep -v '^valid$'
  >   [ "$jstatus" = "$status" ] || echo "JSON run gave status $jstatus"
  >   [ "$(grep -c "^ *\"status\": $status,\$" doc.json)" = 2 ] || echo "JSON status differs"
  >   grep -qx "overall: $(sed -n 's/^  "verdict": "\(.*\)",$/\1/p' doc.json)" text.out ||
  >     echo "JSON verdict differs"
  > }
  $ while IFS='|' read -r name how; do row "$name" "$how"; done <<'CASES'
  > healthy|:
  > one degree below the alert threshold|ruksim set card info.r_board_temp=74
  > hot: at the alert threshold|ruksim set card info.r_board_temp=75
  > hotter than an unset threshold|ruksim set card info.r_board_temp=90 info.r_temp_alert=0
  > data not valid|ruksim set card info.r_flags=0x110F
  > uncorrectable DRAM errors|ruksim set card info.r_dram_dbe=3
  > memory test failed|ruksim set card status.r_post_res=2
  > supercap not connected|ruksim set card status.r_scap_stat=0
  > supercap degraded|ruksim set card status.r_scap_stat=4
  > supercap rated degraded|ruksim set card info.r_sc_life=5
  > supercap health low|ruksim set card info.r_sc_life=4
  > supercap health low and degraded|ruksim set card info.r_sc_life=4 status.r_scap_stat=4
  > supercap charging|ruksim set card status.r_scap_stat=1 status.r_scap_charge=60
  > supercap discharging|ruksim set card status.r_scap_stat=3 status.r_scap_charge=90
  > SSD not connected|ruksim set card status.r_ssd_stat=0
  > SSD erasing|ruksim set card status.r_ssd_stat=1
  > SSD not responding|ruksim set card status.r_ssd_stat=3
  > SSD failing IO|ruksim set card status.r_ssd_stat=4
  > SSD needing an erase|ruksim set card status.r_ssd_stat=5
  > SSD worn out|ruksim set card status.r_ssd_stat=6
  > backup IO errors|ruksim set card backup.b_err_count=2
  > backup uncorrectable errors|ruksim set card backup.b_dbe_cnt=1
  > unread fault event|ruksim event card add 11 0 --time 1700000000
  > unread events of error severity|ruksim event card add 47 4900 --severity 2; ruksim event card add 47 4800 --severity 2
  > unread warning event|ruksim event card add 47 4900 --severity 1
  > event log unreadable|ruksim fail card GET_EVENT_LOG EIO > /dev/null
  > firmware not answering|ruksim set card fw.silent=1
  > board 3.1|ruksim board card v2 board=3.1 > /dev/null
  > hot, charging, fault event|ruksim set card info.r_board_temp=80 status.r_scap_stat=1; ruksim event card add 14 80
  > CASES
  == healthy: 0, PASSED
  == one degree below the alert threshold: 0, PASSED
  == hot: at the alert threshold: 32, FAILED
    FAILED: temperature 75 C, at or above the alert threshold of 75 C: check the fans and the airflow
  == hotter than an unset threshold: 0, PASSED
  == data not valid: 8, FAILED
    FAILED: DRAM data not valid: data from the last power loss may be lost (rukctl /dev/tvruk0 info verbose)
  == uncorrectable DRAM errors: 8, FAILED
    FAILED: 3 uncorrectable DRAM errors: data in the DRAM may be corrupted; replace the card
  == memory test failed: 8, FAILED
    FAILED: the DRAM failed its memory test at power-on: replace the card
  == supercap not connected: 16, FAILED
    FAILED: no supercap connected: the DRAM data is not protected against a power loss
  == supercap degraded: 16, FAILED
    FAILED: supercap degraded: it may not carry a backup at a power loss; replace it
  == supercap rated degraded: 16, FAILED
    FAILED: supercap degraded: it may not carry a backup at a power loss; replace it
  == supercap health low: 16, WARNING
    WARNING: supercap health low: it is wearing out; plan to replace it
  == supercap health low and degraded: 16, FAILED
    FAILED: supercap degraded: it may not carry a backup at a power loss; replace it
  == supercap charging: 16, WARNING
    WARNING: supercap charging (60 %): the DRAM data is not protected against a power loss until it is charged
  == supercap discharging: 16, WARNING
    WARNING: supercap discharging (90 %): the DRAM data is not protected against a power loss until it is charged
  == SSD not connected: 64, FAILED
    FAILED: SSD not connected: the DRAM cannot be backed up at a power loss
  == SSD erasing: 0, PASSED
  == SSD not responding: 64, FAILED
    FAILED: SSD failing (non_responsive): a backup at a power loss may fail
  == SSD failing IO: 64, FAILED
    FAILED: SSD failing (io_fails): a backup at a power loss may fail
  == SSD needing an erase: 64, FAILED
    FAILED: SSD failing (need_to_erase): a backup at a power loss may fail
  == SSD worn out: 64, FAILED
    FAILED: SSD worn out: backups can no longer be relied on; replace the card
  == backup IO errors: 64, FAILED
    FAILED: the last backup had 2 IO errors: the data it saved may be incomplete (rukctl /dev/tvruk0 info verbose)
  == backup uncorrectable errors: 64, FAILED
    FAILED: the last backup met 1 uncorrectable DRAM errors: the data it saved may be corrupted
  == unread fault event: 128, WARNING
    WARNING: 1 unread error event (ruk events /dev/tvruk0)
  == unread events of error severity: 128, WARNING
    WARNING: 2 unread error events (ruk events /dev/tvruk0)
  == unread warning event: 0, PASSED
  == event log unreadable: 2, FAILED
    FAILED: the event log cannot be read: Input/output error
  == firmware not answering: 2, FAILED
    FAILED: the firmware does not answer: GET_INFO: Timer expired (rukctl /dev/tvruk0 ping)
  == board 3.1: 0, PASSED
  == hot, charging, fault event: 176, FAILED
    WARNING: supercap charging (100 %): the DRAM data is not protected against a power loss until it is charged
    FAILED: temperature 80 C, at or above the alert threshold of 75 C: check the fans and the airflow
    WARNING: 1 unread error event (ruk events /dev/tvruk0)

A card another program keeps (here an update caught by a hold while it
holds the card's lock) is read without what needs the lock, after the
same wait as the other tools: a WARNING, bit 2, since whether firmware
waits for a reset is unknown. Once the update is done, its firmware waits
for the reset that starts it: a WARNING, bit 4.

  $ rm -rf card && cp -r new card
  $ . "$TESTDIR/../cram/new_package.sh"
  $ ruksim hold card MMAP_FLASH --after 7
  $ (rukctl /dev/tvruk0 update pkg=new.pkg > update.out 2>&1; echo "[$?]" >> update.out) &
  $ ruksim hold card wait
  $ ruk health
  /dev/tvruk0 (serial RK2411000123): WARNING
    WARNING: another program keeps the card, so whether firmware waits for a reset is unknown (fuser -v /dev/tvruk0)
  overall: WARNING
  [2]
  $ ruk health --json | valid ruk-health
  valid
  $ ruksim hold card release
  $ wait
  $ tail -n 1 update.out
  [5]
  $ ruk health
  /dev/tvruk0 (serial RK2411000123): WARNING
    WARNING: firmware RUK-FW 2.5.0 waits for a reset (ruk reset /dev/tvruk0)
  overall: WARNING
  [4]
  $ ruk health --json | tee pending.json | grep -A 5 '"reasons"'
        "reasons": [
          {
            "code": "reset_pending",
            "severity": "warning",
            "bit": 4,
            "message": "firmware RUK-FW 2.5.0 waits for a reset (ruk reset /dev/tvruk0)"
  $ valid ruk-health < pending.json
  valid
  $ rukctl /dev/tvruk0 reset > /dev/null
  $ ruk health
  /dev/tvruk0 (serial RK2411000123): PASSED
  overall: PASSED

Several cards in one call: each its verdict and reasons, the overall
verdict the worst of them, the status every card's bits together. A card
is named by its node or its serial number; none names every card.

  $ rm -rf card card1 card2
  $ for c in card card1 card2; do cp -r new $c; done
  $ ruksim set card1 info.r_sn=RK2411000456 info.r_board_temp=77 status.r_scap_stat=1 > /dev/null
  $ ruksim set card2 info.r_sn=RK2411000789 fw.silent=1 > /dev/null
  $ ruk health
  /dev/tvruk0 (serial RK2411000123): PASSED
  /dev/tvruk1 (serial RK2411000456): FAILED
    WARNING: supercap charging (100 %): the DRAM data is not protected against a power loss until it is charged
    FAILED: temperature 77 C, at or above the alert threshold of 75 C: check the fans and the airflow
  /dev/tvruk2: FAILED
    FAILED: the firmware does not answer: GET_INFO: Timer expired (rukctl /dev/tvruk2 ping)
  overall: FAILED
  [50]
  $ ruk health --json > several.json
  [50]
  $ valid ruk-health < several.json
  valid
  $ python3 -c 'import json; d = json.load(open("several.json"))
  > print(d["verdict"], d["status"])
  > for c in d["cards"]: print(c["node"], repr(c["serial"]), c["verdict"], c["status"], [r["code"] for r in c["reasons"]])'
  FAILED 50
  /dev/tvruk0 'RK2411000123' PASSED 0 []
  /dev/tvruk1 'RK2411000456' FAILED 48 ['supercap_not_charged', 'temperature_high']
  /dev/tvruk2 '' FAILED 2 ['not_answering']
  $ ruk health RK2411000456 /dev/tvruk0
  /dev/tvruk1 (serial RK2411000456): FAILED
    WARNING: supercap charging (100 %): the DRAM data is not protected against a power loss until it is charged
    FAILED: temperature 77 C, at or above the alert threshold of 75 C: check the fans and the airflow
  /dev/tvruk0 (serial RK2411000123): PASSED
  overall: FAILED
  [48]
  $ ruk health /dev/tvruk0
  /dev/tvruk0 (serial RK2411000123): PASSED
  overall: PASSED

A node that is no card is a card that could not be read, bit 2; so is a
serial number no card has, which fails the whole command (an error
document in JSON). A wrong command line is 1.

  $ ruk health /dev/null
  /dev/null: FAILED
    FAILED: no card: not a Ruk card
  overall: FAILED
  [2]
  $ ruk health --json /dev/null | valid ruk-health
  valid
  $ ruk health RK0000000000
  ruk: no card has the serial number 'RK0000000000'
  [2]
  $ ruk health --json RK0000000000 | tee nosuch.json
  {
    "error": {
      "code": "no_card",
      "message": "no card has the serial number 'RK0000000000'"
    }
  }
  $ valid ruk-health < nosuch.json
  valid
  $ ruk health --clear
  ruk: ruk health takes no --clear (see ruk --help)
  [1]

A report that cannot be written is bit 1 as well, never bits a card could
have: a script must not read "reset pending, data not valid" into it.

  $ ruk health /dev/tvruk0 > /dev/full
  ruk: writing the output: No space left on device
  [1]
