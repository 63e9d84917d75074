#!/usr/bin/env python3
"""Power-cut sweep of the updates on the emulated card.

For each update kind (firmware image, boot loader image, package) the update
is run once to count its flash bus write cycles; then, for each chosen cut
point, a fresh copy of the card has its power cut at that cycle (the process
is killed before the cycle takes effect, optionally leaving the byte or
sector torn), the same update is run again, and the card must be whole:
both firmware record copies valid and equal, entry 0 the new firmware in a
slot holding exactly its payload, entry 1 a complete firmware (the one the
card runs, when the update wrote a firmware), every version
text an old or a new one (never a partly written one), and the VPD, serial
and other untouched sectors unchanged.

  powercut_sweep.py BINDIR [--full | --stride N] [--kind firmware|bootloader|package]...

The quick default tries a sample of cut points: the first and last cycles
and an even spread in between, plain and torn. --stride N tries every N-th
cycle; --full tries every cycle (hours). It prints the number of cut points tried and survived, and
exits non-zero if any left a card the same update could not repair.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

SECTOR = 0x10000
REC0, REC1 = 0x300000, 0x310000
REC_LEN = 392
SLOTS = (0x220000, 0x260000, 0x2A0000)
VPD_AREA = (0x6C0000, 0x700000)
DDR_ADDR = 0x200000


class Sweep:
    def __init__(self, bindir, work):
        self.bin = bindir
        self.work = work

    def run(self, *args, stdin=None, check=True):
        p = subprocess.run(args, cwd=self.work, stdin=subprocess.DEVNULL if stdin is None else stdin,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if check and p.returncode != 0:
            raise RuntimeError("%s failed (%d): %s" % (" ".join(args), p.returncode, p.stdout.decode()))
        return p

    def ruksim(self, *args, check=True):
        return self.run(os.path.join(self.bin, "ruksim"), *args, check=check)

    def rukpkg(self, *args):
        return self.run(os.path.join(self.bin, "rukpkg"), *args)

    def update(self, card, arg):
        return self.run(os.path.join(self.bin, "ruksim"), "run", "--card", "/dev/tvruk0=" + card, "--",
                        os.path.join(self.bin, "rukctl"), "/dev/tvruk0", "update", arg, check=False)

    def cycles(self, card):
        out = self.ruksim("show", card, "flash.cycles").stdout.decode()
        return int(out.strip().split("=")[1])


def copy_card(src, dst):
    """A card folder copy; the DRAM image is sparse and stays so."""
    subprocess.run(["cp", "-r", "--sparse=always", src, dst], check=True)


def read_flash(card):
    with open(os.path.join(card, "flash.bin"), "rb") as f:
        return f.read()


def parse_rec(flash, off):
    raw = flash[off:off + REC_LEN]
    start, = struct.unpack_from("<I", raw, 0)
    end, = struct.unpack_from("<I", raw, 260)
    ents = []
    for i in range(2):
        base = 4 + 128 * i
        addr, sta, size, _ld = struct.unpack_from("<IIII", raw, base)
        ver = raw[base + 16:base + 80]
        ents.append({"addr": addr, "sta": sta, "size": size, "ver": ver})
    return {"raw": raw, "valid": start == 0xAA5555AA and end == 0x55AAAA55, "ents": ents,
            "uboot": raw[264:328], "pkg": raw[328:392]}


def text(field):
    return field.split(b"\0", 1)[0]


def make_inputs(s):
    """Small images and packages; returns {kind: (update argument, new texts, payloads)}."""
    with open(os.path.join(s.work, "fw.bin"), "wb") as f:
        f.write(bytes((i * 7 + 1) & 0xFF for i in range(300)))
    with open(os.path.join(s.work, "boot.bin"), "wb") as f:
        f.write(bytes((i * 3 + 5) & 0xFF for i in range(120)))
    with open(os.path.join(s.work, "ddr.bin"), "wb") as f:
        f.write(b"\x08DDR-CONFIG")
    with open(os.path.join(s.work, "ee.bin"), "wb") as f:
        f.write(b"RUKE\x04eeprom")
    with open(os.path.join(s.work, "ssd.bin"), "wb") as f:
        f.write(b"SF3.2.0\0ssd firmware")
    s.rukpkg("image", "fw.img", "--type", "firmware", "--ver", "RUK-FW 2.5.0", "fw.bin")
    s.rukpkg("image", "boot.img", "--type", "bootloader", "--ver", "RUK-BOOT 1.7.0", "--ld-addr", "0", "boot.bin")
    s.rukpkg("image", "ddr.img", "--type", "ddr_config", "--ver", "8", "--ld-addr", hex(DDR_ADDR), "ddr.bin")
    s.rukpkg("image", "ee.img", "--type", "eeprom", "--ver", "4", "ee.bin")
    s.rukpkg("image", "ssd.img", "--type", "ssd_fw", "--ver", "SF3.2.0", "ssd.bin")
    s.rukpkg("package", "new.pkg", "--ver", "RUK-PKG 2.5.0", "--support", "3.2",
             "boot.img", "ddr.img", "ee.img", "fw.img", "ssd.img")
    with open(os.path.join(s.work, "fw.bin"), "rb") as f:
        fw = f.read()
    with open(os.path.join(s.work, "boot.bin"), "rb") as f:
        boot = f.read()
    return {
        "firmware": ("fw=fw.img", fw, None, None),
        "bootloader": ("bl=boot.img", None, boot, None),
        "package": ("pkg=new.pkg", fw, boot, b"RUK-PKG 2.5.0"),
    }


def check_card(before, after, kind, fw, boot, pkg_ver):
    """Problems found on the card after the repairing run; empty when whole."""
    problems = []
    r0, r1 = parse_rec(after, REC0), parse_rec(after, REC1)
    if not (r0["valid"] and r1["valid"]):
        problems.append("record copy invalid (%s, %s)" % (r0["valid"], r1["valid"]))
    if r0["raw"] != r1["raw"]:
        problems.append("record copies differ")
    old = parse_rec(before, REC0)
    firmwares = {text(e["ver"]): before[e["addr"]:e["addr"] + e["size"]] for e in old["ents"] if e["sta"] & 3}
    if fw is not None:
        firmwares[b"RUK-FW 2.5.0"] = fw
    texts_ok = set(firmwares) | {text(old["uboot"]), text(old["pkg"]), b"RUK-BOOT 1.7.0", b"RUK-PKG 2.5.0", b""}
    e0, e1 = r0["ents"]
    if fw is not None and text(e0["ver"]) != b"RUK-FW 2.5.0":
        problems.append("entry 0 holds %r" % text(e0["ver"]))
    # The card runs the old entry 0; the repeat must not push it out for a
    # firmware written by the cut run that never ran.
    running = text(old["ents"][0]["ver"])
    if fw is not None and text(e1["ver"]) != running:
        problems.append("entry 1 holds %r, not the running %r" % (text(e1["ver"]), running))
    for name, e in (("entry 0", e0), ("entry 1", e1)):
        if not e["sta"] & 3:
            continue
        want = firmwares.get(text(e["ver"]))
        if want is None:
            problems.append("%s names an unknown firmware %r" % (name, text(e["ver"])))
        elif e["size"] != len(want) or after[e["addr"]:e["addr"] + e["size"]] != want:
            problems.append("%s slot 0x%X does not hold its firmware" % (name, e["addr"]))
    for field in (r0["uboot"], r0["pkg"], e0["ver"], e1["ver"]):
        if text(field) not in texts_ok:
            problems.append("version text %r is neither old nor new" % text(field))
    if boot is not None:
        if after[0:len(boot)] != boot:
            problems.append("boot loader not in flash")
        if text(r0["uboot"]) != b"RUK-BOOT 1.7.0":
            problems.append("boot loader version %r" % text(r0["uboot"]))
    if pkg_ver is not None and text(r0["pkg"]) != pkg_ver:
        problems.append("package version %r" % text(r0["pkg"]))
    # Sectors no update of this kind may touch.
    touched = {REC0, REC1} | set(range(SLOTS[0], REC0, SECTOR))
    if boot is not None:
        touched.add(0)
    if kind == "package":
        touched.add(DDR_ADDR)
    for off in range(0, len(before), SECTOR):
        if off not in touched and before[off:off + SECTOR] != after[off:off + SECTOR]:
            where = "VPD area" if VPD_AREA[0] <= off < VPD_AREA[1] else "sector"
            problems.append("%s 0x%X changed" % (where, off))
    return problems


def cut_points(total, full, stride):
    if full:
        return list(range(1, total + 1))
    if stride:
        return sorted(set(range(1, total + 1, stride)) | {total})
    ends = set(range(1, 5)) | set(range(max(1, total - 3), total + 1))
    step = max(1, total // 12)
    return sorted(ends | set(range(1, total + 1, step)))


def sweep_kind(s, template, kind, plan, full, stride, torn_modes):
    arg, fw, boot, pkg_ver = plan
    base = os.path.join(s.work, "base-" + kind)
    copy_card(template, base)
    before = read_flash(base)
    p = s.update(base, arg)
    if p.returncode == 255:
        raise RuntimeError("uninterrupted %s update failed: %s" % (kind, p.stdout.decode()))
    total = s.cycles(base)
    tried = survived = 0
    for n in cut_points(total, full, stride):
        for torn in torn_modes:
            card = os.path.join(s.work, "cut")
            shutil.rmtree(card, ignore_errors=True)
            copy_card(template, card)
            s.ruksim("flash", card, "fault", "power-cut", str(n), *(["--torn"] if torn else []))
            cut = s.update(card, arg)
            s.ruksim("flash", card, "fault", "--clear")
            tried += 1
            again = s.update(card, arg)
            problems = []
            if cut.returncode != -9 and cut.returncode != 137:
                problems.append("cut at cycle %d did not stop the update (status %d)" % (n, cut.returncode))
            if again.returncode == 255:
                problems.append("repeat failed: " + again.stdout.decode().strip().replace("\n", " | "))
            problems += check_card(before, read_flash(card), kind, fw, boot, pkg_ver)
            if problems:
                print("%s: cut at cycle %d%s: %s" % (kind, n, " (torn)" if torn else "", "; ".join(problems)))
            else:
                survived += 1
    print("%-10s %5d write cycles, %4d cut points tried, %4d survived" % (kind, total, tried, survived))
    return tried, survived


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("bindir")
    ap.add_argument("--full", action="store_true", help="every write cycle, plain and torn")
    ap.add_argument("--stride", type=int, default=0, help="every N-th write cycle, plain and torn")
    ap.add_argument("--kind", action="append", choices=["firmware", "bootloader", "package"])
    a = ap.parse_args()
    kinds = a.kind or ["firmware", "bootloader", "package"]
    with tempfile.TemporaryDirectory(prefix="powercut-") as work:
        s = Sweep(os.path.abspath(a.bindir), work)
        specs = make_inputs(s)
        template = os.path.join(work, "template")
        s.ruksim("create", template)
        tried = survived = 0
        for kind in kinds:
            t, v = sweep_kind(s, template, kind, specs[kind], a.full, a.stride, (False, True))
            tried += t
            survived += v
        print("total      %d cut points tried, %d survived" % (tried, survived))
        return 0 if tried == survived else 1


if __name__ == "__main__":
    sys.exit(main())
