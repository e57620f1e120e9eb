#!/usr/bin/env python3
"""Draws resources/Logo.png: a wave ribbon between two chevrons, white on transparent.
The editor shows it as a single-colour silhouette, so only the alpha channel matters.
Standard library only; run once and commit the result."""
import math, struct, sys, zlib

W, H = 300, 60


def coverage(x, y):
    """Alpha 0..1 at pixel centre (x, y), 4x4 supersampled."""
    hits = 0
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
            hits += inside(px, py)
    return hits / 16


def inside(px, py):
    cy = H / 2
    # Two chevrons pointing inwards at both ends.
    for cx, d in ((20, 1), (W - 20, -1)):
        u = (px - cx) * d
        if 0 <= u <= 14 and abs(abs(py - cy) - (14 - u) * 1.2) < 3.2 and abs(py - cy) < 18:
            return 1
    # A wave ribbon whose amplitude swells towards the middle.
    if 44 <= px <= W - 44:
        t = (px - 44) / (W - 88)
        amp = 16 * math.sin(math.pi * t)
        y = cy - amp * math.sin(2 * math.pi * 3 * t)
        return 1 if abs(py - y) < 3.5 else 0
    return 0


rows = b""
for y in range(H):
    row = bytearray([0])
    for x in range(W):
        a = round(255 * coverage(x, y))
        row += bytes([255, 255, 255, a])
    rows += bytes(row)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
out = sys.argv[1] if len(sys.argv) > 1 else "resources/Logo.png"
open(out, "wb").write(png)
