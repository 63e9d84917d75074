ruk update: a card updated from a package. It reads the package once, shows
the plan as `ruk plan` does, and writes nothing without a yes: the
operator's answer on a terminal, or --yes. The library's own lines go to
standard error as they come, naming the package as the operator did.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create fresh > /dev/null
  $ . "$TESTDIR/../cram/new_package.sh"
  $ rukpkg package other.pkg --ver "RUK-PKG 9" --support 3.1 boot.img ddr.img ee.img fw.img ssd.img
  $ head -c 100 new.pkg > short.pkg
  $ new_card() { rm -rf card && cp -r --sparse=always fresh card; }
  $ untouched() {
  >   for f in flash.bin eeprom.bin; do cmp -s "card/$f" "$1/$f" || { echo "card written"; return; }; done
  >   [ -e card/ssd_fw.bin ] && ! cmp -s card/ssd_fw.bin "$1/ssd_fw.bin" && { echo "card written"; return; }
  >   echo "card untouched"
  > }
  $ took() { sed -E 's/after [0-9]+\.[0-9] s/after S s/; s/"secondsToAnswer": [0-9.e-]+/"secondsToAnswer": S/'; }

The statuses, each from a new card with the JSON document (checked against
its schema): its error code, or the count of images written; and whether
anything reached the card. A row's setup runs first; the card is compared
with what it was after that.

  $ row() {
  >   name=$1 setup=$2 cleanup=$3; shift 3
  >   new_card
  >   eval "$setup"
  >   rm -rf before && cp -r --sparse=always card before
  >   ruk --json update "$@" < /dev/null > doc.json 2> /dev/null
  >   status=$?
  >   written=$(untouched before)
  >   eval "$cleanup"
  >   outcome=$(python3 -c 'import json
  > d = json.load(open("doc.json"))
  > print(d["error"]["code"] if "error" in d else "%d written" % d["result"]["changes"])')
  >   printf '%-32s %d  %-8s %-13s %s\n' "$name" "$status" "$(valid ruk-update < doc.json)" "$outcome" "$written"
  > }
  $ hold_update() {
  >   ruksim hold card SET_FLASH_WINDOW --arg 0x2a0000
  >   rukctl /dev/tvruk0 update fw=fw.img > /dev/null 2>&1 &
  >   ruksim hold card wait > /dev/null
  > }
  $ release() { ruksim hold card release; wait; }
  $ installed() { rukctl /dev/tvruk0 update pkg=new.pkg; rukctl /dev/tvruk0 reset; } > /dev/null
  $ while IFS='|' read -r name setup cleanup args; do
  >   eval "row \"\$name\" \"\$setup\" \"\$cleanup\" $args"
  > done <<'EOF'
  > a new package|||--yes /dev/tvruk0 new.pkg
  > a new package, by serial number|||--yes RK2411000123 new.pkg
  > a new package, then a reset|||--yes --reset /dev/tvruk0 new.pkg
  > the package installed already|installed||--yes /dev/tvruk0 new.pkg
  > not confirmed, no terminal|||/dev/tvruk0 new.pkg
  > a package too short|||--yes /dev/tvruk0 short.pkg
  > no package file|||--yes /dev/tvruk0 missing.pkg
  > a package for another board|||--yes /dev/tvruk0 other.pkg
  > a card of unknown board|ruksim board card erase v2 v1 > /dev/null||--yes /dev/tvruk0 new.pkg
  > no such node|||--yes /dev/tvruk7 new.pkg
  > no card of that serial|||--yes RK000 new.pkg
  > busy: another update holds it|hold_update|release|--yes /dev/tvruk0 new.pkg
  > firmware not answering|ruksim set card fw.silent=1||--yes /dev/tvruk0 new.pkg
  > flash write fails part way|ruksim flash card fault program-timeout 1500||--yes /dev/tvruk0 new.pkg
  > firmware record unreadable|ruksim fail card SET_FLASH_WINDOW EIO > /dev/null||--yes /dev/tvruk0 new.pkg
  > no package named|||--yes /dev/tvruk0
  > EOF
  a new package                    0  valid    5 written     card written
  a new package, by serial number  0  valid    5 written     card written
  a new package, then a reset      0  valid    5 written     card written
  the package installed already    0  valid    0 written     card untouched
  not confirmed, no terminal       5  valid    refused       card untouched
  a package too short              5  valid    refused       card untouched
  no package file                  5  valid    refused       card untouched
  a package for another board      5  valid    refused       card untouched
  a card of unknown board          5  valid    refused       card untouched
  no such node                     2  valid    no_card       card untouched
  no card of that serial           2  valid    no_card       card untouched
  busy: another update holds it    3  valid    busy          card untouched
  firmware not answering           4  valid    not_answering card untouched
  flash write fails part way       6  valid    incomplete    card written
  firmware record unreadable       7  valid    failed        card untouched
  no package named                 1  valid    usage         card untouched

With --yes: the plan, the library's lines, what was written, and what is
left: the firmware waits for a reset.

  $ new_card
  $ ruk update --yes /dev/tvruk0 new.pkg
  Package new.pkg: RUK-PKG 2.5.0, for boards 3.0 and 3.2
  Card /dev/tvruk0 (serial RK2411000123): board 3.2, package RUK-PKG 2.4.1
  
    TYPE          CARD                PACKAGE         ACTION
    bootloader    RUK-BOOT 1.6.2  ->  RUK-BOOT 1.7.0  apply
    ddr_config    7               ->  8               apply
    eeprom        3               ->  4               apply
    firmware      RUK-FW 2.4.1    ->  RUK-FW 2.5.0    apply
    ssd_firmware  SF3.1.0         ->  SF3.2.0         apply
  
  5 images would be written; the firmware starts at the next reset.
  updating package: new.pkg
  Updating bootloader to RUK-BOOT 1.7.0
  Updating ddr config to 8
  Updating eeprom to 4
  Updating firmware to RUK-FW 2.5.0, current running version: RUK-FW 2.4.1
  Firmware update successful!
  Updating ssd fw to SF3.2.0
  Updated /dev/tvruk0: 5 images written (bootloader, ddr_config, eeprom, firmware, ssd_firmware), package RUK-PKG 2.5.0 recorded.
  Firmware RUK-FW 2.5.0 waits for a reset: run `ruk reset /dev/tvruk0`
  $ ruk list
  NODE         SERIAL        BOARD  FIRMWARE      STATE
  /dev/tvruk0  RK2411000123  3.2    RUK-FW 2.4.1  reset pending (RUK-FW 2.5.0 starts at the next reset)

The same in JSON: the card, the package, the plan and the result; the
library's lines on standard error.

  $ new_card
  $ ruk --json update --yes /dev/tvruk0 new.pkg 2> lines.txt > doc.json
  $ valid ruk-update < doc.json
  valid
  $ python3 -c 'import json; d = json.load(open("doc.json")); print(list(d)); print(json.dumps(d["result"]))'
  ['card', 'package', 'plan', 'result']
  {"changes": 5, "applied": ["bootloader", "ddr_config", "eeprom", "firmware", "ssd_firmware"], "resetPending": true, "reset": null}
  $ cat lines.txt
  updating package: new.pkg
  Updating bootloader to RUK-BOOT 1.7.0
  Updating ddr config to 8
  Updating eeprom to 4
  Updating firmware to RUK-FW 2.5.0, current running version: RUK-FW 2.4.1
  Firmware update successful!
  Updating ssd fw to SF3.2.0

Run again before the reset, the images the card reports only after a reset
are written again; the firmware waiting for its reset is not. After the
reset, nothing is left to do: status 0, the card untouched.

  $ ruk update --yes /dev/tvruk0 new.pkg 2> /dev/null | tail -n 2
  Updated /dev/tvruk0: 3 images written (ddr_config, eeprom, ssd_firmware), package RUK-PKG 2.5.0 recorded.
  Firmware RUK-FW 2.5.0 waits for a reset: run `ruk reset /dev/tvruk0`
  $ rukctl /dev/tvruk0 reset
  Firmware Reset successful
  $ rm -rf before && cp -r --sparse=always card before
  $ ruk update --yes /dev/tvruk0 new.pkg
  Package new.pkg: RUK-PKG 2.5.0, for boards 3.0 and 3.2
  Card /dev/tvruk0 (serial RK2411000123): board 3.2, package RUK-PKG 2.5.0
  
    TYPE          CARD                PACKAGE         ACTION
    bootloader    RUK-BOOT 1.7.0  ->  RUK-BOOT 1.7.0  current
    ddr_config    8               ->  8               current
    eeprom        4               ->  4               current
    firmware      RUK-FW 2.5.0    ->  RUK-FW 2.5.0    current
    ssd_firmware  SF3.2.0         ->  SF3.2.0         current
  
  Nothing to do: the card has every image of the package.
  $ untouched before
  card untouched
  $ ruk --json update --yes /dev/tvruk0 new.pkg | python3 -c 'import json, sys; print(json.load(sys.stdin)["result"])'
  {'changes': 0, 'applied': [], 'resetPending': False, 'reset': None}

With --reset the firmware is reset once the images are written and waited
for: the new firmware runs afterwards.

  $ new_card
  $ ruk update --yes --reset /dev/tvruk0 new.pkg 2> /dev/null | took | tail -n 10
  5 images would be written; the firmware starts at the next reset.
  Updated /dev/tvruk0: 5 images written (bootloader, ddr_config, eeprom, firmware, ssd_firmware), package RUK-PKG 2.5.0 recorded.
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
  $ new_card
  $ ruk --json update --yes --reset /dev/tvruk0 new.pkg 2> /dev/null | tee doc.json | valid ruk-update
  valid
  $ python3 -c 'import json; print(json.load(open("doc.json"))["result"]["reset"]["versions"])'
  {'firmware': 'RUK-FW 2.5.0', 'package': 'RUK-PKG 2.5.0', 'bootloader': 'RUK-BOOT 1.7.0', 'ssdFirmware': 'SF3.2.0', 'eeprom': '4', 'ddrConfig': '8'}

Without a terminal and without --yes, nothing is written: status 5.

  $ new_card
  $ ruk update /dev/tvruk0 new.pkg < /dev/null 2>&1 | tail -n 2
  5 images would be written; the firmware starts at the next reset.
  ruk: not confirmed: no terminal to ask on, nothing written, give --yes
  $ ruk update /dev/tvruk0 new.pkg < /dev/null > /dev/null
  ruk: not confirmed: no terminal to ask on, nothing written, give --yes
  [5]
  $ untouched fresh
  card untouched

On a terminal the operator is asked; y or yes goes on, anything else
refuses. The firmware image's progress line is drawn on the terminal. (The
chip's timing model makes the 3000-byte firmware image take over two
seconds, past the second after which the line is drawn.)

  $ on_terminal() { python3 "$TESTDIR/on_terminal.py" "$@"; }
  $ new_card
  $ ruksim flash card timing program_us=750
  $ on_terminal y ruksim run --card /dev/tvruk0=card -- ruk update /dev/tvruk0 new.pkg
  Package new.pkg: RUK-PKG 2.5.0, for boards 3.0 and 3.2
  Card /dev/tvruk0 (serial RK2411000123): board 3.2, package RUK-PKG 2.4.1
  
    TYPE          CARD                PACKAGE         ACTION
    bootloader    RUK-BOOT 1.6.2  ->  RUK-BOOT 1.7.0  apply
    ddr_config    7               ->  8               apply
    eeprom        3               ->  4               apply
    firmware      RUK-FW 2.4.1    ->  RUK-FW 2.5.0    apply
    ssd_firmware  SF3.1.0         ->  SF3.2.0         apply
  
  5 images would be written; the firmware starts at the next reset.
  Update /dev/tvruk0 (serial RK2411000123) from RUK-PKG 2.4.1 to RUK-PKG 2.5.0? [y/N] y
  updating package: new.pkg
  Updating bootloader to RUK-BOOT 1.7.0
  Updating ddr config to 8
  Updating eeprom to 4
  Updating firmware to RUK-FW 2.5.0, current running version: RUK-FW 2.4.1
  Firmware update successful!
  Updating ssd fw to SF3.2.0
  Updated /dev/tvruk0: 5 images written (bootloader, ddr_config, eeprom, firmware, ssd_firmware), package RUK-PKG 2.5.0 recorded.
  Firmware RUK-FW 2.5.0 waits for a reset: run `ruk reset /dev/tvruk0`
  (progress drawn: Writing firmware)
  $ for answer in YES n no "" "y please"; do
  >   new_card
  >   on_terminal "$answer" ruksim run --card /dev/tvruk0=card -- ruk update /dev/tvruk0 new.pkg > term.out
  >   status=$?
  >   tail -n 2 term.out
  >   echo "status $status ($(untouched fresh))"
  > done
  Updated /dev/tvruk0: 5 images written (bootloader, ddr_config, eeprom, firmware, ssd_firmware), package RUK-PKG 2.5.0 recorded.
  Firmware RUK-FW 2.5.0 waits for a reset: run `ruk reset /dev/tvruk0`
  status 0 (card written)
  Update /dev/tvruk0 (serial RK2411000123) from RUK-PKG 2.4.1 to RUK-PKG 2.5.0? [y/N] n
  ruk: not confirmed: nothing written
  status 5 (card untouched)
  Update /dev/tvruk0 (serial RK2411000123) from RUK-PKG 2.4.1 to RUK-PKG 2.5.0? [y/N] no
  ruk: not confirmed: nothing written
  status 5 (card untouched)
  Update /dev/tvruk0 (serial RK2411000123) from RUK-PKG 2.4.1 to RUK-PKG 2.5.0? [y/N] 
  ruk: not confirmed: nothing written
  status 5 (card untouched)
  Update /dev/tvruk0 (serial RK2411000123) from RUK-PKG 2.4.1 to RUK-PKG 2.5.0? [y/N] y please
  ruk: not confirmed: nothing written
  status 5 (card untouched)

