Every program answers --version, given alone, with its name and the project's
version on standard output and status 0; no card is needed.

  $ for p in rukctl rukdiag iospeed ruknvrst ruksim rukpkg; do
  >   command "$p" --version; echo "status $?"
  > done
  rukctl [0-9]+\.[0-9]+\.[0-9]+ (re)
  status 0
  rukdiag [0-9]+\.[0-9]+\.[0-9]+ (re)
  status 0
  iospeed [0-9]+\.[0-9]+\.[0-9]+ (re)
  status 0
  ruknvrst [0-9]+\.[0-9]+\.[0-9]+ (re)
  status 0
  ruksim [0-9]+\.[0-9]+\.[0-9]+ (re)
  status 0
  rukpkg [0-9]+\.[0-9]+\.[0-9]+ (re)
  status 0

All six say the same version.

  $ for p in rukctl rukdiag iospeed ruknvrst ruksim rukpkg; do
  >   command "$p" --version; done | cut -d' ' -f2 | sort -u | wc -l
  1

A version line that cannot be written fails the command, with the message the
program gives for any failed output.

  $ for p in rukctl rukdiag iospeed ruknvrst rukpkg; do
  >   command "$p" --version > /dev/full; echo "status $?"
  > done
  write: No space left on device
  status 1
  write: No space left on device
  status 1
  write: No space left on device
  status 1
  write: No space left on device
  status 1
  write: No space left on device
  status 1
  $ ruksim --version > /dev/full; echo "status $?"
  status 1

With anything after it, the word is what it always was to each grammar: a
device path, or an unknown ruksim command.

  $ . "$TESTDIR/setup.sh"
  $ command rukctl --version info; echo "status $?"
  Cannot stat file --version
  stat: No such file or directory
  status 255
  $ ruksim --version card
  ruksim: unknown command '--version' (try: ruksim help)
  [2]
