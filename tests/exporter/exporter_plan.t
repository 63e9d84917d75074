What a package update would do to a card, asked with --plan: the update's
own checks and comparisons, nothing written. Packages are made with rukpkg
as in the update transcripts.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null
  $ . "$TESTDIR/../cram/new_package.sh"
  $ digest() { (cd "$1" && find . -type f ! -name memory.bin ! -name requests.log ! -name lock \
  >   ! -name node.lock ! -name flash_bus.bin ! -name .state.json.spare -print0 | sort -z |
  >   xargs -0 sha256sum; stat -c '%n %s %b %.9Y' memory.bin); }
  $ plan() { on "$1" ruk_exporter --plan "$2"; }
  $ show() { python3 -c '
  > import json, sys
  > d = json.load(sys.stdin)
  > for c in d["cards"]:
  >     if not c["planned"]:
  >         print(c["node"], "not planned, busy:", c["busy"], "|", c["error"]); continue
  >     print(c["node"], c.get("boardRevision"), "compatible" if c["compatible"] else "NOT compatible",
  >           "| package", c["package"]["card"], "->", c["package"]["package"],
  >           "| changes", c["changes"], "| record repair" if c["recordRepair"] else "")
  >     for i in c["images"]:
  >         print("  %-12s %-15s %-15s %s" % (i["type"], repr(i["card"]), repr(i["version"]), i["action"]))
  > '; }

A fresh card: every image would be applied. The document in full, then
the plan's number of changes against what the update then did, and the card
unchanged by the plan: every file of its contents the same (the DRAM's file,
sparse and of 8 GiB, by its size, blocks and time of change), and only
reading requests in its log. (The log itself, the lock files and the flash
window's selection in flash_bus.bin change with any reading.)

  $ digest card > before.sum
  $ logged=$(wc -l < card/requests.log)
  $ plan card new.pkg | tee plan.json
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
    "cards": [
      {
        "node": "/dev/tvruk0",
        "serial": "RK2411000123",
        "planned": true,
        "busy": false,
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
            "action": "apply"
          },
          {
            "type": "ddr_config",
            "version": "8",
            "card": "7",
            "action": "apply"
          },
          {
            "type": "eeprom",
            "version": "4",
            "card": "3",
            "action": "apply"
          },
          {
            "type": "firmware",
            "version": "RUK-FW 2.5.0",
            "card": "RUK-FW 2.4.1",
            "action": "apply"
          },
          {
            "type": "ssd_firmware",
            "version": "SF3.2.0",
            "card": "SF3.1.0 ",
            "action": "apply"
          }
        ],
        "recordRepair": false,
        "changes": 5
      }
    ]
  }
  $ digest card | cmp - before.sum && echo unchanged
  unchanged
  $ tail -n +$((logged + 1)) card/requests.log | cut -d' ' -f1 | sort | uniq -c
        2 GET_INFO
        3 MMAP_FLASH
        6 SET_FLASH_WINDOW
  $ changes() { python3 -c 'import json,sys; print(json.load(sys.stdin)["cards"][0]["changes"])'; }
  $ on card rukctl "$card_node" update pkg=new.pkg > /dev/null; echo "update applied $?, plan said $(changes < plan.json)"
  update applied 5, plan said 5

