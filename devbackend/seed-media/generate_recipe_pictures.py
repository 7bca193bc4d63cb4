#!/usr/bin/env python3
"""Draws the demo recipes' pictures (a dish on a table, one colour scheme per recipe) as small PNG
files under recipes/<object key>, where the stand-in's media worker finds the seeded objects.

The pictures are committed; run this again only to change them:
    python3 devbackend/seed-media/generate_recipe_pictures.py
"""
import colorsys
import math
import os
import struct
import zlib

W, H = 120, 90
GROUP = "10000000-0000-4000-8000-000000000001"


def png(path, pixels):
    raw = b"".join(b"\0" + bytes(row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def rgb(h, s, v):
    return tuple(int(c * 255) for c in colorsys.hsv_to_rgb(h % 1.0, s, v))


def draw(n, step):
    hue = (n * 0.137) % 1.0
    table = rgb(0.08, 0.35, 0.55 + 0.1 * (n % 3))
    plate = (245, 245, 240)
    food = rgb(hue, 0.75, 0.85)
    garnish = rgb(hue + 0.33, 0.7, 0.6)
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            c = table
            if (x // 12 + y // 12) % 2 == 0 and not step:
                c = tuple(max(0, v - 12) for v in table)
            d = math.hypot(x - W / 2, (y - H / 2) * 1.15)
            if d < 38:
                c = plate
            if d < 27:
                c = food
                if step:
                    c = tuple(min(255, v + 30) for v in food)
            for k in range(5):
                a = k * 2 * math.pi / 5 + n
                if math.hypot(x - (W / 2 + 14 * math.cos(a)), y - (H / 2 + 11 * math.sin(a))) < 4:
                    c = garnish
            row.extend(c)
        rows.append(row)
    return rows


here = os.path.dirname(os.path.abspath(__file__))
for n in range(1, 21):
    recipe = "78300000-0000-4000-8000-%012d" % n
    for name, step in (("main.png", False), ("step.png", True)):
        png(os.path.join(here, "recipes", GROUP, recipe, name), draw(n, step))
