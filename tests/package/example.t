The example program of examples/, built outside the project's tree against
the unpacked -dev package through its CMake package, and run against
emulated cards of the unpacked ruk-sim: it lists the cards with their
status and, given a package, what an update would do to each. It sets a
log sink that drops the library's own messages, so both streams show only
what the program prints.

  $ export TZ=UTC LC_ALL=C
  $ for deb in "$DEB_DIR"/libruklib-dev_*.deb "$DEB_DIR"/ruk-sim_*.deb; do dpkg-deb -x "$deb" root; done
  $ R=$PWD/root
  $ export PATH="$R/usr/bin:$PATH"
  $ cmake -S "$TESTDIR/../../examples" -B build -G Ninja -DCMAKE_PREFIX_PATH="$R/usr" > cmake.log || cat cmake.log
  $ ninja -C build > ninja.log || cat ninja.log
  $ ruksim create card0 > /dev/null
  $ ruksim create card1 > /dev/null
  $ ruksim set card1 info.r_sn=RK2411000456 status.r_scap_charge=64 > /dev/null
  $ list() { ruksim run --card /dev/tvruk0=$PWD/card0 --card /dev/tvruk1=$PWD/card1 -- build/ruk_list_cards "$@"; }

Each card, found by its node's name:

  $ list
  /dev/tvruk0: serial RK2411000123, firmware RUK-FW 2.4.1, supercap 100% charged
  /dev/tvruk1: serial RK2411000456, firmware RUK-FW 2.4.1, supercap 64% charged

With a package, the plan for each card; nothing is written:

  $ . "$TESTDIR/../cram/new_package.sh"
  $ cp card0/flash.bin flash.before
  $ ruksim board card1 v2 board=1.2 > /dev/null
  $ list new.pkg
  /dev/tvruk0: serial RK2411000123, firmware RUK-FW 2.4.1, supercap 100% charged
    package RUK-PKG 2.5.0: for this board, 5 images to apply
      boot loader       RUK-BOOT 1.7.0 card RUK-BOOT 1.6.2 apply
      DDR configuration 8              card 7              apply
      EEPROM            4              card 3              apply
      firmware          RUK-FW 2.5.0   card RUK-FW 2.4.1   apply
      SSD firmware      SF3.2.0        card SF3.1.0        apply
  /dev/tvruk1: serial RK2411000456, firmware RUK-FW 2.4.1, supercap 64% charged
    package RUK-PKG 2.5.0: NOT for this board, 5 images to apply
      boot loader       RUK-BOOT 1.7.0 card RUK-BOOT 1.6.2 apply
      DDR configuration 8              card 7              apply
      EEPROM            4              card 3              apply
      firmware          RUK-FW 2.5.0   card RUK-FW 2.4.1   apply
      SSD firmware      SF3.2.0        card SF3.1.0        apply
  $ cmp card0/flash.bin flash.before

A failed call is shown with its reason, the negated errno it returned, and
the other cards are listed all the same; the status says one failed:

  $ ruksim fail card1 GET_STATUS EIO --times 1 > /dev/null
  $ list
  /dev/tvruk0: serial RK2411000123, firmware RUK-FW 2.4.1, supercap 100% charged
  /dev/tvruk1: Input/output error
  [1]
  $ list fw.bin
  /dev/tvruk0: serial RK2411000123, firmware RUK-FW 2.4.1, supercap 100% charged
  /dev/tvruk0: Invalid argument
  /dev/tvruk1: serial RK2411000456, firmware RUK-FW 2.4.1, supercap 64% charged
  /dev/tvruk1: Invalid argument
  [1]

A card another program holds is planned as busy once the library's wait
for it is over:

  $ ruksim run --card /dev/tvruk0=$PWD/card0 -- flock /dev/tvruk0 sh -c 'echo $$ > holder.pid; exec sleep infinity' &
  $ until [ -s holder.pid ]; do sleep 0.05; done
  $ list new.pkg | grep -v '^    '
  /dev/tvruk0: serial RK2411000123, firmware RUK-FW 2.4.1, supercap 100% charged
    package: the card is busy, try later
  /dev/tvruk1: serial RK2411000456, firmware RUK-FW 2.4.1, supercap 64% charged
    package RUK-PKG 2.5.0: NOT for this board, 5 images to apply
  $ kill "$(cat holder.pid)"; wait

A card is found at whichever node number it has; with none there is
nothing to list:

  $ ruksim run --card /dev/tvruk7=$PWD/card0 -- build/ruk_list_cards
  /dev/tvruk7: serial RK2411000123, firmware RUK-FW 2.4.1, supercap 100% charged
  $ build/ruk_list_cards
  no cards
