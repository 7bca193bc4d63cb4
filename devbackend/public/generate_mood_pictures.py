#!/usr/bin/env python3
"""Draws the demo mood journal's pictures into the storage bucket folder "app_images".

Usage: generate_mood_pictures.py <data-dir>/storage/app_images

The paths match devbackend/sql/984_seed_mood.sql: six PNG pictures of the Sato family, each a
soft gradient with a sun-like disc, so the thumbnails are told apart at a glance. Only the
standard library is used.
"""
import colorsys
import os
import struct
import sys
import zlib

SATO = "10000000-0000-4000-8000-000000000001"


def png(n, width, height):
    hue = (0.08 + n * 0.17) % 1.0
    cx, cy, radius = width * (0.3 + 0.08 * n) % width, height * 0.35, height * 0.18
    rows = []
    for y in range(height):
        t = y / height
        r, g, b = colorsys.hsv_to_rgb(hue, 0.35 + 0.4 * t, 0.98 - 0.35 * t)
        row = bytearray()
        for x in range(width):
            if (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2:
                row += b"\xff\xf2\xc0"
            else:
                row += bytes((int(r * 255), int(g * 255), int(b * 255)))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = os.path.join(sys.argv[1], SATO, "mood")
    os.makedirs(folder, exist_ok=True)
    for n in range(1, 7):
        path = os.path.join(folder, f"84800000-0000-4000-8000-{n:012d}.png")
        if os.path.exists(path):
            continue
        with open(path + ".tmp", "wb") as out:
            out.write(png(n, 200, 150))
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
