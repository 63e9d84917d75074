The emulated card's parallel flash: reading and changing it from outside with
`ruksim flash`, the chip behind the flash window that the library's erase and
program cycles drive, its counters, and the faults it can be made to show.
flash_probe calls the library's flash operations.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card

The counts below are the chip's protocol, which takes no time: the card's
timing model is off, whatever timing new cards get in this run.

  $ ruksim flash card timing off
  $ probe() { ruksim run --card card -- flash_probe /dev/tvruk0 "$@"; }
  $ hex() { od -An -tx1 | sed 's/^ //'; }

help lists the flash subcommands and fault kinds.

  $ ruksim help | grep -A6 '^  ruksim flash DIR SUBCOMMAND'
    ruksim flash DIR SUBCOMMAND ...
      read OFFSET LENGTH FILE              copy flash bytes to FILE (- for stdout)
      write OFFSET FILE                    store FILE's bytes (- for stdin) as they are
      erase OFFSET LENGTH                  set whole sectors to 0xFF
      stats                                the chip's counters and armed faults
      fault KIND [ARGS] | fault --clear    arm a chip fault (kinds below), or disarm all
      timing PROFILE | program_us=N erase_ms=N how long a program and an erase take (below)
  $ ruksim help | grep -E '^  (program-timeout|erase-timeout|protect|busy|power-cut) '
    program-timeout N
    erase-timeout N
    protect OFFSET [LENGTH]
    busy K
    power-cut N [--torn]

From outside, the flash is a file: bytes go in as they are, whole sectors are
erased, and nothing of it is counted as bus cycles.

  $ printf 'hello, flash' | ruksim flash card write 0x400010 -
  $ ruksim flash card read 0x400008 24 - | hex
  ff ff ff ff ff ff ff ff 68 65 6c 6c 6f 2c 20 66
  6c 61 73 68 ff ff ff ff
  $ ruksim flash card erase 0x400000 0x10000
  $ ruksim flash card read 0x400010 4 - | hex
  ff ff ff ff
  $ ruksim flash card read 0x7ffffe 2 out.bin && wc -c < out.bin
  2
  $ ruksim flash card stats
  write cycles       0
  byte programs      0
  sector erases      0
  resets             0
  aborted sequences  0
  status reads       0
  fault program-timeout  off                        taken 0
  fault erase-timeout    off                        taken 0
  fault protect          off                        taken 0
  fault busy             off                        taken 0
  fault power-cut        off                        taken 0
  timing             off
  modeled busy time  0.000000 s

The library programs through the window: it erases the sector (6 cycles, then
4 status reads), then each byte takes 4 cycles and 1 status read. The rest of
the sector is left erased.

  $ printf 'ruk flash' > image.bin
  $ ruksim flash card write 0x400100 image.bin
  $ probe program 0x400000 image.bin
  program: 0
  $ ruksim flash card read 0x400000 12 - | hex
  72 75 6b 20 66 6c 61 73 68 ff ff ff
  $ ruksim flash card read 0x400100 4 - | hex
  ff ff ff ff
  $ ruksim flash card stats | head -n 6
  write cycles       42
  byte programs      9
  sector erases      1
  resets             0
  aborted sequences  0
  status reads       13

The counters are fields of the card's state, like any other.

  $ ruksim show card flash.cycles flash.programs
  flash.cycles=42
  flash.programs=9

A program that times out raises DQ5: the library resets the chip and reports
the failed byte; that byte stays erased.

  $ ruksim flash card fault program-timeout 3
  $ ruksim flash card stats | grep program-timeout
  fault program-timeout  at program 3 from now      taken 0
  $ probe program 0x400000 image.bin
  write fail
  write flash fail, ret -1, 6b 75
  program: -1
  [1]
  $ ruksim flash card read 0x400000 4 - | hex
  72 75 ff ff
  $ ruksim flash card stats | grep -E '^(resets|fault program-timeout)'
  resets             1
  fault program-timeout  off                        taken 1

So does an erase.

  $ ruksim flash card fault erase-timeout 1
  $ probe erase 0x400000
  erase fail
  erase: -1
  [1]
  $ ruksim flash card read 0x400000 2 - | hex
  72 75

A protected sector takes program and erase and completes them without
changing anything: the library notices when the data does not read back.

  $ ruksim flash card fault protect 0x400000
  $ probe erase 0x400000
  erase fail
  erase: -1
  [1]
  $ ruksim flash card stats | grep protect
  fault protect          0x400000-0x40ffff          taken 1
  $ ruksim flash card fault --clear

A slower chip stays busy for more status reads; the library keeps polling.

  $ ruksim flash card fault busy 3
  $ probe program 0x400000 image.bin
  program: 0
  $ ruksim flash card stats | grep -E '^(status reads|fault busy)'
  status reads       79
  fault busy             +3 reads                   taken 10
  $ ruksim flash card fault busy 0

