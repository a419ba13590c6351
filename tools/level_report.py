#!/usr/bin/env python3
"""The level report: the built-in player plays every level of the catalogue at several skills over many
seeds, in parallel processes, and the results come out as a table per level and a chart (PNG).

Each run is a fresh data directory whose saved progress stands at the level to play, so every level is met
as a player meets it the first time (no retry with a lowered target). See --help for the options.
"""

import argparse
import collections
import concurrent.futures
import json
import os
import re
import sqlite3
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_canvas import Canvas  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TIERS = [("Tier0", 0), ("Tier1", 1), ("Tier2", 5), ("Tier3", 10), ("Tier4", 20), ("Tier5", 30), ("Jackpot", 50)]
TIER_OF_COINS = {coins: name for name, coins in TIERS}
TIER_COLOURS = ["#d9d9d9", "#bde0fe", "#a2d2ff", "#80ed99", "#ffd166", "#f77f00", "#d62828"]
SKILL_COLOURS = ["#1b4965", "#e76f51", "#8d99ae", "#2a9d8f", "#9b5de5", "#f15bb5"]


def read_catalogue(assets):
    """The level list and the introduction's length, as the main scene's level catalogue has them."""
    with open(os.path.join(assets, "scenes", "main_scene_182_easy.json"), encoding="utf-8") as f:
        text = re.sub(r"^\s*//.*$", "", f.read(), flags=re.M)
    scene = json.loads(text)
    stack = list(scene.get("objects", []))
    while stack:
        obj = stack.pop()
        for component in obj.get("components", []):
            if component.get("type") == "LevelsManager":
                return component.get("Levels", []), int(component.get("IndexForStartLoop", 0)), component.get(
                    "BonusVisual", "b"
                )
        stack.extend(obj.get("children", []))
    raise SystemExit("the main scene has no level catalogue")


def play(job):
    binary, level_number, skill, seed = job
    with tempfile.TemporaryDirectory(prefix="level-report-") as data:
        store = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
        store.execute(
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL "
            "CHECK (type IN ('int','float','string')), value)"
        )
        # Standing at the level, consent already given: nothing but the level is played.
        for key, value in (("clevel", level_number), ("gdpr_status", 4), ("gdpr_target", 4)):
            store.execute("INSERT INTO prefs (key, type, value) VALUES (?, 'int', ?)", (key, value))
        store.commit()
        store.close()
        # A run that has not ended after ten simulated minutes is stuck (a ball that never reaches an end).
        args = [binary, "--headless", "--autoplay", "1", "--seed", str(seed), "--autoplay-skill", str(skill),
                "--frames", str(60 * 600)]
        done = subprocess.run(
            args + ["--data-dir", data], capture_output=True, text=True, timeout=600, check=False
        )
    for line in done.stdout.splitlines():
        if line.startswith("{") and '"level"' in line:
            return level_number, skill, seed, json.loads(line)
    return level_number, skill, seed, {"error": "no result (stuck, or the game failed: exit %d)" % done.returncode}


def percent(part, whole):
    return 100.0 * part / whole if whole else 0.0


def summarise(levels, intro, bonus_token, skills, results):
    rows = []
    for index, name in enumerate(levels):
        row = {"number": index + 1, "name": name, "kind": "intro" if index < intro else "loop"}
        if name.split("_")[1:2] == [bonus_token]:
            row["kind"] = "bonus"
        for skill in skills:
            runs = [r for r in results[(index + 1, skill)] if "error" not in r]
            won = [r for r in runs if r["result"] == "won"]
            row[skill] = {
                "runs": len(runs),
                "errors": len(results[(index + 1, skill)]) - len(runs),
                "win": percent(len(won), len(runs)),
                "target": runs[0]["target"] if runs else 0,
                "margin": statistics.median([r.get("gate_cubes", r["cubes"]) - r["target"] for r in runs])
                if runs
                else 0,
                "tiers": collections.Counter(
                    TIER_OF_COINS.get(r["reward"], "?") for r in won if not r["bonus"]
                ),
                "chest": statistics.mean([r["reward"] for r in won]) if won and runs[0]["bonus"] else None,
                "coins": statistics.mean([r["coins"] for r in runs]) if runs else 0,
                "seconds": statistics.mean([r["sim_seconds"] for r in runs]) if runs else 0,
            }
        rows.append(row)
    return rows


