#!/usr/bin/env python3
"""Draws the interface's small icons (coin, key) as anti-aliased RGBA PNGs under assets/textures/icons.

Run from the repository root after changing a shape; the PNGs are committed."""
import math
import struct
import zlib
from pathlib import Path

SIZE = 64
OUT = Path("assets/textures/icons")


def write_png(path, pixels):
    rows = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                     chunk(b"IEND", b""))


def render(shade):
    """shade(x, y) -> (r, g, b, a) or None; 4x4 supersampling for smooth edges."""
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    c = shade((px + (sx + 0.5) / 4) / SIZE, (py + (sy + 0.5) / 4) / SIZE)
                    if c:
                        a = c[3] / 255.0
                        for i in range(3):
                            acc[i] += c[i] * a
                        acc[3] += a
            if acc[3] > 0:
                row.append(tuple(int(acc[i] / acc[3]) for i in range(3)) + (int(255 * acc[3] / 16),))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def coin(x, y):
    d = math.hypot(x - 0.5, y - 0.5)
    if d > 0.46:
        return None
    if d > 0.38:
        return (214, 140, 0, 255)
    if abs(x - 0.5) < 0.07 and abs(y - 0.5) < 0.2:
        return (255, 236, 140, 255)
    return (255, 195, 0, 255) if (x + y) > 0.75 else (255, 214, 60, 255)


def key(x, y):
    gold = (255, 200, 40, 255)
    ring = math.hypot(x - 0.3, y - 0.5)
    if 0.1 < ring < 0.22:
        return gold
    if 0.46 < x < 0.92 and abs(y - 0.5) < 0.06:
        return gold
    if (0.7 < x < 0.78 or 0.84 < x < 0.92) and 0.5 < y < 0.7:
        return gold
    return None


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    write_png(OUT / "coin.png", render(coin))
    write_png(OUT / "key.png", render(key))
