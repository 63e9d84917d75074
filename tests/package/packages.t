The Debian packages, unpacked into a throwaway root (nothing is installed on
the system), run from there against an emulated card.

  $ export TZ=UTC LC_ALL=C
  $ ma=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  $ debs=$(ls "$DEB_DIR"/ruk-tools_*.deb "$DEB_DIR"/ruk-exporter_*.deb "$DEB_DIR"/libruklib-dev_*.deb "$DEB_DIR"/ruk-sim_*.deb "$DEB_DIR"/ruk-ansible_*.deb)
  $ contents() { dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$' | sed "s|$ma|MULTIARCH|"; }

What each package holds (the debug symbol packages beside them aside):

  $ for deb in $debs; do dpkg-deb -f "$deb" Package Version; contents "$deb"; done
  Package: libruklib-dev
  Version: 1.0.0
  ./usr/include/ruk/fw_header.h
  ./usr/include/ruk/package.h
  ./usr/include/ruk/ruk_ioctl.h
  ./usr/include/ruk/ruk_numarg.h
  ./usr/include/ruk/ruk_std_fds.h
  ./usr/include/ruk/ruklib.h
  ./usr/include/ruk/tv_common.h
  ./usr/include/ruk/tv_types.h
  ./usr/include/ruk/tv_util.h
  ./usr/lib/MULTIARCH/cmake/ruklib/ruklibConfig.cmake
  ./usr/lib/MULTIARCH/cmake/ruklib/ruklibConfigVersion.cmake
  ./usr/lib/MULTIARCH/cmake/ruklib/ruklibTargets-none.cmake
  ./usr/lib/MULTIARCH/cmake/ruklib/ruklibTargets.cmake
  ./usr/lib/MULTIARCH/libruklib.a
  ./usr/lib/MULTIARCH/pkgconfig/ruklib.pc
  ./usr/share/doc/libruklib-dev/changelog.gz
  ./usr/share/doc/libruklib-dev/copyright
  Package: ruk-ansible
  Version: 1.0.0
  ./usr/share/ansible/collections/ansible_collections/ruk/cards/CHANGELOG.md
  ./usr/share/ansible/collections/ansible_collections/ruk/cards/README.md
  ./usr/share/ansible/collections/ansible_collections/ruk/cards/galaxy.yml
  ./usr/share/ansible/collections/ansible_collections/ruk/cards/meta/runtime.yml
  ./usr/share/ansible/collections/ansible_collections/ruk/cards/playbooks/rollout.yml
  ./usr/share/ansible/collections/ansible_collections/ruk/cards/plugins/callback/rollout_summary.py
  ./usr/share/ansible/collections/ansible_collections/ruk/cards/plugins/doc_fragments/tools.py
  ./usr/share/ansible/collections/ansible_collections/ruk/cards/plugins/module_utils/ruk_tools.py
  ./usr/share/ansible/collections/ansible_collections/ruk/cards/plugins/modules/ruk_card_facts.py
  ./usr/share/ansible/collections/ansible_collections/ruk/cards/plugins/modules/ruk_package.py
  ./usr/share/doc/ruk-ansible/changelog.gz
  ./usr/share/doc/ruk-ansible/copyright
  ./usr/share/lintian/overrides/ruk-ansible
  Package: ruk-exporter
  Version: 1.0.0
  ./lib/systemd/system/ruk-exporter-textfile.service
  ./lib/systemd/system/ruk-exporter-textfile.timer
  ./lib/systemd/system/ruk-exporter.service
  ./usr/sbin/ruk_exporter
  ./usr/share/bash-completion/completions/ruk_exporter
  ./usr/share/doc/ruk-exporter/changelog.gz
  ./usr/share/doc/ruk-exporter/copyright
  ./usr/share/man/man8/ruk_exporter.8.gz
  ./usr/share/ruk-exporter/ruk-alerts.yml
  ./usr/share/ruk-exporter/ruk-card.schema.json
  ./usr/share/ruk-exporter/ruk-common.schema.json
  ./usr/share/ruk-exporter/ruk_exporter.schema.json
  Package: ruk-sim
  Version: 1.0.0
  ./usr/bin/rukpkg
  ./usr/bin/ruksim
  ./usr/lib/MULTIARCH/ruksim/libruksim.so
  ./usr/share/bash-completion/completions/rukpkg
  ./usr/share/bash-completion/completions/ruksim
  ./usr/share/doc/ruk-sim/changelog.gz
  ./usr/share/doc/ruk-sim/copyright
  ./usr/share/man/man1/rukpkg.1.gz
  ./usr/share/man/man1/ruksim.1.gz
  Package: ruk-tools
  Version: 1.0.0
  ./usr/sbin/iospeed
  ./usr/sbin/ruk
  ./usr/sbin/rukctl
  ./usr/sbin/rukdiag
  ./usr/sbin/ruknvrst
  ./usr/share/bash-completion/completions/iospeed
  ./usr/share/bash-completion/completions/ruk
  ./usr/share/bash-completion/completions/rukctl
  ./usr/share/bash-completion/completions/rukdiag
  ./usr/share/bash-completion/completions/ruknvrst
  ./usr/share/doc/ruk-tools/changelog.gz
  ./usr/share/doc/ruk-tools/copyright
  ./usr/share/man/man8/iospeed.8.gz
  ./usr/share/man/man8/ruk.8.gz
  ./usr/share/man/man8/rukctl.8.gz
  ./usr/share/man/man8/rukdiag.8.gz
  ./usr/share/man/man8/ruknvrst.8.gz
  ./usr/share/ruk/schemas/ruk-card.schema.json
  ./usr/share/ruk/schemas/ruk-common.schema.json
  ./usr/share/ruk/schemas/ruk-error.schema.json
  ./usr/share/ruk/schemas/ruk-events.schema.json
  ./usr/share/ruk/schemas/ruk-health.schema.json
  ./usr/share/ruk/schemas/ruk-list.schema.json
  ./usr/share/ruk/schemas/ruk-plan.schema.json
  ./usr/share/ruk/schemas/ruk-reset.schema.json
  ./usr/share/ruk/schemas/ruk-status.schema.json
  ./usr/share/ruk/schemas/ruk-update.schema.json

Unpacked, the programs find each other and the interposer from where they
are, not from the build tree:

  $ for deb in $debs; do dpkg-deb -x "$deb" root; done
  $ R=$PWD/root
  $ export PATH="$R/usr/sbin:$R/usr/bin:$PATH"
  $ for p in ruk rukctl rukdiag iospeed ruknvrst ruk_exporter ruksim rukpkg; do command -v $p | sed "s|$R|ROOT|"; $p --version; done
  ROOT/usr/sbin/ruk
  ruk 1.0.0
  ROOT/usr/sbin/rukctl
  rukctl 1.0.0
  ROOT/usr/sbin/rukdiag
  rukdiag 1.0.0
  ROOT/usr/sbin/iospeed
  iospeed 1.0.0
  ROOT/usr/sbin/ruknvrst
  ruknvrst 1.0.0
  ROOT/usr/sbin/ruk_exporter
  ruk_exporter 1.0.0
  ROOT/usr/bin/ruksim
  ruksim 1.0.0
  ROOT/usr/bin/rukpkg
  rukpkg 1.0.0
  $ ruksim create card > /dev/null
  $ run() { ruksim run --card /dev/tvruk0=$PWD/card -- "$@"; }
  $ run sh -c 'echo "$LD_PRELOAD"' | sed "s|$R|ROOT|; s|$ma|MULTIARCH|"
  ROOT/usr/bin/../lib/MULTIARCH/ruksim/libruksim.so

The tools against the emulated card:

  $ fw() { grep -o '"firmware":"[^"]*"'; }
  $ run rukctl /dev/tvruk0 info | fw
  "firmware":"RUK-FW 2.4.1"
  $ run rukdiag /dev/tvruk0 I | fw
  "firmware":"RUK-FW 2.4.1"
  $ run ruknvrst /dev/tvruk0 dumpall | grep -v FFFFFFFF
  [265] : 00000028
  [271] : 00000000
  $ run ruk_exporter --once | grep -E '^ruk_(card_up|board_info)\{|^ruk_exporter_cards '
  ruk_card_up{node="/dev/tvruk0",serial="RK2411000123"} 1
  ruk_board_info{node="/dev/tvruk0",revision="3.2",serial="RK2411000123"} 1
  ruk_exporter_cards 1
  $ run ruk_exporter --once | promtool check metrics
  $ run ruk list
  NODE         SERIAL        BOARD  FIRMWARE      STATE
  /dev/tvruk0  RK2411000123  3.2    RUK-FW 2.4.1  ok

Each package's documents follow the schemas it installs: ruk's status, and
the exporter's document (whose card entries are the card schema's, beside
it):

  $ valid() { python3 "$TESTDIR/../ruk/validate_json.py" "$@"; }
  $ run ruk status --json | valid root/usr/share/ruk/schemas ruk-status
  valid
  $ run ruk_exporter --once --format json | valid root/usr/share/ruk-exporter ruk_exporter
  valid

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
  updating package: new.pkg
  Updating bootloader to RUK-BOOT 1.7.0
  Updating ddr config to 8
  Updating eeprom to 4
  Updating firmware to RUK-FW 2.5.0, current running version: RUK-FW 2.4.1
  Firmware update successful!
  Updating ssd fw to SF3.2.0
  [5]
  $ run rukctl /dev/tvruk0 reset
  Firmware Reset successful
  $ run rukctl /dev/tvruk0 info | fw
  "firmware":"RUK-FW 2.5.0"

