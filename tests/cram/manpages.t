The manual pages, as the build made them (build/man, beside build/bin): each
is clean under mandoc's checker, renders with man, and has an entry for every
command its program lists, the names taken from the program's own output.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null
  $ man_dir=$(dirname "$(command -v ruksim)")/../man
  $ pages="rukctl.8 rukdiag.8 iospeed.8 ruknvrst.8 ruksim.1 rukpkg.1 ruk_exporter.8 ruk.8"

A build without scdoc has no pages to check.

  $ [ -f "$man_dir/rukctl.8" ] || exit 80

mandoc finds nothing to say about any page.

  $ for p in $pages; do mandoc -T lint "$man_dir/$p"; echo "$p $?"; done
  rukctl.8 0
  rukdiag.8 0
  iospeed.8 0
  ruknvrst.8 0
  ruksim.1 0
  rukpkg.1 0
  ruk_exporter.8 0
  ruk.8 0

man renders each: its title line and its NAME line.

  $ for p in $pages; do
  >   MANWIDTH=80 man -l "$man_dir/$p" 2>&1 | sed -n '1p; /^NAME/{n;p;}'
  > done
  RUKCTL(8)                   System Manager's Manual                  RUKCTL(8)
         rukctl - report on and control a Ruk PCIe NVRAM card
  RUKDIAG(8)                  System Manager's Manual                 RUKDIAG(8)
         rukdiag - factory and engineering diagnostics for a Ruk PCIe NVRAM card
  IOSPEED(8)                  System Manager's Manual                 IOSPEED(8)
         iospeed - write throughput benchmark for a Ruk PCIe NVRAM card
  RUKNVRST(8)                 System Manager's Manual                RUKNVRST(8)
         ruknvrst - supercap calibration values of a Ruk PCIe NVRAM card
  RUKSIM(1)                   General Commands Manual                  RUKSIM(1)
         ruksim - run the Ruk card tools against emulated cards
  RUKPKG(1)                   General Commands Manual                  RUKPKG(1)
         rukpkg - make image and package files for the emulated Ruk card
  RUK_EXPORTER(8)             System Manager's Manual            RUK_EXPORTER(8)
         ruk_exporter - export the state of Ruk PCIe NVRAM cards as Prometheus
  RUK(8)                      System Manager's Manual                     RUK(8)
         ruk - list, check, update and reset Ruk PCIe NVRAM cards

An entry is a line that heads an indented block; undocumented PAGE reads
names and prints each one no entry of PAGE shows in bold.

  $ undocumented() {
  >   entries=$(awk '/^\.RS/ { print prev } { prev = $0 }' "$1"); n=0
  >   while read -r name; do
  >     n=$((n + 1))
  >     case $entries in *"\\fB$name\\fR"*) ;; *) echo "${1##*/}: $name" ;; esac
  >   done
  >   [ "$n" -gt 0 ] || echo "${1##*/}: no names to look for"
  > }

The names each program lists: rukctl's commands, long and short, hidden ones
included, and the kinds update takes; rukdiag's letters; ruknvrst's commands;
ruksim's commands, flash subcommands and flash fault kinds; the exporter's
options; ruk's commands and options.

  $ rukctl_names() {
  >   rukctl "$card_node" hidden | sed -n 's/^\t\([a-z_]*\)|\([A-Za-z]*\) .*/\1\n\2/p'
  >   rukctl "$card_node" update -H | sed -n 's/.*\t\([a-z_]*\)|\([a-z]*\)=.*/\1\n\2/p'
  > }
  $ rukdiag_names() { rukdiag | sed -n 's/^\([A-Za-z]\) .*/\1/p'; }
  $ ruknvrst_names() { ruknvrst "$card_node" hidden | sed -n 's/^\t\([a-z][a-z_]*\) .*/\1/p'; }
  $ ruksim_names() {
  >   ruksim help | sed -n 's/^  ruksim \([a-z]*\).*/\1/p; s/^    \([a-z][a-z]*\) .*/\1/p'
  >   ruksim help | sed -n '/^Flash fault kinds/,/^A window/s/^  \([a-z][a-z-]*\) .*/\1/p'
  > }
  $ ruk_exporter_names() { ruk_exporter --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p'; }
  $ ruk_names() {
  >   ruk --help | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p'
  >   ruk --help | grep -o -- '--[a-z]*' | sort -u
  > }

Every one has its entry (the exporter's: its options).

  $ for prog in rukctl rukdiag ruknvrst ruksim ruk_exporter ruk; do
  >   "${prog}_names" | sort -u | undocumented "$man_dir/$prog".[18]
  > done

A page that lost an entry is caught: here rukctl's thermal log.

  $ sed '/^\\fBtlog\\fR/,/^\.RE/d' "$man_dir/rukctl.8" > rukctl.8
  $ rukctl_names | sort -u | undocumented rukctl.8
  rukctl.8: TL
  rukctl.8: tlog
