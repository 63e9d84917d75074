#!/usr/bin/env python3
"""Lists the source files that call each other in a circle, from the object
files of a build: a file calls another when it uses a function the other
defines (C++ names; the interposer's C entries are left out, since every
file reaches them through the C library). Prints one line per circle and
nothing when there is none; the exit status is 1 when there is one.

Usage: scripts/file_loops.py BUILD_FOLDER

Each target is looked at on its own (the emulator's layers are built twice,
for the tests and for the interposer; one copy is enough), and the targets
of one program together: the emulator's layers and ruksim, the library,
each tool.
"""
import os
import subprocess
import sys
from collections import defaultdict

GROUPS = {
    "emulator": ["sim/CMakeFiles/ruksim_%s.dir" % layer
                 for layer in ("base", "card", "chip", "firmware", "driver",
                               "interposer", "cli")]
                + ["sim/CMakeFiles/ruksim_preload.dir", "sim/CMakeFiles/ruksim.dir"],
    "library": ["lib/CMakeFiles/ruklib.dir"],
    "rukctl": ["tools/CMakeFiles/rukctl.dir"],
    "rukdiag": ["tools/CMakeFiles/rukdiag.dir", "tools/CMakeFiles/rukdiag_decode.dir"],
}


def symbols(objs, flags):
    """(object, nm line) pairs, one nm run for all the objects."""
    if not objs:
        return []
    out = subprocess.run(["nm", "-C", "-A"] + flags + objs, capture_output=True,
                         text=True, check=True).stdout
    pairs = []
    for line in out.splitlines():
        obj, _, rest = line.partition(".o:")
        pairs.append((obj + ".o", rest))
    return pairs


def graph(build, dirs):
    objs, names = [], {}
    for d in dirs:
        for root, _, files in os.walk(os.path.join(build, d)):
            for f in files:
                if f.endswith(".o"):
                    obj = os.path.join(root, f)
                    objs.append(obj)
                    names[obj] = os.path.relpath(obj, os.path.join(build, d))[:-2]
    defined, used = {}, {names[o]: set() for o in objs}
    for obj, line in symbols(objs, ["-g", "--defined-only"]):
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in "TBDR" and "(" in parts[2]:
            defined.setdefault(parts[2], names[obj])
    for obj, line in symbols(objs, ["-u"]):
        used[names[obj]].add(line.strip()[2:])
    edges = defaultdict(set)
    for name, syms in used.items():
        for s in syms:
            if s in defined and defined[s] != name:
                edges[name].add(defined[s])
    return used.keys(), edges


def circles(nodes, edges):
    """Strongly connected components of more than one file (Tarjan)."""
    index, low, stack, on, found, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                found.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in list(nodes):
        if v not in index:
            visit(v)
    return found


def main():
    if len(sys.argv) != 2:
        print("usage: file_loops.py BUILD_FOLDER", file=sys.stderr)
        return 2
    any_loop = False
    for group, dirs in GROUPS.items():
        nodes, edges = graph(sys.argv[1], dirs)
        for comp in circles(nodes, edges):
            any_loop = True
            print("%s: %s" % (group, " <-> ".join(comp)))
    return 1 if any_loop else 0


if __name__ == "__main__":
    sys.exit(main())