The card is planned again once the operator has answered, under the lock
the update then keeps: changed meanwhile by another program (here a firmware
update while the question waits), it is not what the operator said yes to.
Nothing is written: status 5.

  $ new_card
  $ on_terminal --before "ruksim run --card card -- rukctl /dev/tvruk0 update fw=fw.img > /dev/null" y \
  >   ruksim run --card /dev/tvruk0=card -- ruk update /dev/tvruk0 new.pkg > term.out
  [5]
  $ tail -n 2 term.out
  Update /dev/tvruk0 (serial RK2411000123) from RUK-PKG 2.4.1 to RUK-PKG 2.5.0? [y/N] y
  ruk: not confirmed: /dev/tvruk0 changed after its plan was shown (another program wrote to it); nothing written: run ruk update again
  $ ruk plan /dev/tvruk0 new.pkg | grep -E '^  (firmware|bootloader) '
    bootloader    RUK-BOOT 1.6.2  ->  RUK-BOOT 1.7.0  apply
    firmware      RUK-FW 2.4.1    ->  RUK-FW 2.5.0    reset_pending

A flash write that fails part way (the firmware image's byte program times
out): status 6 and the word to run the same update again. The card keeps the
firmware it runs as the one that starts; run again, the update finishes.

  $ new_card
  $ ruksim flash card fault program-timeout 1500
  $ ruk update --yes /dev/tvruk0 new.pkg > /dev/null
  updating package: new.pkg
  Updating bootloader to RUK-BOOT 1.7.0
  Updating ddr config to 8
  Updating eeprom to 4
  Updating firmware to RUK-FW 2.5.0, current running version: RUK-FW 2.4.1
  write fail
  write flash fail, ret -1, 46 46
  write new firmware failed
  Firmware update failed!
  Update failed, Cannot continue.
  ruk: /dev/tvruk0: the update failed part way (Input/output error); the card keeps a firmware that starts: run the same `ruk update` again to finish it
  [6]
  $ ruksim flash card fault --clear
  $ ruk list
  NODE         SERIAL        BOARD  FIRMWARE      STATE
  /dev/tvruk0  RK2411000123  3.2    RUK-FW 2.4.1  ok
  $ ruk update --yes /dev/tvruk0 new.pkg 2> /dev/null | tail -n 2
  Updated /dev/tvruk0: 4 images written (ddr_config, eeprom, firmware, ssd_firmware), package RUK-PKG 2.5.0 recorded.
  Firmware RUK-FW 2.5.0 waits for a reset: run `ruk reset /dev/tvruk0`
  $ ruk list
  NODE         SERIAL        BOARD  FIRMWARE      STATE
  /dev/tvruk0  RK2411000123  3.2    RUK-FW 2.4.1  reset pending (RUK-FW 2.5.0 starts at the next reset)
  $ new_card
  $ ruksim flash card fault program-timeout 1500
  $ ruk --json update --yes /dev/tvruk0 new.pkg 2> /dev/null | tee doc.json | valid ruk-update
  valid
  $ python3 -c 'import json; d = json.load(open("doc.json")); print(list(d)); print(d["error"]["message"])'
  ['card', 'package', 'plan', 'error']
  /dev/tvruk0: the update failed part way (updating package: new.pkg; Updating bootloader to RUK-BOOT 1.7.0; Updating ddr config to 8; Updating eeprom to 4; Updating firmware to RUK-FW 2.5.0, current running version: RUK-FW 2.4.1; write fail; write flash fail, ret -1, 46 46; write new firmware failed; Firmware update failed!; Update failed, Cannot continue.); the card keeps a firmware that starts: run the same `ruk update` again to finish it