def print_table(rows, skills, out):
    best = max(skills)
    head = "%-3s %-18s %-5s %6s " % ("#", "level", "kind", "target")
    head += " ".join("%8s" % ("win@%g" % s) for s in skills)
    head += " %7s  %-34s %6s %6s" % ("margin", "payout at skill %g (tier x runs)" % best, "coins", "secs")
    print(head, file=out)
    print("-" * len(head), file=out)
    for row in rows:
        top = row[best]
        line = "%-3d %-18s %-5s %6d " % (row["number"], row["name"], row["kind"], top["target"])
        line += " ".join("%7.0f%%" % row[s]["win"] for s in skills)
        if top["chest"] is not None:
            payout = "chest %.0f coins" % top["chest"]
        else:
            payout = " ".join("%s x%d" % (name, top["tiers"][name]) for name, _ in TIERS if top["tiers"][name])
        line += " %+7.0f  %-34s %6.1f %6.1f" % (top["margin"], payout, top["coins"], top["seconds"])
        errors = sum(row[s]["errors"] for s in skills)
        if errors:
            line += "  (%d runs failed)" % errors
        print(line, file=out)


def draw_chart(rows, skills, path, seeds):
    n = len(rows)
    left, right, top = 90, 30, 60
    step = max(24, min(40, 1400 // max(n, 1)))
    width = left + right + step * n
    win_h, tier_h, gap = 320, 200, 110
    height = top + win_h + gap + tier_h + 110
    c = Canvas(width, height)
    c.text(left, 16, "WIN RATE BY LEVEL AND SKILL (%d SEEDS EACH)" % seeds, scale=3)

    def x_of(i):
        return left + step * i + step / 2

    # Win rate panel: the kinds of level shaded, the balance bands drawn across.
    y0 = top
    for i, row in enumerate(rows):
        shade = {"intro": "#eef6ee", "bonus": "#fff4d6"}.get(row["kind"])
        if shade:
            c.rect(left + step * i, y0, left + step * (i + 1), y0 + win_h, shade)
    for pct in (0, 25, 50, 75, 90, 95, 100):
        y = y0 + win_h * (1 - pct / 100.0)
        colour = "#bbbbbb" if pct in (50, 90, 95) else "#e5e5e5"
        c.line(left, y, width - right, y, colour)
        if pct != 95:  # too close to 90 and 100 to label; its line is the bar the best player must clear
            c.text(left - 12 - Canvas.text_width("%d%%" % pct), y - 7, "%d%%" % pct, scale=2)
    for k, skill in enumerate(skills):
        colour = SKILL_COLOURS[k % len(SKILL_COLOURS)]
        points = [(x_of(i), y0 + win_h * (1 - row[skill]["win"] / 100.0)) for i, row in enumerate(rows)]
        for a, b in zip(points, points[1:]):
            c.line(a[0], a[1], b[0], b[1], colour, thickness=2)
        for x, y in points:
            c.dot(x, y, 4, colour)
    c.rect(left, y0 + win_h, width - right, y0 + win_h + 2, "#444444")
    for i, row in enumerate(rows):
        label = "%d" % row["number"]
        c.text(int(x_of(i) - Canvas.text_width(label) / 2), y0 + win_h + 8, label, scale=2)
        c.text(int(x_of(i) - 5), y0 + win_h + 24, row["kind"][0], colour="#777777", scale=2)
    # Legend.
    lx = left
    ly = y0 + win_h + 46
    for k, skill in enumerate(skills):
        colour = SKILL_COLOURS[k % len(SKILL_COLOURS)]
        c.rect(lx, ly + 3, lx + 24, ly + 9, colour)
        lx += 32 + c.text(lx + 30, ly, "SKILL %g" % skill, scale=2) + 20
    lx += 10
    for label, shade in (("I INTRO", "#eef6ee"), ("L LOOP", "#ffffff"), ("B BONUS", "#fff4d6")):
        c.rect(lx, ly, lx + 16, ly + 14, shade)
        c.line(lx, ly, lx + 16, ly, "#999999")
        c.line(lx, ly + 14, lx + 16, ly + 14, "#999999")
        lx += 24 + c.text(lx + 22, ly, label, scale=2) + 16

    # Payout panel at the best skill: each ordinary level's runs stacked by the tier they reached.
    best = max(skills)
    y1 = y0 + win_h + gap
    c.text(left, y1 - 22, "PAYOUT TIERS REACHED AT SKILL %g (WON RUNS)" % best, scale=2)
    for i, row in enumerate(rows):
        tiers = row[best]["tiers"]
        total = sum(tiers.values())
        if row["kind"] == "bonus" or not total:
            continue
        bottom = y1 + tier_h
        for t, (name, _) in enumerate(TIERS):
            share = tiers[name] / total
            if share:
                h = tier_h * share
                c.rect(left + step * i + 3, bottom - h, left + step * (i + 1) - 3, bottom, TIER_COLOURS[t])
                bottom -= h
    c.rect(left, y1 + tier_h, width - right, y1 + tier_h + 2, "#444444")
    for i, row in enumerate(rows):
        label = "%d" % row["number"]
        c.text(int(x_of(i) - Canvas.text_width(label) / 2), y1 + tier_h + 8, label, scale=2)
    lx, ly = left, y1 + tier_h + 34
    for t, (name, coins) in enumerate(TIERS):
        c.rect(lx, ly, lx + 16, ly + 14, TIER_COLOURS[t])
        lx += 24 + c.text(lx + 22, ly, "%s %d" % (name, coins), scale=2) + 14
    c.save(path)


def main():
    jobs_default = max(1, min(6, (os.cpu_count() or 2) // 2))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "brindlemoss-ball"))
    parser.add_argument("--skills", default="1,0.5,0", help="comma-separated skills (default 1,0.5,0)")
    parser.add_argument("--seeds", type=int, default=20, help="seeds 1..N for every level and skill (default 20)")
    parser.add_argument("--jobs", type=int, default=jobs_default, help="parallel games (default half the cores, at most 6)")
    parser.add_argument("--levels", default="", help="level numbers to play, e.g. 1-4,9 (default all)")
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "level-report"), help="folder for the chart and data")
    args = parser.parse_args()

    assets = os.environ.get("BRINDLEMOSS_ASSETS", os.path.join(ROOT, "assets"))
    levels, intro, bonus_token = read_catalogue(assets)
    skills = [float(s) for s in args.skills.split(",") if s]
    wanted = set()
    for part in filter(None, args.levels.split(",")):
        a, _, b = part.partition("-")
        wanted.update(range(int(a), int(b or a) + 1))
    numbers = [i + 1 for i in range(len(levels)) if not wanted or i + 1 in wanted]
    jobs = [(args.binary, n, s, seed) for n in numbers for s in skills for seed in range(1, args.seeds + 1)]

    results = collections.defaultdict(list)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for number, skill, seed, result in pool.map(play, jobs):
            result["seed"] = seed
            results[(number, skill)].append(result)
    shown = [name if i + 1 in numbers else None for i, name in enumerate(levels)]
    rows = [r for r in summarise(levels, intro, bonus_token, skills, results) if shown[r["number"] - 1]]

    os.makedirs(args.out, exist_ok=True)
    print_table(rows, skills, sys.stdout)
    with open(os.path.join(args.out, "level-report.txt"), "w", encoding="utf-8") as f:
        print_table(rows, skills, f)
    with open(os.path.join(args.out, "level-report.json"), "w", encoding="utf-8") as f:
        json.dump({"%d@%g" % k: v for k, v in results.items() if v}, f, indent=1)
    chart = os.path.join(args.out, "level-report.png")
    draw_chart(rows, skills, chart, args.seeds)
    print("chart: %s" % os.path.relpath(chart, ROOT), file=sys.stderr)


if __name__ == "__main__":
    main()
