#!/usr/bin/env python3
"""Lists the names a static library exports that are not its public ones.
A program linking the library sees every defined external symbol, so each
must be either a ruk_ name declared in a public header (lib/include/*.h) or
inside namespace ruk_internal. Left out: weak instances of standard library
templates and inline functions (an unoptimised build emits them; they are
told by their mangled names, which name std:: before any type of ours), and
the compiler's own names (DW.ref.__gxx_personality_v0 and other names
starting with two underscores). Prints one line per stray name
and nothing when there is none; the exit status is 1 when there is one.

Usage: scripts/lib_exports.py LIBRARY.a PUBLIC_HEADER_FOLDER
"""
import glob
import os
import re
import subprocess
import sys

# Demangled prefixes of the compiler's data about a class or a variable.
SPECIAL = ("typeinfo name for ", "typeinfo for ", "vtable for ", "VTT for ",
           "construction vtable for ", "guard variable for ")
WEAK = set("WwVvu")
STD = ("std::", "__gnu_cxx::", "__cxxabiv1::")
# Mangled: a name in std (St), possibly a const or volatile member of one,
# and the placement forms of new and delete <new> defines inline.
STD_MANGLED = re.compile(r"_Z(N[rVKRO]*)?St|_Z(nw|na)mPv$|_Z(dl|da)PvS_$")


def public_names(folder):
    """Every ruk_ identifier the public headers mention."""
    names = set()
    for header in glob.glob(os.path.join(folder, "*.h")):
        with open(header, encoding="utf-8") as f:
            names.update(re.findall(r"\bruk_\w+", f.read()))
    return names


def qualified_name(demangled):
    """The symbol's own name with its scopes, without the parameter list or
    a template function's return type."""
    for prefix in SPECIAL:
        if demangled.startswith(prefix):
            demangled = demangled[len(prefix):]
            break
    depth = 0
    start = 0
    for i, c in enumerate(demangled):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif depth == 0 and c == "(":
            return demangled[start:i]
        elif depth == 0 and c == " " and not demangled[i + 1:].startswith(("const", "volatile", "&", "[")):
            start = i + 1
    return demangled[start:]


def symbols(library, demangle):
    """(type letter, name) of each defined external symbol, in nm's order."""
    flags = ["-C"] if demangle else []
    out = subprocess.run(["nm"] + flags + ["--defined-only", "--extern-only", library],
                         capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        # "ADDRESS TYPE NAME"; member headers ("file.o:") and blank lines skip.
        parts = line.split(None, 2)
        if len(parts) == 3 and len(parts[1]) == 1:
            yield parts[1], parts[2]


def exported(library):
    """(type letter, mangled name, demangled name) of each defined external
    symbol: nm lists them in the same order with and without demangling."""
    mangled = list(symbols(library, False))
    demangled = list(symbols(library, True))
    if len(mangled) != len(demangled):
        sys.exit("nm listed the library differently when demangling")
    for (kind, raw), (_, name) in zip(mangled, demangled):
        yield kind, raw, name


def strays(library, header_folder):
    public = public_names(header_folder)
    found = []
    for kind, raw, name in exported(library):
        if name.startswith("DW.ref.") or name.startswith("__"):
            continue
        own = qualified_name(name)
        if own.startswith("ruk_internal::"):
            continue
        if re.fullmatch(r"ruk_\w+", own) and own in public:
            continue
        if kind in WEAK and (own.startswith(STD) or STD_MANGLED.match(raw)):
            continue
        if name not in found:
            found.append(name)
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: lib_exports.py LIBRARY.a PUBLIC_HEADER_FOLDER")
    found = strays(sys.argv[1], sys.argv[2])
    for name in found:
        print("exported, neither a public ruk_ name nor in ruk_internal: %s" % name)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
