#!/usr/bin/env python3
"""Writes the seed corpus of the format fuzz target: a valid package of five
small images and a valid image file."""
import os
import struct
import sys

FW_MAGIC = 0x5ACAFE5A
PKG_MAGIC = 0xCAFE5B5B


def image(kind, payload, ver):
    hdr = bytearray(4096)
    struct.pack_into("<II", hdr, 0, FW_MAGIC, 1)
    hdr[8:8 + len(ver)] = ver
    hdr[72:72 + 10] = b"2026-12-01"
    struct.pack_into("<IIIII", hdr, 136, len(payload), kind, 1, 0, 0x80000 if kind < 2 else 0)
    struct.pack_into("<I", hdr, 508, FW_MAGIC)
    struct.pack_into("<I", hdr, 4092, FW_MAGIC)
    return bytes(hdr) + payload


def package():
    hdr = bytearray(1024)
    struct.pack_into("<I", hdr, 0, PKG_MAGIC)
    hdr[4:4 + 7] = b"PKG-1.0"
    struct.pack_into("<HHI", hdr, 132, 1, 0, 5)
    hdr[140 + 2] = 0x05
    body = b""
    for kind in range(5):
        img = image(kind, bytes([kind]) * 8, b"1.%d" % kind)
        struct.pack_into("<II", hdr, 256 + 8 * kind, len(body), len(img))
        body += img
    return bytes(hdr) + body


def main(out):
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "package.bin"), "wb") as f:
        f.write(package())
    with open(os.path.join(out, "image.bin"), "wb") as f:
        f.write(image(3, b"firmware", b"RUK-FW 2.5.0"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus"))
