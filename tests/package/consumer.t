A program outside the project's tree, built against the ruklib of the
unpacked -dev package, once found through find_package and once through
pkg-config, run against an emulated card of the unpacked ruk-sim.

  $ export TZ=UTC LC_ALL=C
  $ for deb in "$DEB_DIR"/libruklib-dev_*.deb "$DEB_DIR"/ruk-sim_*.deb; do dpkg-deb -x "$deb" root; done
  $ R=$PWD/root
  $ ruksim=$R/usr/bin/ruksim
  $ $ruksim create card > /dev/null
  $ run() { $ruksim run --card /dev/tvruk0=$PWD/card -- "$@"; }

find_package(ruklib CONFIG), target ruklib::ruklib:

  $ cmake -S "$TESTDIR/consumer" -B with-cmake -G Ninja -DCMAKE_PREFIX_PATH="$R/usr" > cmake.log || cat cmake.log
  $ grep -o 'ruklib_DIR:PATH=.*' with-cmake/CMakeCache.txt | sed "s|$R|ROOT|; s|$(dpkg-architecture -qDEB_HOST_MULTIARCH)|MULTIARCH|"
  ruklib_DIR:PATH=ROOT/usr/lib/MULTIARCH/cmake/ruklib
  $ ninja -C with-cmake > ninja.log || cat ninja.log
  $ run with-cmake/ruk_hello /dev/tvruk0
  card answers, firmware RUK-FW 2.4.1

pkg-config, with the .pc file's paths relative to where it was unpacked:

  $ export PKG_CONFIG_PATH="$R/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/pkgconfig"
  $ pkg-config --modversion ruklib
  1.0.0
  $ pkg-config --cflags --libs ruklib | sed "s|$R|ROOT|g; s|$(dpkg-architecture -qDEB_HOST_MULTIARCH)|MULTIARCH|g"
  -IROOT/usr/lib/MULTIARCH/pkgconfig/../../../include/ruk -LROOT/usr/lib/MULTIARCH/pkgconfig/../../../lib/MULTIARCH -lruklib 
  $ cp "$TESTDIR/consumer/ruk_hello.cpp" "$TESTDIR/consumer/Makefile" .
  $ make -s ruk_hello
  $ run ./ruk_hello /dev/tvruk0
  card answers, firmware RUK-FW 2.4.1

A card that is not there is a clear failure:

  $ run ./ruk_hello /dev/tvruk1
  /dev/tvruk1: No such file or directory
  [1]
