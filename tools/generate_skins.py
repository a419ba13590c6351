#!/usr/bin/env python3
"""Writes the skin catalogue (assets/data/skins_catalogue.json), one ball and one preview template per skin
(assets/templates/skins/) and the skins' button icons (assets/textures/icons/skin_*.png). Every skin has its own
pair of colours and one of the patterns below, on the ball, on the preview and on the icon alike, so a player
can tell them apart. Run it from the repository root after changing the tables; the output is committed."""
import json
import math
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import generate_icons  # noqa: E402  (write_png, render)

ROOT = pathlib.Path(__file__).resolve().parent.parent / "assets"

# Ten skins to a page of the customize window: the page of a skin is index / 10 - 1, so each class keeps a page
# of its own, and the window shows that class's panel on it.
CLASSES = [
    (range(10, 20), "Common"),
    (range(20, 27), "PrizeMachine"),
    (range(30, 37), "SurpriseChest"),
    (range(40, 46), "Accumulation"),
]

# index -> (base colour, accent colour, pattern)
LOOKS = {
    10: ("#e3f243", "#ffffff", "plain"),
    11: ("#118ab2", "#ffd166", "band"),
    12: ("#06d6a0", "#073b4c", "dots"),
    13: ("#ffd166", "#ef476f", "stripe"),
    14: ("#8338ec", "#ffbe0b", "cap"),
    15: ("#fb5607", "#ffffff", "face"),
    16: ("#3a86ff", "#ff006e", "bands"),
    17: ("#2b2d42", "#edf2f4", "studs"),
    18: ("#ff99c8", "#a9def9", "ring"),
    19: ("#80ed99", "#38a3a5", "cap"),
    20: ("#ffb703", "#023047", "face"),
    21: ("#219ebc", "#ffffff", "dots"),
    22: ("#e63946", "#f1faee", "bands"),
    23: ("#9b5de5", "#00f5d4", "ring"),
    24: ("#f15bb5", "#fee440", "stripe"),
    25: ("#00bbf9", "#fee440", "studs"),
    26: ("#5fa052", "#dad7cd", "band"),
    30: ("#bc6c25", "#fefae0", "cap"),
    31: ("#14213d", "#fca311", "ring"),
    32: ("#d00000", "#ffba08", "studs"),
    33: ("#8a55d6", "#ffca3a", "face"),
    34: ("#1982c4", "#8ac926", "bands"),
    35: ("#ff595e", "#1982c4", "dots"),
    36: ("#e9c46a", "#264653", "stripe"),
    40: ("#ffffff", "#e63946", "band"),
    41: ("#000000", "#ffd700", "ring"),
    42: ("#caf0f8", "#0077b6", "face"),
    43: ("#70e000", "#004b23", "studs"),
    44: ("#ffafcc", "#bde0fe", "dots"),
    45: ("#c0c0c0", "#7209b7", "cap"),
}

DARK = "#073b4c"


def part(name, mesh, colour, position=(0, 0, 0), scale=(1, 1, 1), rotation=(0, 0, 0)):
    return {"name": name, "position": list(position), "rotation": list(rotation), "scale": list(scale),
            "components": [{"type": "MeshRenderer", "mesh": mesh, "color": colour}]}


def decorations(base, accent, pattern):
    """Children of a unit ball (radius 0.5) that draw its pattern; none of them collides."""
    if pattern == "band":
        return [part("Band", "cylinder", accent, scale=(1.04, 0.24, 1.04))]
    if pattern == "bands":
        return [part("BandTop", "cylinder", accent, (0, 0.24, 0), (0.91, 0.12, 0.91)),
                part("BandBottom", "cylinder", accent, (0, -0.24, 0), (0.91, 0.12, 0.91))]
    if pattern == "stripe":
        return [part("Stripe", "cylinder", accent, scale=(1.04, 0.22, 1.04), rotation=(0, 0, 90))]
    if pattern == "dots":
        dirs = [(1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)]
        return [part("Dot%d" % i, "sphere", accent, tuple(0.4 * c for c in d), (0.32, 0.32, 0.32))
                for i, d in enumerate(dirs)]
    if pattern == "cap":
        return [part("Cap", "sphere", accent, (0, 0.1, 0), (1.03, 0.84, 1.03))]
    if pattern == "face":
        # The face looks back at the camera, which follows the ball from behind.
        eyes = []
        for side, x in (("Left", 0.17), ("Right", -0.17)):
            eyes.append(part("Eye" + side, "sphere", "#ffffff", (x, 0.12, -0.4), (0.26, 0.26, 0.18)))
            eyes.append(part("Pupil" + side, "sphere", DARK, (x, 0.12, -0.48), (0.12, 0.12, 0.08)))
        return eyes + [part("Mouth", "cylinder", accent, (0, -0.15, -0.44), (0.26, 0.06, 0.1), (90, 0, 0))]
    if pattern == "ring":
        return [part("Ring", "cylinder", accent, scale=(1.55, 0.05, 1.55), rotation=(0, 0, 20))]
    if pattern == "studs":
        studs = []
        for i, (x, y, z) in enumerate([(a, b, c) for a in (-1, 1) for b in (-1, 1) for c in (-1, 1)]):
            n = 0.5 / math.sqrt(3)
            studs.append(part("Stud%d" % i, "cube", accent, (x * n, y * n, z * n), (0.2, 0.2, 0.2), (45, 45, 0)))
        return studs
    return []


