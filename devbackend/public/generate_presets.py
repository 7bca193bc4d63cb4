#!/usr/bin/env python3
"""Draws the stand-in's preset pictures (avatars and household pictures) as small PNG files.

The pictures are committed; run this again only to change them:
    python3 devbackend/public/generate_presets.py
"""
import math
import os
import struct
import zlib

SIZE = 64
SAMPLES = 4  # per axis, for smooth edges


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        d1, d2, d3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))

    return inside


def rays(cx, cy, r0, r1, count, width):
    def inside(x, y):
        dx, dy = x - cx, y - cy
        dist = math.hypot(dx, dy)
        if not r0 <= dist <= r1:
            return False
        angle = math.atan2(dy, dx) % (2 * math.pi / count)
        return min(angle, 2 * math.pi / count - angle) * dist <= width / 2

    return inside


# Each picture: a background colour, then shapes painted in order (later ones on top).
PICTURES = {
    "avatars/cat.png": ((0xFF, 0xE0, 0xB2), [
        ((0xF5, 0x9E, 0x42), triangle((14, 30), (20, 8), (30, 22))),
        ((0xF5, 0x9E, 0x42), triangle((50, 30), (44, 8), (34, 22))),
        ((0xF5, 0x9E, 0x42), circle(32, 38, 20)),
        ((0x33, 0x33, 0x33), ellipse(25, 35, 2.5, 4)),
        ((0x33, 0x33, 0x33), ellipse(39, 35, 2.5, 4)),
        ((0xE9, 0x6A, 0x8A), triangle((29, 43), (35, 43), (32, 47))),
    ]),
    "avatars/dog.png": ((0xC8, 0xE6, 0xF5), [
        ((0x8D, 0x5B, 0x3A), circle(32, 36, 19)),
        ((0x5D, 0x3A, 0x22), ellipse(14, 36, 6, 13)),
        ((0x5D, 0x3A, 0x22), ellipse(50, 36, 6, 13)),
        ((0xE8, 0xC9, 0xA8), ellipse(32, 44, 10, 8)),
        ((0x22, 0x22, 0x22), circle(25, 32, 2.8)),
        ((0x22, 0x22, 0x22), circle(39, 32, 2.8)),
        ((0x22, 0x22, 0x22), ellipse(32, 41, 4, 3)),
    ]),
    "avatars/sun.png": ((0xBB, 0xDE, 0xFB), [
        ((0xFF, 0xB3, 0x00), rays(32, 32, 16, 28, 10, 5)),
        ((0xFF, 0xD5, 0x4F), circle(32, 32, 14)),
    ]),
    "groups/house.png": ((0xDC, 0xED, 0xC8), [
        ((0xE5, 0x39, 0x35), triangle((10, 32), (54, 32), (32, 12))),
        ((0xFF, 0xF3, 0xE0), rect(16, 32, 48, 54)),
        ((0x79, 0x55, 0x48), rect(28, 40, 36, 54)),
        ((0x64, 0xB5, 0xF6), rect(39, 36, 45, 42)),
    ]),
    "groups/tree.png": ((0xE1, 0xF5, 0xFE), [
        ((0x6D, 0x4C, 0x41), rect(29, 36, 35, 56)),
        ((0x43, 0xA0, 0x47), circle(32, 26, 16)),
        ((0x66, 0xBB, 0x6A), circle(26, 22, 7)),
    ]),
}


def render(background, shapes):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter: none
        for px in range(SIZE):
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = background
                    for fill, inside in shapes:
                        if inside(x, y):
                            colour = fill
                    for i in range(3):
                        total[i] += colour[i]
            row += bytes(round(t / SAMPLES ** 2) for t in total)
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9))
            + chunk(b"IEND", b""))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "presets")
    for name, (background, shapes) in PICTURES.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(png(render(background, shapes)))


if __name__ == "__main__":
    main()
