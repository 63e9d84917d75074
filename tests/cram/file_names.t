The file an operator names is the file a tool opens: a path is taken whole
wherever one is given ('=', blanks, quotes, a newline, ':', a leading '-'
or '='), and a name a tool cannot take is refused with a message, the
card's memories untouched.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null
  $ mems() { cat card/flash.bin card/eeprom.bin card/nvsram.bin card/regs.bin card/ssd_fw.bin | md5sum; }
  $ ee() { tail -c +6 card/eeprom.bin | head -n 1; }

update kind=FILE cuts the argument at its first '=' only. Each row makes an
EEPROM image at NAME whose payload names the row (rukpkg takes the name
after "--", so it may start with '-'), puts a decoy image at the path a cut
at every '=' would have opened, and applies NAME with update ep=NAME: the
EEPROM then holds the row's payload, never the decoy's.

  $ row() {
  >   mkdir -p -- "$(dirname -- "$2")" "$(dirname -- "$3")"
  >   printf 'RUKE\005%s\n' "$1" > payload.bin
  >   rukpkg image --type eeprom --ver 5 -- "$2" payload.bin
  >   printf 'RUKE\005decoy\n' > payload.bin
  >   rukpkg image --type eeprom --ver 5 -- "$3" payload.bin
  >   rukctl /dev/tvruk0 update "ep=$2"; echo "status $?"; ee
  > }
  $ row equals 'rel=2/new.img' rel
  Updating eeprom to 5
  status 0
  equals
  $ row two-equals 'x=y=z.img' x
  Updating eeprom to 5
  status 0
  two-equals
  $ row leading-equals '=lead.img' lead.img
  Updating eeprom to 5
  status 0
  leading-equals
  $ row blanks 'a b  c.img' a
  Updating eeprom to 5
  status 0
  blanks
  $ row quotes "it's \"q\".img" it
  Updating eeprom to 5
  status 0
  quotes
  $ row newline $'new\nline.img' new
  Updating eeprom to 5
  status 0
  newline
  $ row colon 'c:d.img' c
  Updating eeprom to 5
  status 0
  colon
  $ row dash '-dash.img' dash.img
  Updating eeprom to 5
  status 0
  dash
  $ row two-dashes '--f.img' f.img
  Updating eeprom to 5
  status 0
  two-dashes

A package the same way: pkg=rel=3/new.pkg applies that package (its EEPROM
image is the one image not current), not the decoy package rel.

  $ printf 'DDR-7' > ddr.bin; printf 'SF3.1.0\0ssd' > ssd.bin
  $ printf 'RUKE\004from rel=3/new.pkg\n' > ee4.bin; printf 'RUKE\004decoy package\n' > decoy.bin
  $ rukpkg image d7.img --type ddr_config --ver 7 --ld-addr 0x200000 ddr.bin
  $ rukpkg image d7b.img --type ddr_config --ver 7 --ld-addr 0x210000 ddr.bin
  $ rukpkg image d7c.img --type ddr_config --ver 7 --ld-addr 0x1f0000 ddr.bin
  $ rukpkg image ssd.img --type ssd_fw --ver "SF3.1.0 " ssd.bin
  $ rukpkg image ee4.img --type eeprom --ver 4 ee4.bin
  $ rukpkg image decoy.img --type eeprom --ver 4 decoy.bin
  $ mkdir rel=3
  $ rukpkg package rel=3/new.pkg --ver "RUK-PKG NAMED" --support 3.2,3.0 d7.img d7b.img d7c.img ee4.img ssd.img
  $ rukpkg package rel --ver "RUK-PKG DECOY" --support 3.2,3.0 d7.img d7b.img d7c.img decoy.img ssd.img
  $ rukctl /dev/tvruk0 update pkg=rel=3/new.pkg < /dev/null
  updating package: rel=3/new.pkg
  Updating eeprom to 4
  [1]
  $ ee
  from rel=3/new.pkg
  $ od -An -c -N 13 -j $((0x300000 + 328)) card/flash.bin
     R   U   K   -   P   K   G       N   A   M   E   D