A busy card (another program's update holds it) and a firmware that does not
answer: nothing written.

  $ new_card
  $ hold_update
  $ ruk update --yes /dev/tvruk0 new.pkg
  Device is busy. Please try later
  ruk: /dev/tvruk0 is busy: another program keeps the card
  [3]
  $ release
  $ new_card
  $ ruksim set card fw.silent=1
  $ ruk update --yes /dev/tvruk0 new.pkg
  ruk: /dev/tvruk0: the card's firmware does not answer (Timer expired)
  [4]
  $ untouched fresh
  card untouched

A refused package: the library's words, the file as named.

  $ new_card
  $ ruk update --yes /dev/tvruk0 short.pkg
  Package file too short (100 bytes)
  ruk: package short.pkg refused
  [5]
  $ ruk update --yes /dev/tvruk0 other.pkg 2>&1 | tail -n 2
  The package is not for board 3.2: an update would be refused.
  ruk: package other.pkg is for board 3.1, not for the card's board 3.2
  $ ruk --json update --yes /dev/tvruk0 other.pkg | python3 -c 'import json, sys; print(json.load(sys.stdin)["error"])'
  {'code': 'refused', 'message': "package other.pkg is for board 3.1, not for the card's board 3.2"}
  $ untouched fresh
  card untouched

The package is read once: replaced while the update runs (its first request
to the card held until the file is replaced), the card gets the package the
plan showed.

  $ new_card
  $ cp new.pkg moving.pkg
  $ ruksim hold card GET_INFO
  $ ruk update --yes /dev/tvruk0 moving.pkg > moving.out 2>&1 &
  $ ruksim hold card wait
  $ cp other.pkg moving.new && mv moving.new moving.pkg
  $ ruksim hold card release
  $ wait
  $ tail -n 2 moving.out
  Updated /dev/tvruk0: 5 images written (bootloader, ddr_config, eeprom, firmware, ssd_firmware), package RUK-PKG 2.5.0 recorded.
  Firmware RUK-FW 2.5.0 waits for a reset: run `ruk reset /dev/tvruk0`
  $ ruk list
  NODE         SERIAL        BOARD  FIRMWARE      STATE
  /dev/tvruk0  RK2411000123  3.2    RUK-FW 2.4.1  reset pending (RUK-FW 2.5.0 starts at the next reset)
