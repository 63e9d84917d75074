#!/usr/bin/env python3
"""Checks that the README's table of library calls names every function
ruklib.h declares, and no function it no longer declares. Prints each
difference; the exit status is 1 when there is one.

Usage: scripts/api_table_check.py RUKLIB_H README
"""
import re
import sys


def declared(header):
    text = re.sub(r"/\*.*?\*/", "", open(header).read(), flags=re.S)
    names = set(re.findall(r"\b(ruk_[a-z0-9_]+)\s*\(", text))
    # Typedefs of function pointers are types, not calls.
    return names - set(re.findall(r"\(\*\s*(ruk_[a-z0-9_]+)\s*\)", text))


def tabled(readme):
    text = open(readme).read()
    start = text.index("## Using `ruklib` in a program")
    end = text.index("\n## ", start + 1)
    rows = [line for line in text[start:end].splitlines() if line.startswith("| `")]
    names = set()
    for row in rows:
        first_cell = row.split("|")[1]
        names |= set(re.findall(r"`(ruk_[a-z0-9_]+)", first_cell))
    return names


def main():
    header, readme = sys.argv[1:3]
    calls, table = declared(header), tabled(readme)
    problems = ["missing from the README's table: %s" % n for n in sorted(calls - table)]
    problems += ["in the README's table, not in ruklib.h: %s" % n for n in sorted(table - calls)]
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
