rukctl's dispatcher: usage listings, command lookup, argument counts and the
checks on the device node.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null

Without a command word rukctl shows the usage with the visible commands only
and fails without touching any device; a device path alone is no better.

  $ rukctl

  $ rukctl /dev/tvruk0 > only-device.out
  [255]
  $ rukctl > no-args.out
  [255]
  $ cmp no-args.out only-device.out
  $ ruksim log card

The hidden command lists all 24 commands, hidden ones included, and succeeds;
its short name H does the same.

  $ rukctl /dev/tvruk0 hidden

  $ rukctl /dev/tvruk0 H | cmp - <(rukctl /dev/tvruk0 hidden)

Argument counts are checked against the command's row: the message names the
word as typed, the row's usage entry follows (even for a hidden command), and
the status is 1.

  $ rukctl /dev/tvruk0 info a b
  $ rukctl /dev/tvruk0 update
  $ rukctl /dev/tvruk0 i
  $ rukctl /dev/tvruk0 p extra

Names match case-sensitively, long or short.

  $ rukctl /dev/tvruk0 INFO
  $ rukctl /dev/tvruk0 Ping
  $ rukctl /dev/tvruk0 p
  $ rukctl /dev/tvruk0 vpd extra words

The device node must exist and be a character device.

  $ touch regular
  $ rukctl regular ping
  $ rukctl /nonexistent/tvruk9 ping
  $ rukctl /dev/tvruk1 ping

A path that stats as a character device but opens as something else (it was
swapped between the two steps) is refused too: the opened file is checked.

  $ LD_PRELOAD="$STAT_SHIM" SHIM_CHARDEV_PATH=regular rukctl regular ping

Commands whose handlers this build does not carry yet say so.

  $ rukctl /dev/tvruk0 info
  $ rukctl /dev/tvruk0 getattr maxtemp
