#!/usr/bin/env python3
"""Draws the interface's small icons (coin, key) as anti-aliased RGBA PNGs under assets/textures/icons,
and with --web FOLDER the web page's icons (the home-screen icon at 192 and 512 px, a maskable one whose
picture keeps inside the circle a phone may cut it to, the touch icon and the favicon).

Run from the repository root after changing a shape; the interface's PNGs are committed, the web page's are
drawn by the page's build (web/finish_page.py)."""
import argparse
import math
import struct
import zlib
from pathlib import Path

SIZE = 64
OUT = Path("assets/textures/icons")


def write_png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    rows = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                     chunk(b"IEND", b""))


def render(shade, size=SIZE, samples=4):
    """shade(x, y) -> (r, g, b, a) or None, x and y from 0 to 1; samples x samples per pixel for smooth
    edges."""
    pixels = []
    weight = samples * samples
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    c = shade((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if c:
                        a = c[3] / 255.0
                        for i in range(3):
                            acc[i] += c[i] * a
                        acc[3] += a
            if acc[3] > 0:
                row.append(tuple(int(acc[i] / acc[3]) for i in range(3)) + (int(255 * acc[3] / weight),))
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


# The home-screen icon: the game's yellow-green ball rolling over the pale track towards the viewer, with
# cubes waiting on it, on the page's dark blue. Coordinates are of the picture's square (0..1).
BACKGROUND_TOP = (36, 58, 78)
BACKGROUND_BOTTOM = (27, 42, 56)  # the page's own colour (theme and background of the manifest)
BALL = (196, 232, 58)
BALL_SHADE = (120, 160, 20)
TRACK = (214, 218, 222)
CUBE_COLOURS = [(255, 150, 60), (90, 190, 255), (255, 90, 120)]


def picture(x, y):
    """The icon's picture, drawn inside the middle 80 % (a maskable icon's safe circle holds it)."""
    # The ball in front, lit from the upper left.
    d = math.hypot(x - 0.5, y - 0.64)
    if d < 0.19:
        light = max(0.0, 1.0 - math.hypot(x - 0.44, y - 0.57) / 0.22)
        shade = min(1.0, max(0.0, (d - 0.07) / 0.12))
        base = tuple(int(BALL[i] * (1 - 0.4 * shade) + BALL_SHADE[i] * 0.4 * shade) for i in range(3))
        return tuple(min(255, int(v + 60 * light * light)) for v in base) + (255,)
    # Cubes waiting further up the track, smaller with the distance.
    for colour, (cx, cy, s) in zip(CUBE_COLOURS, [(0.42, 0.36, 0.035), (0.58, 0.4, 0.04), (0.5, 0.28, 0.028)]):
        if abs(x - cx) < s and abs(y - cy) < s:
            return colour + (255,)
    # The track: a band narrowing towards the horizon.
    if 0.2 < y < 0.86:
        half = 0.04 + (y - 0.2) * 0.4
        if abs(x - 0.5) < half:
            return (170, 176, 184, 255) if abs(x - 0.5) > half - 0.02 else TRACK + (255,)
    return None


def background(y):
    t = min(1.0, max(0.0, y))
    return tuple(int(BACKGROUND_TOP[i] * (1 - t) + BACKGROUND_BOTTOM[i] * t) for i in range(3)) + (255,)


def app_icon(x, y):
    """The icon as most home screens show it: a rounded square, transparent outside its corners."""
    r = 0.18
    qx, qy = max(abs(x - 0.5) - (0.5 - r), 0.0), max(abs(y - 0.5) - (0.5 - r), 0.0)
    if math.hypot(qx, qy) > r:
        return None
    # The picture is drawn a little larger than in the maskable icon: nothing is cut off here.
    return picture(0.5 + (x - 0.5) * 0.9, 0.5 + (y - 0.5) * 0.9) or background(y)


def maskable_icon(x, y):
    """The icon a phone cuts to its own shape: background to every edge, the picture in the safe circle."""
    return picture(0.5 + (x - 0.5) * 1.1, 0.5 + (y - 0.5) * 1.1) or background(y)


# The web page's icons: file name, shape, size in pixels, samples per pixel side.
WEB_ICONS = [
    ("icon-192.png", app_icon, 192, 3),
    ("icon-512.png", app_icon, 512, 2),
    ("icon-maskable-512.png", maskable_icon, 512, 2),
    ("apple-touch-icon.png", maskable_icon, 180, 3),
    ("favicon.png", app_icon, 48, 4),
]


def write_web_icons(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    for name, shape, size, samples in WEB_ICONS:
        write_png(folder / name, render(shape, size, samples))


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description="Draws the game's icons.")
    parser.add_argument("--web", metavar="FOLDER", help="draw the web page's icons into FOLDER instead")
    options = parser.parse_args()
    if options.web:
        write_web_icons(options.web)
    else:
        OUT.mkdir(parents=True, exist_ok=True)
        write_png(OUT / "coin.png", render(coin))
        write_png(OUT / "key.png", render(key))
