The firmware record keeps two firmware entries: entry 0, the one the boot
loader starts at the next reset, and entry 1, the one to fall back to. A
firmware written but not yet started by a reset has never run; a later update
before that reset replaces it, so the firmware the card runs stays entry 1
whatever is run in between. The card runs RUK-FW 2.4.1 (entry 0, slot
0x220000) with RUK-FW 2.3.0 behind it (entry 1, slot 0x260000).

  $ . "$TESTDIR/setup.sh"
  $ ruksim create fresh > /dev/null
  $ ruksim show fresh info.r_fw_ver
  info.r_fw_ver=RUK-FW 2.4.1

pkg-V.pkg is a package whose firmware is RUK-FW V; its other four images are
the versions the card has, so the firmware is all it changes. fw-V.img is the
firmware image alone.

  $ printf 'BOOT' > boot.bin
  $ printf '\007DDR' > ddr.bin
  $ printf 'RUKE\003' > ee.bin
  $ printf 'SF3.1.0 ' > ssd.bin
  $ rukpkg image boot.img --type bootloader --ver "RUK-BOOT 1.6.2" --ld-addr 0 boot.bin
  $ rukpkg image ddr.img --type ddr_config --ver 7 --ld-addr 0x200000 ddr.bin
  $ rukpkg image ee.img --type eeprom --ver 3 ee.bin
  $ rukpkg image ssd.img --type ssd_fw --ver "SF3.1.0 " ssd.bin
  $ for v in 2.4.1 2.5.0 2.6.0 2.7.0; do
  >   printf 'firmware %s' "$v" > "fw-$v.bin"
  >   rukpkg image "fw-$v.img" --type firmware --ver "RUK-FW $v" "fw-$v.bin"
  >   rukpkg package "pkg-$v.pkg" --ver "RUK-PKG $v" --support 3.2 boot.img ddr.img ee.img "fw-$v.img" ssd.img
  > done

entry N shows an entry of record copy 0: its version, its slot, and a note
when the slot does not hold that firmware's bytes (the card's own firmware
as the new card had it, a new one as its image file has it).

  $ entry() {
  >   at=$((0x300000 + 4 + 128 * $1))
  >   slot=$(od -An -tu4 -j $at -N 4 card/flash.bin | tr -d ' ')
  >   size=$(od -An -tu4 -j $((at + 8)) -N 4 card/flash.bin | tr -d ' ')
  >   ver=$(tail -c +$((at + 17)) card/flash.bin | head -c 64 | tr -d '\0')
  >   have=$(tail -c +$((slot + 1)) card/flash.bin | head -c $size | od -An -tx1)
  >   was=$(tail -c +$((slot + 1)) fresh/flash.bin | head -c $size | od -An -tx1)
  >   file=$(od -An -tx1 "fw-${ver#RUK-FW }.bin" 2> /dev/null)
  >   printf 'entry %d %s in 0x%X' "$1" "$ver" "$slot"
  >   case $ver in "RUK-FW 2.4.1"|"RUK-FW 2.3.0") [ "$have" = "$was" ] && return ;; esac
  >   [ "$have" = "$file" ] || printf ' (its slot does not hold it)'
  > }

A row starts from a new card and runs its steps with no reset between them
unless the row says so: pkg=V and fw=V update with pkg-V.pkg and fw-V.img,
pkgf=V is the package forced, silent makes the firmware stop answering, and
reset is a firmware reset. It shows each step's status, the two entries
afterwards, and the firmware the card runs after a hard reset (which also
wakes a silent firmware). Both record copies are always equal.

  $ row() {
  >   rm -rf card && cp -r --sparse=always fresh card
  >   done=
  >   for step in "$@"; do
  >     case $step in
  >       pkg=*) rukctl "$card_node" update "pkg=pkg-${step#pkg=}.pkg" ;;
  >       pkgf=*) rukctl "$card_node" update "pkg=pkg-${step#pkgf=}.pkg" -f ;;
  >       fw=*) rukctl "$card_node" update "fw=fw-${step#fw=}.img" ;;
  >       silent) ruksim set card fw.silent=1 ;;
  >       reset) rukctl "$card_node" reset ;;
  >     esac < /dev/null > /dev/null 2>&1
  >     done="$done${done:+  }$step [$?]"
  >   done
  >   echo "$done"
  >   echo "  $(entry 0), $(entry 1)"
  >   cmp -s <(tail -c +$((0x300001)) card/flash.bin | head -c 392) \
  >     <(tail -c +$((0x310001)) card/flash.bin | head -c 392) || echo "  record copies differ"
  >   rukctl "$card_node" hardreset > /dev/null
  >   echo "  after a reset: runs $(ruksim show card info.r_fw_ver | cut -d= -f2-)"
  > }