Before the firmware reset the firmware written waits for it, and the images
the running firmware reports are still the old ones, so the update would
apply those again (as it does); the firmware record's boot loader and
package versions are the new ones at once. After the reset, nothing is left.

  $ plan card new.pkg | tee plan.json | show
  /dev/tvruk0 3.2 compatible | package RUK-PKG 2.5.0 -> RUK-PKG 2.5.0 | changes 3 
    bootloader   'RUK-BOOT 1.7.0' 'RUK-BOOT 1.7.0' current
    ddr_config   '7'             '8'             apply
    eeprom       '3'             '4'             apply
    firmware     'RUK-FW 2.4.1'  'RUK-FW 2.5.0'  reset_pending
    ssd_firmware 'SF3.1.0 '      'SF3.2.0'       apply
  $ on card rukctl "$card_node" update pkg=new.pkg > /dev/null; echo "update applied $?, plan said $(changes < plan.json)"
  update applied 3, plan said 3
  $ on card rukctl "$card_node" reset
  Firmware Reset successful
  $ plan card new.pkg | tee plan.json | show
  /dev/tvruk0 3.2 compatible | package RUK-PKG 2.5.0 -> RUK-PKG 2.5.0 | changes 0 
    bootloader   'RUK-BOOT 1.7.0' 'RUK-BOOT 1.7.0' current
    ddr_config   '8'             '8'             current
    eeprom       '4'             '4'             current
    firmware     'RUK-FW 2.5.0'  'RUK-FW 2.5.0'  current
    ssd_firmware 'SF3.2.0'       'SF3.2.0'       current
  $ on card rukctl "$card_node" update pkg=new.pkg; echo "update applied $?, plan said $(changes < plan.json)"
  updating package: new.pkg
  Device already has latest package. No changes made
  update applied 0, plan said 0

