#!/usr/bin/env python3
"""Draws the demo album's media into the media worker's "albums" bucket folder.

Usage: generate_album_media.py <data-dir>/media/albums

The keys match devbackend/sql/982_seed_albums.sql: 60 pictures of the Sato family (PNG, a colour
gradient each, so tiles are told apart at a glance), two short videos (uncompressed AVI, a bar
moving across the frame) and one picture of the Green house. Only the standard library is used.
"""
import colorsys
import os
import struct
import sys
import zlib

SATO = "10000000-0000-4000-8000-000000000001"
GREEN = "10000000-0000-4000-8000-000000000002"
SUMMER, BEACH, BIRTHDAYS, GARDEN = (f"82000000-0000-4000-8000-00000000000{i}" for i in (1, 4, 2, 3))
OUR_GARDEN = "82000000-0000-4000-8000-000000000011"


def album_of(n):
    if n <= 30 or n in (61, 62):
        return SATO, SUMMER
    if n <= 40:
        return SATO, BEACH
    if n <= 55:
        return SATO, BIRTHDAYS
    if n <= 60:
        return SATO, GARDEN
    return GREEN, OUR_GARDEN


def pixels(n, width, height, shift=-1):
    """Rows of RGB bytes: a vertical gradient in the medium's own hue, with a light bar at `shift`."""
    hue = (n * 0.137) % 1.0
    bar = width // 8
    rows = []
    for y in range(height):
        t = y / height
        r, g, b = colorsys.hsv_to_rgb(hue, 0.55 + 0.3 * t, 0.95 - 0.45 * t)
        pixel = bytes((int(r * 255), int(g * 255), int(b * 255)))
        row = bytearray(pixel * width)
        if shift >= 0:
            row[shift * 3:(shift + bar) * 3] = b"\xff" * (3 * len(range(shift, min(width, shift + bar))))
        rows.append(bytes(row))
    return rows


def png(rows, width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def avi(n, width, height, frames, fps):
    """An uncompressed 24-bit AVI: RIFF AVI with hdrl (avih, strl: strh + strf), movi and idx1."""
    def chunk(fourcc, data):
        pad = b"\x00" if len(data) % 2 else b""
        return fourcc + struct.pack("<I", len(data)) + data + pad

    def lst(kind, data):
        return b"LIST" + struct.pack("<I", len(data) + 4) + kind + data

    stride = (width * 3 + 3) & ~3
    size = stride * height
    frame_data = []
    for f in range(frames):
        rows = pixels(n, width, height, shift=(f * width) // frames)
        body = bytearray()
        for row in reversed(rows):  # bottom-up BGR
            bgr = bytearray(len(row))
            bgr[0::3], bgr[1::3], bgr[2::3] = row[2::3], row[1::3], row[0::3]
            body += bgr + b"\x00" * (stride - len(row))
        frame_data.append(bytes(body))
    avih = struct.pack("<IIIIIIIIIIIIII", 1000000 // fps, size * fps, 0, 0x10, frames, 0, 1, size, width, height,
                       0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", b"DIB ", 0, 0, 0, 0, 1, fps, 0, frames, size, 0xFFFFFFFF,
                       0, 0, 0, width, height)
    strf = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, size, 0, 0, 0, 0)
    hdrl = lst(b"hdrl", chunk(b"avih", avih) + lst(b"strl", chunk(b"strh", strh) + chunk(b"strf", strf)))
    movi_body = b""
    index = b""
    offset = 4
    for data in frame_data:
        index += b"00db" + struct.pack("<III", 0x10, offset, len(data))
        piece = chunk(b"00db", data)
        movi_body += piece
        offset += len(piece)
    body = b"AVI " + hdrl + lst(b"movi", movi_body) + chunk(b"idx1", index)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    for n in list(range(1, 63)) + [71]:
        group, album = album_of(n)
        folder = os.path.join(root, group, album)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, f"83000000-0000-4000-8000-{n:012d}")
        if os.path.exists(path):
            continue
        if n in (61, 62):
            data = avi(n, 96, 64, 24, 12)
        else:
            data = png(pixels(n, 160, 120, shift=-1), 160, 120)
        with open(path + ".tmp", "wb") as out:
            out.write(data)
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