# ---- icons: the same look seen from the front ----
def rgb(hex_colour):
    h = hex_colour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def shade(colour, f):
    return tuple(max(0, min(255, int(c * f))) for c in colour) + (255,)


def icon_shader(base, accent, pattern):
    b, a, dark = rgb(base), rgb(accent), rgb(DARK)

    def inside(x, y, cx, cy, r):
        return math.hypot(x - cx, y - cy) < r

    def shader(x, y):
        dx, dy = x - 0.5, y - 0.5
        d = math.hypot(dx, dy)
        ring = pattern == "ring" and abs(math.hypot(dx * 1.0, (dy + dx * 0.36) * 4.2) - 0.46) < 0.035
        if ring and (d > 0.4 or dy + dx * 0.36 > 0):
            return shade(a, 1.0)
        if d > 0.4:
            return None
        light = 1.08 - 0.55 * math.hypot(dx + 0.14, dy + 0.14)
        colour = b
        if pattern == "band" and abs(dy) < 0.1:
            colour = a
        elif pattern == "bands" and 0.06 < abs(dy) < 0.15:
            colour = a
        elif pattern == "stripe" and abs(dx) < 0.09:
            colour = a
        elif pattern == "dots" and any(inside(x, y, cx, cy, 0.075) for cx, cy in
                                       ((0.5, 0.5), (0.3, 0.35), (0.7, 0.35), (0.3, 0.66), (0.7, 0.66))):
            colour = a
        elif pattern == "cap" and dy < -0.02:
            colour = a
        elif pattern == "face":
            for cx in (0.42, 0.58):
                if inside(x, y, cx, 0.44, 0.025):
                    return shade(dark, 1.0)
                if inside(x, y, cx, 0.44, 0.06):
                    return shade((255, 255, 255), 1.0)
            if abs(dy - 0.12) < 0.025 and abs(dx) < 0.1:
                colour = a
        elif pattern == "studs" and any(inside(x, y, 0.5 + 0.28 * math.cos(t), 0.5 + 0.28 * math.sin(t), 0.06)
                                        for t in [k * math.pi / 4 for k in range(8)]):
            colour = a
        elif ring:
            return shade(a, 1.0)
        return shade(colour, light)

    return shader


def locked_shader(x, y):
    dx, dy = x - 0.5, y - 0.5
    if math.hypot(dx, dy) > 0.4:
        return None
    grey = (96, 108, 122)
    light = (176, 186, 197)
    # a padlock: its shackle and its body, in the light grey
    if 0.07 < math.hypot(dx, dy + 0.06) < 0.12 and dy < -0.06:
        return light + (255,)
    if abs(dx) < 0.15 and -0.06 < dy < 0.16:
        if math.hypot(dx, dy - 0.03) < 0.035 or (abs(dx) < 0.014 and 0.03 < dy < 0.1):
            return grey + (255,)
        return light + (255,)
    return grey + (255,)


# The preview model's layer: only the skins window's preview camera draws it, the main camera leaves it out.
PREVIEW_LAYER = 20


def main():
    skins = []
    icons = ROOT / "textures" / "icons"
    templates = ROOT / "templates" / "skins"
    for indices, uniqueness in CLASSES:
        for i in indices:
            base, accent, pattern = LOOKS[i]
            name = "Ball_%d" % i
            skins.append({"Index": i, "Uniqueness": uniqueness, "SkinPrefab": "skins/" + name,
                          "SkinPreviewPrefab": "skins/Preview_%d" % i,
                          "IconLocked": "icons/skin_locked", "IconUnlocked": "icons/skin_%d" % i})
            ball = {"template": "skins/BallBase", "name": "Ball",
                    "components": [{"type": "MeshRenderer", "color": base}],
                    "children": [{"name": "Look", "children": decorations(base, accent, pattern)}]}
            preview = {"name": "Preview_%d" % i, "layer": PREVIEW_LAYER, "rotation": [0, 30, 0],
                       "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": base},
                                      {"type": "Animator", "controller": "preview_spin"}],
                       "children": [dict(child, layer=PREVIEW_LAYER) for child in decorations(base, accent, pattern)]}
            (templates / (name + ".json")).write_text(json.dumps(ball, indent=1) + "\n")
            (templates / ("Preview_%d.json" % i)).write_text(json.dumps(preview, indent=1) + "\n")
            generate_icons.write_png(icons / ("skin_%d.png" % i), generate_icons.render(icon_shader(base, accent,
                                                                                                      pattern)))
    generate_icons.write_png(icons / "skin_locked.png", generate_icons.render(locked_shader))
    catalogue = {"Skins": skins}
    (ROOT / "data" / "skins_catalogue.json").write_text(
        "// Generated by tools/generate_skins.py: the ball skins in catalogue order.\n" +
        json.dumps(catalogue, indent=1) + "\n")


if __name__ == "__main__":
    main()
