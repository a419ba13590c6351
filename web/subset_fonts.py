"""Cuts the page's fonts down to the characters the game can show, so that the download stays small:
the Latin font (and its bold) keeps whole alphabets (Latin, Greek, Cyrillic) and every character of the
game's texts; the CJK fallback, five megabytes whole, keeps only the characters the texts use.

    subset_fonts.py OUTPUT_DIR SOURCE_ROOT  (fonts are read from their Debian paths)

The texts are every file under assets/ and the string literals of the code (engine, sdk, game, app),
read as UTF-8. A character that appears nowhere there cannot be drawn by the page.
"""

import os
import sys

from fontTools import subset

FONTS = {
    "DejaVuSans.ttf": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "DejaVuSans-Bold.ttf": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "wqy-microhei.ttc": "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
}
# Whole blocks the Latin fonts keep besides the texts' own characters: ASCII, Latin-1, punctuation and
# currency signs, for text the game makes up (numbers, prices, typed input). Every further alphabet the
# texts use (Cyrillic for Russian...) comes with the texts; a phone downloads each glyph kept.
ALPHABETS = [(0x20, 0x7E), (0xA0, 0xFF), (0x2000, 0x206F), (0x20A0, 0x20CF), (0x2212, 0x2212)]
TEXT_FOLDERS = ["assets", "engine", "sdk", "game", "app"]
TEXT_ENDINGS = (".json", ".txt", ".cpp", ".h", ".csv")


def used_characters(root):
    found = set()
    for folder in TEXT_FOLDERS:
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for name in files:
                if name.endswith(TEXT_ENDINGS):
                    with open(os.path.join(directory, name), encoding="utf-8", errors="ignore") as f:
                        found.update(ord(c) for c in f.read())
    return {c for c in found if c >= 0x20}


def cut(source, target, characters):
    options = subset.Options()
    options.font_number = 0  # the first face of a collection (.ttc)
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False  # the renderer draws at sizes that need no hints; they are a large share
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(characters))
    subsetter.subset(font)
    subset.save_font(font, target, options)


def main():
    output, root = sys.argv[1], sys.argv[2]
    os.makedirs(output, exist_ok=True)
    texts = used_characters(root)
    alphabets = {c for first, last in ALPHABETS for c in range(first, last + 1)}
    for name, source in FONTS.items():
        if not os.path.exists(source):
            continue
        characters = texts | alphabets if name.startswith("DejaVu") else {c for c in texts if c >= 0x2E80}
        # The fallback keeps ASCII too, so that a CJK line with digits stays in one face.
        if not name.startswith("DejaVu"):
            characters |= set(range(0x20, 0x7F))
        cut(source, os.path.join(output, name), characters)
        print(f"{name}: {os.path.getsize(source)} -> {os.path.getsize(os.path.join(output, name))} bytes")


if __name__ == "__main__":
    main()