The timing model keeps each program and erase busy until its time has passed
on the wall clock, however fast the host: with a sector erase of 1.5 s and a
byte program of 100 us, the nine bytes take at least 1.5009 s. The stats show
the setting and the time modeled, what a chip of those times takes.

  $ ruksim flash card timing erase_ms=1500 program_us=100
  $ start=$(date +%s%N)
  $ probe program 0x400000 image.bin
  program: 0
  $ echo "the modeled time passed: $(( $(date +%s%N) - start >= 1500900000 ))"
  the modeled time passed: 1
  $ ruksim flash card read 0x400000 9 -
  ruk flash (no-eol)
  $ ruksim flash card stats | tail -n 2
  timing             program 100 us, erase 1500 ms
  modeled busy time  1.500900 s
  $ ruksim flash card timing typical
  $ ruksim flash card stats | grep '^timing'
  timing             program 9 us, erase 700 ms (typical)
  $ ruksim flash card timing program_us=750
  $ ruksim flash card stats | grep '^timing'
  timing             program 750 us, erase 700 ms
  $ ruksim help | sed -n '/^Timing model/,/15 s)$/p'
  Timing model (ruksim flash DIR timing ...): a program or erase also stays busy
  until its time has passed on the wall clock, program_us microseconds a byte and
  erase_ms milliseconds a sector, however fast the host traps the cycles; the
  stats show the setting and the modeled busy time of the operations started, what
  the same work takes on a real chip. Keys not given keep their value. New cards
  take their timing from RUKSIM_FLASH_TIMING (the same words, separated by blanks
  or commas), otherwise off. Profiles:
    off       program 0 us, erase 0 ms
        operations take only their status reads (the default)
    typical   program 9 us, erase 700 ms
        typical times of a 3 V byte-wide NOR chip with this command set and 64 KiB
        sectors, from such chips' data sheets (at most 300 us and 15 s)
  $ ruksim flash card timing off

New cards take their timing from RUKSIM_FLASH_TIMING; a bad one makes no card.

  $ RUKSIM_FLASH_TIMING=typical,program_us=20 ruksim create timed
  $ ruksim flash timed stats | grep '^timing'
  timing             program 20 us, erase 700 ms
  $ RUKSIM_FLASH_TIMING=fast ruksim create untimed
  ruksim: create: RUKSIM_FLASH_TIMING: unknown timing 'fast' (a profile, program_us=N or erase_ms=N)
  [2]
  $ ls untimed
  ls: cannot access 'untimed': No such file or directory
  [2]

A power cut kills the process (SIGKILL) at the n-th bus cycle, before that
cycle takes effect. Cut at cycle 10, the first byte's data cycle: the sector
has been erased, the byte is not programmed.

  $ ruksim flash card fault power-cut 10
  $ { probe program 0x400000 image.bin; } 2>/dev/null
  [137]
  $ ruksim flash card read 0x400000 2 - | hex
  ff ff
  $ ruksim flash card stats | grep power-cut
  fault power-cut        off                        taken 1

A torn cut lets that cycle take part of its effect: a byte program clears the
lower half of the bits it would clear ('r', 0x72, clears four bits of 0xff;
the lowest two go), a sector erase erases the first half of the sector.

  $ ruksim flash card fault power-cut 10 --torn
  $ { probe program 0x400000 image.bin; } 2>/dev/null
  [137]
  $ ruksim flash card read 0x400000 1 - | hex
  fa
  $ printf '\000\000' | ruksim flash card write 0x400000 -
  $ printf '\000\000' | ruksim flash card write 0x408000 -
  $ ruksim flash card fault power-cut 6 --torn
  $ { probe erase 0x400000; } 2>/dev/null
  [137]
  $ ruksim flash card read 0x400000 2 - | hex
  ff ff
  $ ruksim flash card read 0x408000 2 - | hex
  00 00

A window selection that fails is a request fault: here the third selection
of a three-sector read, so the read stops after one sector.

  $ ruksim fail card SET_FLASH_WINDOW EIO --after 2 --times 1
  $ probe read 0x400000 0x30000 read.bin
  read: 65536
  [1]
  $ ruksim fail card --clear

Bad input is refused before anything changes.

  $ ruksim flash card fault program-timeout 0
  ruksim: flash fault: program-timeout N: N must be a count of at least 1
  [2]
  $ ruksim flash card fault protect 0x400100
  ruksim: flash fault: protect OFFSET [LENGTH]: OFFSET and LENGTH must be whole sectors (0x10000) within the flash
  [2]
  $ ruksim flash card fault window 3
  ruksim: flash fault: unknown kind 'window' (see ruksim help)
  [2]
  $ ruksim flash card erase 0x400100 0x10000
  ruksim: flash erase: OFFSET and LENGTH must be whole sectors (0x10000)
  [2]
  $ ruksim flash card read 0x7ffff0 32 -
  ruksim: flash read: the range is outside the flash (8388608 bytes)
  [2]
  $ ruksim flash card format
  ruksim: flash: unknown subcommand 'format' (see ruksim help)
  [2]
  $ ruksim flash card timing fast
  ruksim: flash timing: unknown timing 'fast' (a profile, program_us=N or erase_ms=N)
  [2]
  $ ruksim flash card timing program_us=9 erase_ms=60001
  ruksim: flash timing: erase_ms must be a number from 0 to 60000
  [2]
  $ ruksim flash card timing
  ruksim: flash: timing PROFILE | program_us=N erase_ms=N (see ruksim help)
  [2]
  $ ruksim flash card stats | grep '^timing'
  timing             off
