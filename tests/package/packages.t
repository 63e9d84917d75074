The Debian packages, unpacked into a throwaway root (nothing is installed on
the system), run from there against an emulated card.

  $ export TZ=UTC LC_ALL=C
  $ ma=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  $ debs=$(ls "$DEB_DIR"/ruk-tools_*.deb "$DEB_DIR"/libruklib-dev_*.deb "$DEB_DIR"/ruk-sim_*.deb)
  $ contents() { dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$' | sed "s|$ma|MULTIARCH|"; }

What each package holds (the debug symbol packages beside them aside):

  $ for deb in $debs; do dpkg-deb -f "$deb" Package Version; contents "$deb"; done

Unpacked, the programs find each other and the interposer from where they
are, not from the build tree:

  $ for deb in $debs; do dpkg-deb -x "$deb" root; done
  $ R=$PWD/root
  $ export PATH="$R/usr/sbin:$R/usr/bin:$PATH"
  $ for p in rukctl rukdiag iospeed ruknvrst ruksim rukpkg; do command -v $p | sed "s|$R|ROOT|"; $p --version; done
  $ ruksim create card > /dev/null
  $ run() { ruksim run --card /dev/tvruk0=$PWD/card -- "$@"; }
  $ run sh -c 'echo "$LD_PRELOAD"' | sed "s|$R|ROOT|; s|$ma|MULTIARCH|"

The tools against the emulated card:

  $ fw() { grep -o '"firmware":"[^"]*"'; }
  $ run rukctl /dev/tvruk0 info | fw
  $ run rukdiag /dev/tvruk0 I | fw
  $ run ruknvrst /dev/tvruk0 dumpall | grep -v FFFFFFFF

A package made with the installed rukpkg, applied by the installed rukctl;
the status is the number of images applied:

  $ printf 'BOOT-1.7' > boot.bin
  $ printf '\x08DDR-CONFIG' > ddr.bin
  $ printf 'RUKE\x04eeprom' > ee.bin
  $ printf 'RUK-FW 2.5.0 packaged' > fw.bin
  $ printf 'SF3.2.0\0ssd firmware' > ssd.bin
  $ rukpkg image boot.img --type bootloader --ver "RUK-BOOT 1.7.0" --ld-addr 0 boot.bin
  $ rukpkg image ddr.img --type ddr_config --ver 8 --ld-addr 0x200000 ddr.bin
  $ rukpkg image ee.img --type eeprom --ver 4 ee.bin
  $ rukpkg image fw.img --type firmware --ver "RUK-FW 2.5.0" fw.bin
  $ rukpkg image ssd.img --type ssd_fw --ver SF3.2.0 ssd.bin
  $ rukpkg package new.pkg --ver "RUK-PKG 2.5.0" --support 3.2 boot.img ddr.img ee.img fw.img ssd.img
  $ run rukctl /dev/tvruk0 update pkg=new.pkg
  $ run rukctl /dev/tvruk0 reset
  $ run rukctl /dev/tvruk0 info | fw

Every installed man page renders:

  $ for page in root/usr/share/man/man*/*; do MANWIDTH=80 man -l "$page" 2>&1 | head -n 1; done