The exporter's plan takes the same name, given apart or after '=', and
names it whole.

  $ plan() { ruksim run --card "$card_node=$PWD/card" -- ruk_exporter --device /dev/tvruk0 "$@" | grep -m1 '"file"'; }
  $ plan --plan rel=3/new.pkg
      "file": "rel=3/new.pkg",
  $ plan --plan=rel=3/new.pkg
      "file": "rel=3/new.pkg",
  $ cp rel=3/new.pkg "$(printf 'new\nline.pkg')"
  $ plan --plan "$(printf 'new\nline.pkg')"
      "file": "new\nline.pkg",

The plan reads the package once: replaced by another package while the
card is being planned (its first request held until the file is replaced),
the card's part of the document still describes the package the whole
document names.

  $ rukpkg image ee9.img --type eeprom --ver 9 ee4.bin
  $ rukpkg package other.pkg --ver "RUK-PKG OTHER" --support 3.2,3.0 d7.img d7b.img d7c.img ee9.img ssd.img
  $ cp rel=3/new.pkg moving.pkg
  $ ruksim hold card GET_INFO
  $ ruksim run --card "$card_node=$PWD/card" -- ruk_exporter --device /dev/tvruk0 --plan moving.pkg > moving.json &
  $ ruksim hold card wait
  $ cp other.pkg moving.new && mv moving.new moving.pkg
  $ ruksim hold card release
  $ wait
  $ grep -E '"(package|version)": "RUK-PKG' moving.json
      "version": "RUK-PKG NAMED",
          "package": "RUK-PKG NAMED"

The raw commands and rukdiag take their files as they are given.

  $ printf 'RUKE\005raw\n' > ./-raw=1.bin
  $ rukctl /dev/tvruk0 update_eeprom -raw=1.bin; echo "status $?"; ee
  status 0
  raw
  $ printf 'SSD a b=c' > 'ssd a b=c.bin'
  $ rukctl /dev/tvruk0 update_ssd 'ssd a b=c.bin'; echo "status $?"
  status 0
  $ cmp 'ssd a b=c.bin' card/ssd_fw.bin
  $ printf 'SSD -d=1' > ./-d=1.bin
  $ rukdiag /dev/tvruk0 u -d=1.bin; echo "status $?"
  status 0
  $ cmp ./-d=1.bin card/ssd_fw.bin
  $ printf 'BOOT' > 'boot=1.bin'; printf 'FIRMWARE' > 'fw:1.bin'
  $ rukdiag /dev/tvruk0 V boot=1.bin fw:1.bin '-out=1 .img'
  creating zv image with boot=1.bin fw:1.bin, output -out=1 .img
  $ wc -c < ./-out=1\ .img
  524288
  $ head -c 4 ./-out=1\ .img; echo
  BOOT

Names a tool cannot take are refused with a message before the card is
touched: no file after '=', no kind before it, a file that is not there,
an empty name given to the exporter.

  $ before=$(mems)
  $ rukctl /dev/tvruk0 update ep=
  Invalid command option: ep
  [255]
  $ rukctl /dev/tvruk0 update =ep=x.img
  Invalid command option: =ep=x.img
  [255]
  $ rukctl /dev/tvruk0 update 'ep=rel=9/none.img'
  can't open input file rel=9/none.img, -1
  can't open input file: No such file or directory
  [255]
  $ ruksim run --card "$card_node=$PWD/card" -- ruk_exporter --plan ''
  ruk_exporter: option '--plan' needs a package file
  Try 'ruk_exporter --help'.
  [2]
  $ ruksim run --card "$card_node=$PWD/card" -- ruk_exporter --plan=
  ruk_exporter: option '--plan' needs a package file
  Try 'ruk_exporter --help'.
  [2]
  $ [ "$(mems)" = "$before" ] && echo unchanged
  unchanged