The installed Ansible collection, found where ansible-core looks by default
(here under the unpacked root), reads the card through the installed
exporter:

  $ export ANSIBLE_COLLECTIONS_PATH=$R/usr/share/ansible/collections
  $ LC_ALL=C.UTF-8 ansible-doc -l ruk.cards 2>/dev/null | cut -d' ' -f1
  ruk.cards.ruk_card_facts
  ruk.cards.ruk_package
  $ LC_ALL=C.UTF-8 run ansible localhost -c local -m ruk.cards.ruk_card_facts \
  >   -e ansible_python_interpreter=/usr/bin/python3 2>/dev/null | grep -o '"firmware": "[^"]*"'
  "firmware": "RUK-FW 2.5.0"

Every installed man page renders:

  $ for page in root/usr/share/man/man*/*; do MANWIDTH=80 man -l "$page" 2>&1 | head -n 1; done
  RUKPKG(1)                   General Commands Manual                  RUKPKG(1)
  RUKSIM(1)                   General Commands Manual                  RUKSIM(1)
  IOSPEED(8)                  System Manager's Manual                 IOSPEED(8)
  RUK(8)                      System Manager's Manual                     RUK(8)
  RUK_EXPORTER(8)             System Manager's Manual            RUK_EXPORTER(8)
  RUKCTL(8)                   System Manager's Manual                  RUKCTL(8)
  RUKDIAG(8)                  System Manager's Manual                 RUKDIAG(8)
  RUKNVRST(8)                 System Manager's Manual                RUKNVRST(8)
