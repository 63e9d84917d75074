`ruksim run` maps each node to exactly one card folder. A node given twice
is refused (the interposer would only ever see the first folder), and so is
a folder argument that could be read two ways; folders with odd characters
in their names work, except ':' (which separates the entries of
RUKSIM_CARDS), which is refused. A refusal has status 2, starts nothing and
leaves every card as it was.

  $ . "$TESTDIR/setup.sh"
  $ files() { cat "$1"/state.json "$1"/flash.bin "$1"/nvsram.bin "$1"/eeprom.bin | md5sum; }
  $ ruksim create card > /dev/null
  $ ruksim create card2 > /dev/null
  $ ruksim create 'eq=ual' > /dev/null
  $ ruksim create 'co:lon' > /dev/null
  $ sums() { for d in card card2 'eq=ual' 'co:lon'; do files "$d"; done; }
  $ sums > before

Refused, one row each: the --card arguments, then the message and status.
The program would have left a mark.

  $ while IFS='|' read -r a b; do
  >   set -- --card "$a"; [ -n "$b" ] && set -- "$@" --card "$b"
  >   echo "$*:"
  >   ruksim run "$@" -- touch ran 2>&1 | sed "s#$PWD/##g"; echo "[${PIPESTATUS[0]}]"
  > done <<'ROWS'
  > card|card2
  > /dev/tvruk0=card|card2
  > /dev/tvruk1=card|/dev/tvruk1=card2
  > /dev/tvruk1=card|/dev/tvruk1=card
  > eq=ual
  > tvruk0=card
  > co:lon
  > /dev/tvruk0=co:lon
  > /dev/tv:ruk0=card
  > =card
  > /dev/tvruk0=
  > ROWS
  --card card --card card2:
  ruksim: run: node /dev/tvruk0 is given twice (card and card2)
  [2]
  --card /dev/tvruk0=card --card card2:
  ruksim: run: node /dev/tvruk0 is given twice (card and card2)
  [2]
  --card /dev/tvruk1=card --card /dev/tvruk1=card2:
  ruksim: run: node /dev/tvruk1 is given twice (card and card2)
  [2]
  --card /dev/tvruk1=card --card /dev/tvruk1=card:
  ruksim: run: node /dev/tvruk1 is given twice (card and card)
  [2]
  --card eq=ual:
  ruksim: run: 'eq=ual' is a folder but reads as NODE=DIR; give its node: --card /dev/tvruk0=eq=ual
  [2]
  --card tvruk0=card:
  ruksim: run: 'tvruk0' in 'tvruk0=card' is not a node (an absolute path); a folder whose name holds '=' goes with its node: --card /dev/tvruk0=tvruk0=card
  [2]
  --card co:lon:
  ruksim: run: a node or folder name cannot hold ':' ('/dev/tvruk0=co:lon')
  [2]
  --card /dev/tvruk0=co:lon:
  ruksim: run: a node or folder name cannot hold ':' ('/dev/tvruk0=co:lon')
  [2]
  --card /dev/tv:ruk0=card:
  ruksim: run: a node or folder name cannot hold ':' ('/dev/tv:ruk0=card')
  [2]
  --card =card:
  ruksim: run: --card needs NODE=DIR or DIR, not '=card'
  [2]
  --card /dev/tvruk0=:
  ruksim: run: --card needs NODE=DIR or DIR, not '/dev/tvruk0='
  [2]
  $ ls ran 2>/dev/null || echo "nothing ran"
  nothing ran
  $ sums | cmp -s - before && echo "cards unchanged"
  cards unchanged

Working, one row each: a folder with an odd name, given alone (where it
reads one way only) and with its node, relative and absolute; each ping
reaches that folder's card and no other (its request log grows by one
line). A folder name that begins with '-' is given as ./-name to `create`.

  $ nl='
  > '
  $ for name in 'sp ace' 'eq=ual' 'com,ma' "new${nl}line" '-dash' 'x=' 'tab	tab'; do
  >   [ -d "./$name" ] || ruksim create "./$name" > /dev/null
  >   for arg in "$name" "/dev/tvruk0=$name" "/dev/tvruk0=$PWD/$name"; do
  >     before=$(wc -l < "./$name/requests.log")
  >     out=$(ruksim run --card "$arg" -- rukctl /dev/tvruk0 ping 2>&1); st=$?
  >     after=$(wc -l < "./$name/requests.log")
  >     printf '%s: [%s] %s (+%s)\n' "$(printf '%q' "${arg#"$PWD/"}")" "$st" "$out" "$((after - before))" |
  >       sed "s#$PWD/##"
  >   done
  > done
  sp\ ace: [0] Firmware responded with Hello! (+1)
  /dev/tvruk0=sp\ ace: [0] Firmware responded with Hello! (+1)
  /dev/tvruk0=sp\ ace: [0] Firmware responded with Hello! (+1)
  eq=ual: [2] ruksim: run: 'eq=ual' is a folder but reads as NODE=DIR; give its node: --card /dev/tvruk0=eq=ual (+0)
  /dev/tvruk0=eq=ual: [0] Firmware responded with Hello! (+1)
  /dev/tvruk0=eq=ual: [0] Firmware responded with Hello! (+1)
  com\,ma: [0] Firmware responded with Hello! (+1)
  /dev/tvruk0=com\,ma: [0] Firmware responded with Hello! (+1)
  /dev/tvruk0=com\,ma: [0] Firmware responded with Hello! (+1)
  $'new\nline': [0] Firmware responded with Hello! (+1)
  $'/dev/tvruk0=new\nline': [0] Firmware responded with Hello! (+1)
  $'/dev/tvruk0=new\nline': [0] Firmware responded with Hello! (+1)
  -dash: [0] Firmware responded with Hello! (+1)
  /dev/tvruk0=-dash: [0] Firmware responded with Hello! (+1)
  /dev/tvruk0=-dash: [0] Firmware responded with Hello! (+1)
  x=: [2] ruksim: run: 'x=' is a folder but reads as NODE=DIR; give its node: --card /dev/tvruk0=x= (+0)
  /dev/tvruk0=x=: [0] Firmware responded with Hello! (+1)
  /dev/tvruk0=x=: [0] Firmware responded with Hello! (+1)
  $'tab\ttab': [0] Firmware responded with Hello! (+1)
  $'/dev/tvruk0=tab\ttab': [0] Firmware responded with Hello! (+1)
  $'/dev/tvruk0=tab\ttab': [0] Firmware responded with Hello! (+1)

Two nodes for one folder are one card reached two ways, as two device
nodes of one card would be: allowed.

  $ ruksim run --card /dev/tvruk0=card --card /dev/tvruk1=card -- rukctl /dev/tvruk1 ping
  Firmware responded with Hello!
