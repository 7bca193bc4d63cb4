#!/usr/bin/env python3
"""Draws the household seed's two receipt pictures into the storage bucket "app_images".

Usage: generate_receipts.py <data-dir>/storage/app_images

The keys match devbackend/sql/976_seed_household.sql: two PNG receipts (120 x 240, white paper
with grey lines of "text" and a darker total line) of the Sato family's supermarket run. Only the
standard library is used; existing files are left alone.
"""
import os
import struct
import sys
import zlib

SATO = "10000000-0000-4000-8000-000000000001"
RECEIPTS = ["43000000-0000-4000-8000-000000000001", "43000000-0000-4000-8000-000000000002"]
WIDTH, HEIGHT = 120, 240


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def receipt(n):
    """A receipt: a header bar, item lines of varying length, a rule and a bold total."""
    paper = bytes((0xFA, 0xF8, 0xF2))
    ink = bytes((0x9E, 0x9E, 0x9E))
    dark = bytes((0x42, 0x42, 0x42))
    rows = []
    for y in range(HEIGHT):
        row = bytearray(paper * WIDTH)

        def span(x0, x1, colour):
            row[x0 * 3:x1 * 3] = colour * (x1 - x0)

        if 14 <= y < 22:
            span(30, 90, dark)
        elif 36 <= y < 180 and (y - 36) % 14 < 4:
            line = (y - 36) // 14
            span(12, 12 + 40 + (line * 7 + n * 11) % 40, ink)
            span(86, 108, ink)
        elif 190 <= y < 192:
            span(12, 108, dark)
        elif 200 <= y < 208:
            span(12, 50, dark)
            span(76, 108, dark)
        rows.append(bytes(row))
    return png(rows)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: generate_receipts.py <data-dir>/storage/app_images")
    folder = os.path.join(sys.argv[1], SATO)
    os.makedirs(folder, exist_ok=True)
    for n, key in enumerate(RECEIPTS, start=1):
        path = os.path.join(folder, key)
        if not os.path.exists(path):
            with open(path, "wb") as out:
                out.write(receipt(n))


if __name__ == "__main__":
    main()