An update cut off anywhere (the process killed at a bus write cycle, as a
power cut does): the plan made afterwards changes nothing, says how many
images the next update applies, and whether it repairs a firmware record
copy; after that update and a reset nothing is left. Cuts every 2500 of the
update's ~21600 write cycles, plain and torn.

  $ copies() { cmp -s <(od -An -v -j $((0x300000)) -N 392 "$1") <(od -An -v -j $((0x310000)) -N 392 "$1") && echo equal || echo differ; }
  $ sweep() {
  >   for n in $(seq 1 2500 21700); do for torn in "" --torn; do
  >     rm -rf cut; ruksim create cut > /dev/null
  >     ruksim flash cut fault power-cut $n $torn
  >     on cut rukctl "$card_node" update pkg=new.pkg > /dev/null 2>&1
  >     ruksim flash cut fault --clear
  >     digest cut > cut.sum
  >     plan cut new.pkg > cut.json || echo "cut $n$torn: plan failed"
  >     digest cut | cmp -s - cut.sum || echo "cut $n$torn: the plan wrote"
  >     said=$(python3 -c 'import json,sys; c = json.load(sys.stdin)["cards"][0]
  > print(c["changes"], "repair" if c["recordRepair"] else "equal")' < cut.json)
  >     before=$(copies cut/flash.bin)
  >     on cut rukctl "$card_node" update pkg=new.pkg > /dev/null 2>&1
  >     did="$? $([ "$before" = differ ] && echo repair || echo equal)"
  >     [ "$said" = "$did" ] || echo "cut $n$torn: plan said '$said', the update applied and record copies '$did'"
  >     [ "$(copies cut/flash.bin)" = equal ] || echo "cut $n$torn: record copies differ after the update"
  >     on cut rukctl "$card_node" reset > /dev/null
  >     [ "$(plan cut new.pkg | changes)" = 0 ] || echo "cut $n$torn: left to do after the update"
  >     echo "$said" >> said.txt
  >   done; done; }
  $ sweep
  $ sort said.txt | uniq -c
        4 3 repair
       10 4 equal
        2 4 repair
        2 5 equal

The package is checked whole first, with the update's own messages, and
nothing is printed on standard output when it is refused.

  $ head -c 2000 new.pkg > short.pkg
  $ plan card short.pkg; echo "status $?"
  Package image 0 lies beyond the end of the file
  status 1
  $ plan card missing.pkg; echo "status $?"
  can't open input file missing.pkg, -1
  can't open input file: No such file or directory
  status 1
  $ rukpkg package two-fw.pkg --ver "RUK-PKG 9" --support 3.2 boot.img fw.img ee.img fw.img ssd.img
  $ plan card two-fw.pkg > out.json; echo "status $?"; wc -c < out.json
  Package holds 2 firmware images; a card takes one at a time
  status 1
  0
  $ rukpkg image ddr0.img --type ddr_config --ver 9 --ld-addr 0 ddr.bin
  $ rukpkg package overlap.pkg --ver "RUK-PKG 9" --support 3.2 boot.img ddr0.img ee.img fw.img ssd.img
  $ plan card overlap.pkg > out.json; echo "status $?"; wc -c < out.json
  Package images 0 and 1 overlap in flash at offset 0x0
  status 1
  0

A package for other boards is planned, not compatible, as the update would
refuse it; one with an image that must not be interrupted says so (the
update asks before it starts).

  $ rukpkg package other.pkg --ver "RUK-PKG 9" --support 3.1 boot.img ddr.img ee.img fw.img ssd.img
  $ plan card other.pkg | show | sed -n 1p
  /dev/tvruk0 3.2 NOT compatible | package RUK-PKG 2.5.0 -> RUK-PKG 9 | changes 0 
  $ rukpkg image boot9.img --type bootloader --ver "RUK-BOOT 9" --ld-addr 0 --interruptible 0 boot.bin
  $ rukpkg package firm.pkg --ver "RUK-PKG 9" --support 3.2 boot9.img ddr.img ee.img fw.img ssd.img
  $ plan card firm.pkg | python3 -c 'import json,sys; print(json.load(sys.stdin)["package"]["interruptible"])'
  False

Cards that cannot be planned are in the document with the update's words
and make the status 1; the others are planned all the same: a card whose
firmware does not answer, a card another program holds (for the lock's 5 s),
a node that is not there.

  $ ruksim create silent > /dev/null
  $ ruksim set silent fw.silent=1
  $ ruksim create held > /dev/null
  $ three() { ruksim run --card /dev/tvruk0=$PWD/card --card /dev/tvruk1=$PWD/silent \
  >   --card /dev/tvruk2=$PWD/held -- "$@"; }
  $ three flock /dev/tvruk2 sh -c 'echo $$ > holder.pid; exec sleep infinity' &
  $ until [ -s holder.pid ]; do sleep 0.05; done
  $ three ruk_exporter --plan new.pkg --device /dev/tvruk0 --device /dev/tvruk1 \
  >   --device /dev/tvruk2 --device /dev/tvruk7 2> err.txt | show; echo "status ${PIPESTATUS[0]}"
  /dev/tvruk0 3.2 compatible | package RUK-PKG 2.5.0 -> RUK-PKG 2.5.0 | changes 0 
    bootloader   'RUK-BOOT 1.7.0' 'RUK-BOOT 1.7.0' current
    ddr_config   '8'             '8'             current
    eeprom       '4'             '4'             current
    firmware     'RUK-FW 2.5.0'  'RUK-FW 2.5.0'  current
    ssd_firmware 'SF3.2.0'       'SF3.2.0'       current
  /dev/tvruk1 not planned, busy: False | Failed to get dev info. Cannot update
  /dev/tvruk2 not planned, busy: True | Device is busy. Please try later
  /dev/tvruk7 not planned, busy: False | open: No such file or directory
  status 1
  $ cat err.txt
  Failed to get dev info. Cannot update
  Device is busy. Please try later
  /dev/tvruk7: open: No such file or directory
  $ kill "$(cat holder.pid)"; wait

Usage.

  $ ruk_exporter --plan; echo "status $?"
  ruk_exporter: option '--plan' needs a package file
  Try 'ruk_exporter --help'.
  status 2
  $ ruk_exporter --plan new.pkg --once; echo "status $?"
  ruk_exporter: --plan goes without --once, --textfile and --listen
  Try 'ruk_exporter --help'.
  status 2
  $ ruk_exporter --listen 0 --plan new.pkg; echo "status $?"
  ruk_exporter: --plan goes without --once, --textfile and --listen
  Try 'ruk_exporter --help'.
  status 2
  $ ruk_exporter --plan new.pkg --format json; echo "status $?"
  ruk_exporter: --format goes with --once
  Try 'ruk_exporter --help'.
  status 2
