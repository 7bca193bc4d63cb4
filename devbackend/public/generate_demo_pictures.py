#!/usr/bin/env python3
"""Draws the pictures that the other demo rows name into the storage bucket folder "app_images".

Usage: generate_demo_pictures.py <data-dir>/storage/app_images

The paths match the seed files: the six pictures of the Sato family's shopping items
(974_seed_shopping.sql), the two pictures of the hand-written notes (980_seed_notes.sql, a PNG
and a JPEG) and the two households' own pictures (900_seed_accounts.sql, a PNG and a JPEG).
Without them a demo row names a file that is not there, and the screens show grey tiles. Only
the standard library is used (a small baseline JPEG writer included); existing files are left
alone.
"""
import colorsys
import math
import os
import struct
import sys
import zlib

SATO = "10000000-0000-4000-8000-000000000001"
GREEN = "10000000-0000-4000-8000-000000000002"


def pixels(width, height, hue, shape):
    """Rows of (r, g, b) tuples: a soft vertical gradient with a light disc or band on it."""
    rows = []
    for y in range(height):
        t = y / max(1, height - 1)
        base = tuple(int(c * 255) for c in colorsys.hsv_to_rgb(hue, 0.3 + 0.35 * t, 0.95 - 0.3 * t))
        row = []
        for x in range(width):
            inside = ((x - width / 2) ** 2 + (y - height / 2) ** 2 <= (min(width, height) * 0.3) ** 2
                      if shape == "disc" else height * 0.3 <= y <= height * 0.7 and width * 0.12 <= x <= width * 0.88)
            row.append((250, 246, 232) if inside else base)
        rows.append(row)
    return rows


def png(rows):
    height, width = len(rows), len(rows[0])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7,
          14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46,
          53, 60, 61, 54, 47, 55, 62, 63]
QUANT = 6  # one flat quantiser step for every coefficient
# Huffman tables of our own (any valid table may be sent): every DC size at 4 bits, every AC
# symbol (run, size), the end of block and the 16-zero run at 8 bits.
DC_SYMBOLS = list(range(12))
AC_SYMBOLS = [0x00, 0xF0] + [(run << 4) | size for run in range(16) for size in range(1, 11)]


def jpeg(rows):
    """A baseline JPEG (one grey channel) of the rows' brightness."""
    height, width = len(rows), len(rows[0])
    grey = [[0.299 * r + 0.587 * g + 0.114 * b for (r, g, b) in row] for row in rows]
    cos = [[math.cos((2 * x + 1) * u * math.pi / 16) for x in range(8)] for u in range(8)]
    out = bytearray()
    acc, bits = 0, 0

    def put(value, length):
        nonlocal acc, bits
        for i in range(length - 1, -1, -1):
            acc = (acc << 1) | ((value >> i) & 1)
            bits += 1
            if bits == 8:
                out.append(acc)
                if acc == 0xFF:
                    out.append(0)
                acc, bits = 0, 0

    def magnitude(v):
        size = abs(v).bit_length()
        return size, (v if v >= 0 else v + (1 << size) - 1)

    previous_dc = 0
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            block = [[grey[min(by + y, height - 1)][min(bx + x, width - 1)] - 128 for x in range(8)] for y in range(8)]
            coefficients = [0] * 64
            for v in range(8):
                for u in range(8):
                    s = sum(block[y][x] * cos[u][x] * cos[v][y] for y in range(8) for x in range(8))
                    cu = math.sqrt(0.5) if u == 0 else 1.0
                    cv = math.sqrt(0.5) if v == 0 else 1.0
                    coefficients[v * 8 + u] = int(round(0.25 * cu * cv * s / QUANT))
            zz = [coefficients[i] for i in ZIGZAG]
            size, bits_value = magnitude(zz[0] - previous_dc)
            previous_dc = zz[0]
            put(DC_SYMBOLS.index(size), 4)
            put(bits_value, size)
            run = 0
            last = max((i for i in range(1, 64) if zz[i] != 0), default=0)
            for i in range(1, last + 1):
                if zz[i] == 0:
                    run += 1
                    continue
                while run > 15:
                    put(AC_SYMBOLS.index(0xF0), 8)
                    run -= 16
                size, bits_value = magnitude(zz[i])
                put(AC_SYMBOLS.index((run << 4) | size), 8)
                put(bits_value, size)
                run = 0
            if last < 63:
                put(AC_SYMBOLS.index(0x00), 8)
    if bits:
        put((1 << (8 - bits)) - 1, 8 - bits)

    def segment(marker, data):
        return struct.pack(">BBH", 0xFF, marker, len(data) + 2) + data

    def huffman(kind, symbols, length):
        counts = [0] * 16
        counts[length - 1] = len(symbols)
        return bytes([kind]) + bytes(counts) + bytes(symbols)

    return (b"\xff\xd8" + segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
            + segment(0xDB, bytes([0]) + bytes([QUANT] * 64))
            + segment(0xC0, struct.pack(">BHHB", 8, height, width, 1) + bytes([1, 0x11, 0]))
            + segment(0xC4, huffman(0x00, DC_SYMBOLS, 4) + huffman(0x10, AC_SYMBOLS, 8))
            + segment(0xDA, bytes([1, 1, 0x00, 0, 63, 0])) + bytes(out) + b"\xff\xd9")


def pictures():
    for n in range(1, 7):
        yield (f"{SATO}/74400000-0000-4000-8000-{n:012d}", "png", 96, 96, 0.02 + n * 0.15, "disc")
    yield (f"{SATO}/notes/86000000-0000-4000-8000-000000000001.png", "png", 160, 120, 0.08, "band")
    yield (f"{SATO}/notes/86000000-0000-4000-8000-000000000002.jpg", "jpeg", 160, 120, 0.58, "band")
    yield (f"{SATO}/40000000-0000-4000-8000-000000000001", "png", 64, 64, 0.1, "disc")
    yield (f"{GREEN}/40000000-0000-4000-8000-000000000002", "jpeg", 128, 96, 0.33, "disc")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for name, kind, width, height, hue, shape in pictures():
        path = os.path.join(sys.argv[1], name)
        if os.path.exists(path):
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        rows = pixels(width, height, hue, shape)
        with open(path + ".tmp", "wb") as out:
            out.write(png(rows) if kind == "png" else jpeg(rows))
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