One update puts the new firmware in entry 0 and keeps the running one as
entry 1. Any number of updates before the reset, packages, images or both, of
the same or of other versions, replace only the firmware that never ran. The
running version written again is a new copy in entry 0, the running one
stays behind it. After a reset the firmware that ran before it is the one to
fall back to.

  $ while read -r steps; do row $steps; done <<'EOF'
  > pkg=2.5.0
  > pkg=2.5.0 pkg=2.5.0
  > pkg=2.5.0 pkg=2.6.0
  > pkg=2.5.0 pkg=2.6.0 pkg=2.7.0
  > pkg=2.5.0 pkg=2.6.0 pkg=2.5.0
  > fw=2.5.0 fw=2.5.0
  > fw=2.5.0 fw=2.6.0 fw=2.7.0
  > fw=2.5.0 pkg=2.6.0
  > pkg=2.5.0 fw=2.6.0 pkg=2.6.0
  > fw=2.4.1
  > pkg=2.5.0 reset pkg=2.6.0
  > pkg=2.5.0 reset fw=2.6.0 fw=2.7.0
  > silent pkgf=2.5.0 pkgf=2.5.0
  > silent fw=2.5.0 fw=2.5.0
  > EOF
  pkg=2.5.0 [1]
    entry 0 RUK-FW 2.5.0 in 0x2A0000, entry 1 RUK-FW 2.4.1 in 0x220000
    after a reset: runs RUK-FW 2.5.0
  pkg=2.5.0 [1]  pkg=2.5.0 [0]
    entry 0 RUK-FW 2.5.0 in 0x2A0000, entry 1 RUK-FW 2.4.1 in 0x220000
    after a reset: runs RUK-FW 2.5.0
  pkg=2.5.0 [1]  pkg=2.6.0 [1]
    entry 0 RUK-FW 2.6.0 in 0x260000, entry 1 RUK-FW 2.4.1 in 0x220000
    after a reset: runs RUK-FW 2.6.0
  pkg=2.5.0 [1]  pkg=2.6.0 [1]  pkg=2.7.0 [1]
    entry 0 RUK-FW 2.7.0 in 0x2A0000, entry 1 RUK-FW 2.4.1 in 0x220000
    after a reset: runs RUK-FW 2.7.0
  pkg=2.5.0 [1]  pkg=2.6.0 [1]  pkg=2.5.0 [1]
    entry 0 RUK-FW 2.5.0 in 0x2A0000, entry 1 RUK-FW 2.4.1 in 0x220000
    after a reset: runs RUK-FW 2.5.0
  fw=2.5.0 [0]  fw=2.5.0 [0]
    entry 0 RUK-FW 2.5.0 in 0x260000, entry 1 RUK-FW 2.4.1 in 0x220000
    after a reset: runs RUK-FW 2.5.0
  fw=2.5.0 [0]  fw=2.6.0 [0]  fw=2.7.0 [0]
    entry 0 RUK-FW 2.7.0 in 0x2A0000, entry 1 RUK-FW 2.4.1 in 0x220000
    after a reset: runs RUK-FW 2.7.0
  fw=2.5.0 [0]  pkg=2.6.0 [1]
    entry 0 RUK-FW 2.6.0 in 0x260000, entry 1 RUK-FW 2.4.1 in 0x220000
    after a reset: runs RUK-FW 2.6.0
  pkg=2.5.0 [1]  fw=2.6.0 [0]  pkg=2.6.0 [0]
    entry 0 RUK-FW 2.6.0 in 0x260000, entry 1 RUK-FW 2.4.1 in 0x220000
    after a reset: runs RUK-FW 2.6.0
  fw=2.4.1 [0]
    entry 0 RUK-FW 2.4.1 in 0x2A0000, entry 1 RUK-FW 2.4.1 in 0x220000
    after a reset: runs RUK-FW 2.4.1
  pkg=2.5.0 [1]  reset [0]  pkg=2.6.0 [1]
    entry 0 RUK-FW 2.6.0 in 0x260000, entry 1 RUK-FW 2.5.0 in 0x2A0000
    after a reset: runs RUK-FW 2.6.0
  pkg=2.5.0 [1]  reset [0]  fw=2.6.0 [0]  fw=2.7.0 [0]
    entry 0 RUK-FW 2.7.0 in 0x220000, entry 1 RUK-FW 2.5.0 in 0x2A0000
    after a reset: runs RUK-FW 2.7.0
  silent [0]  pkgf=2.5.0 [2]  pkgf=2.5.0 [2]
    entry 0 RUK-FW 2.5.0 in 0x260000, entry 1 RUK-FW 2.4.1 in 0x220000
    after a reset: runs RUK-FW 2.5.0
  silent [0]  fw=2.5.0 [0]  fw=2.5.0 [0]
    entry 0 RUK-FW 2.5.0 in 0x260000, entry 1 RUK-FW 2.4.1 in 0x220000
    after a reset: runs RUK-FW 2.5.0
