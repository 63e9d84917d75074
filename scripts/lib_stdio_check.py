#!/usr/bin/env python3
"""Fails when an object of the library other than the default sinks
(ruk_log_default) refers to the standard streams or a terminal: printf,
puts, fwrite, scanf, getchar and their kin, the stdin/stdout/stderr
objects, write and isatty. The library speaks only through its caller's
sinks. Reads the undefined symbols of each member of the archive.

Usage: scripts/lib_stdio_check.py [--nm NM] libruklib.a
Prints one line per offending object and symbol; exit status 1 if any.
"""
import re
import subprocess
import sys

FORBIDDEN = {
    # output
    "printf", "fprintf", "vprintf", "vfprintf", "dprintf", "vdprintf",
    "puts", "fputs", "putchar", "putc", "fputc", "putw", "fwrite",
    "fputs_unlocked", "fwrite_unlocked", "putchar_unlocked", "putc_unlocked",
    "fputc_unlocked", "_IO_putc", "__overflow", "fflush", "fflush_unlocked",
    "perror", "psignal", "psiginfo",
    "err", "errx", "warn", "warnx", "verr", "verrx", "vwarn", "vwarnx",
    "error", "error_at_line",
    "__printf_chk", "__fprintf_chk", "__vprintf_chk", "__vfprintf_chk",
    "__dprintf_chk", "__vdprintf_chk",
    # input
    "scanf", "fscanf", "vscanf", "vfscanf", "getchar", "getc", "fgetc",
    "fgets", "gets", "getw", "ungetc", "getline", "getdelim", "__getdelim",
    "getchar_unlocked", "getc_unlocked", "fgetc_unlocked", "fgets_unlocked",
    "_IO_getc", "__uflow", "__fgets_chk", "__fgets_unlocked_chk",
    # the streams, the descriptors' raw writes and the terminal
    "stdin", "stdout", "stderr", "write", "writev", "isatty", "ttyname",
    # C++ streams
    "std::cin", "std::cout", "std::cerr", "std::clog",
}
# scanf's C99/C23 entry points (__isoc99_scanf, __isoc23_fscanf, ...).
SCANF_ALIAS = re.compile(r"^__isoc\d\d_v?f?scanf$")

# The default sinks are the library's one way to the standard streams.
ALLOWED_OBJECTS = ("ruk_log_default.cpp.o",)
# (object, symbol, why): a file's own bytes, not a message.
ALLOWED = {
    ("ruk_zvimg.cpp.o", "write"),  # the flash image goes to the file, pipe or device named
}


def undefined(nm, archive):
    """(member, symbol) pairs of the archive's undefined symbols."""
    out = subprocess.run([nm, "-u", "-C", "-A", archive], capture_output=True, text=True,
                         check=True).stdout
    pairs = []
    for line in out.splitlines():
        # libruklib.a:ruk_vpd.cpp.o:                 U printf
        where, _, rest = line.rpartition(": ")
        member = where.rsplit(":", 1)[-1].strip()
        fields = rest.split()
        if fields and fields[0] == "U":
            name = " ".join(fields[1:])
            # glibc versions (printf@GLIBC_2.2.5) and C++ argument lists
            name = name.split("@")[0]
            pairs.append((member, name))
    return pairs


def main(argv):
    nm = "nm"
    if len(argv) >= 3 and argv[1] == "--nm":
        nm = argv[2]
        argv = [argv[0]] + argv[3:]
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    pairs = undefined(nm, argv[1])
    if not pairs:
        print("no undefined symbols read from %s" % argv[1], file=sys.stderr)
        return 2
    bad = sorted({(m, s) for m, s in pairs
                  if (s in FORBIDDEN or SCANF_ALIAS.match(s))
                  and m not in ALLOWED_OBJECTS and (m, s) not in ALLOWED})
    for member, symbol in bad:
        print("%s: %s" % (member, symbol))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
