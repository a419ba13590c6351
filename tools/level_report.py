#!/usr/bin/env python3
"""The level report: the built-in player plays every level of the catalogue at several skills over many seeds,
on Dask (a local cluster on this machine's cores, or --scheduler tcp://HOST:PORT), and the results come out as
a table per level and a chart (PNG) with the chapters marked.

Each run is a fresh data directory whose saved progress stands at the level to play, so every level is met
as a player meets it the first time (no retry with a lowered target). With --journey, each seed and skill
instead plays from one fresh save through the levels in the order a player meets them, a lost level retried
as a player must; the win rate is then per try, and "reach" the share of seeds that got to the level.
--cohort NAME plays in that A/B cohort. See --help for the options.
"""

import argparse
import collections
import json
import os
import sqlite3
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import studio_runner  # noqa: E402
from png_canvas import Canvas  # noqa: E402
from studio_runner import ROOT, ToolError, read_catalogue  # noqa: E402,F401

# The clock of a journey's launches: the daily reward is claimed once, on the first.
JOURNEY_NOW = "2027-03-01T10:00:00"
# A journey gives up after this many tries a level on average (a player stuck on one level).
JOURNEY_TRIES_PER_LEVEL = 3
TIERS = [("Tier0", 0), ("Tier1", 1), ("Tier2", 5), ("Tier3", 10), ("Tier4", 20), ("Tier5", 30), ("Jackpot", 50)]
TIER_OF_COINS = {coins: name for name, coins in TIERS}
TIER_COLOURS = ["#d9d9d9", "#bde0fe", "#a2d2ff", "#80ed99", "#ffd166", "#f77f00", "#d62828"]
SKILL_COLOURS = ["#1b4965", "#e76f51", "#8d99ae", "#2a9d8f", "#9b5de5", "#f15bb5"]


def write_cohort(data, cohort):
    if cohort:
        with open(os.path.join(data, "remote_config.json"), "w", encoding="utf-8") as f:
            json.dump({"cohort": cohort}, f)


def play(job):
    """One level alone, from a save standing at it."""
    with tempfile.TemporaryDirectory(prefix="level-report-") as data:
        store = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
        store.execute(
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL "
            "CHECK (type IN ('int','float','string')), value)"
        )
        # Standing at the level, consent already given: nothing but the level is played.
        for key, value in (("clevel", job["level"]), ("gdpr_status", 4), ("gdpr_target", 4)):
            store.execute("INSERT INTO prefs (key, type, value) VALUES (?, 'int', ?)", (key, value))
        store.commit()
        store.close()
        write_cohort(data, job["cohort"])
        # A run that has not ended after ten simulated minutes is stuck (a ball that never reaches an end).
        arguments = ["--autoplay", "1", "--seed", str(job["seed"]), "--autoplay-skill", str(job["skill"]),
                     "--frames", str(60 * 600)]
        lines, _, code, _ = studio_runner.run_game(job["binary"], data, arguments, job["assets"], timeout=600)
    if lines:
        return {"runs": [lines[0]]}
    return {"runs": [], "error": "no result (stuck, or the game failed: exit %d)" % code}


def journey(job):
    """From one fresh save through the levels up to job["last"], in the order a player meets them: the game is
    launched again (the next seed of the journey) until that level is won or the tries run out."""
    runs = []
    error = None
    with tempfile.TemporaryDirectory(prefix="level-journey-") as data:
        write_cohort(data, job["cohort"])
        tries = JOURNEY_TRIES_PER_LEVEL * job["last"]
        next_level = 1
        launch = 0
        while next_level <= job["last"] and len(runs) < tries:
            count = min(job["last"] - next_level + 1, tries - len(runs))
            arguments = ["--autoplay", str(count), "--seed", str(job["seed"] * 1000 + launch), "--autoplay-skill",
                         str(job["skill"]), "--now", JOURNEY_NOW, "--frames", str(60 * (120 + 600 * count))]
            lines, _, code, last_error = studio_runner.run_game(job["binary"], data, arguments, job["assets"])
            launch += 1
            for line in lines:
                runs.append(line)
                if line.get("result") == "won":
                    next_level = max(next_level, int(line.get("level", 0)) + 1)
            if code != 0 or len(lines) < count:
                error = "launch %d stopped after %d of %d levels (exit %d)%s" % (
                    launch, len(lines), count, code, ": " + last_error if last_error else "")
                break
    return {"runs": runs, "error": error, "stopped_at": next_level}


def percent(part, whole):
    return 100.0 * part / whole if whole else 0.0


def summarise(levels, intro, bonus_token, skills, results, reached=None, seeds=0):
    """Per level and skill; with reached (journeys), the share of the seeds that got to each level."""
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
            if reached is not None:
                row[skill]["reach"] = percent(reached[(index + 1, skill)], seeds)
        rows.append(row)
    return rows


def print_table(rows, skills, out, journey=False):
    best = max(skills)
    head = "%-3s %-18s %-5s %6s " % ("#", "level", "kind", "target")
    head += " ".join("%8s" % ("win@%g" % s) for s in skills)
    head += " %7s  %-34s %6s %6s" % ("margin", "payout at skill %g (tier x runs)" % best, "coins", "secs")
    if journey:
        head += " " + " ".join("%9s" % ("reach@%g" % s) for s in skills)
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
        if journey:
            line += " " + " ".join("%8.0f%%" % row[s]["reach"] for s in skills)
        errors = sum(row[s]["errors"] for s in skills)
        if errors:
            line += "  (%d runs failed)" % errors
        print(line, file=out)


CHAPTER_BANDS = ["#dde7f0", "#f0e6dd"]


def draw_chart(rows, skills, path, seeds, chapters=(), journey=False):
    n = len(rows)
    left, right, top = 90, 30, 92
    step = max(24, min(40, 1400 // max(n, 1)))
    width = max(left + right + step * n, 760)
    win_h, tier_h, gap = 320, 200, 110
    height = top + win_h + gap + tier_h + 110
    c = Canvas(width, height)
    if journey:
        title = "WIN RATE PER TRY, FROM ONE FRESH SAVE (%d SEEDS EACH)" % seeds
    else:
        title = "WIN RATE BY LEVEL AND SKILL (%d SEEDS EACH)" % seeds
    c.text(left, 16, title, scale=3)

    def x_of(i):
        return left + step * i + step / 2

    # The chapters: a band over the levels of each (those shown), its name in it, a line where it starts.
    column = {row["number"]: i for i, row in enumerate(rows)}
    for k, chapter in enumerate(chapters):
        shown = [column[v] for v in range(chapter["first"], chapter["last"] + 1) if v in column]
        if not shown:
            continue
        x0, x1 = left + step * min(shown), left + step * (max(shown) + 1)
        c.rect(x0, 54, x1 - 1, 78, CHAPTER_BANDS[k % len(CHAPTER_BANDS)])
        name = chapter["name"].upper()
        while name and Canvas.text_width(name, 1) > x1 - x0 - 8:
            name = name[:-1]
        c.text(x0 + 4, 63, name, scale=1)
        c.line(x0, 54, x0, top + win_h, "#9aa5b1")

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
        # A level nobody of that skill got to (a journey that stopped before it) has no point.
        points = [(i, x_of(i), y0 + win_h * (1 - row[skill]["win"] / 100.0)) for i, row in enumerate(rows)
                  if row[skill]["runs"]]
        for a, b in zip(points, points[1:]):
            if b[0] == a[0] + 1:
                c.line(a[1], a[2], b[1], b[2], colour, thickness=2)
        for _, x, y in points:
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
    parser.add_argument("--jobs", type=int, default=jobs_default,
                        help="workers of the local cluster (default half the cores, at most 6)")
    parser.add_argument("--levels", default="", help="level numbers to play, e.g. 1-4,9 (default all)")
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "level-report"), help="folder for the chart and data")
    parser.add_argument("--cohort", default="", metavar="NAME", help="the A/B cohort to play in (default: none given, "
                        "which the game takes as control)")
    parser.add_argument("--journey", action="store_true",
                        help="every seed and skill plays from one fresh save through the levels in the order a player "
                        "meets them, retrying a lost level")
    parser.add_argument("--scheduler", metavar="tcp://HOST:PORT",
                        help="a running Dask cluster's scheduler; without it, a local cluster on this machine")
    args = parser.parse_args()
    try:
        report(args)
    except ToolError as error:
        print("level report: %s" % error, file=sys.stderr)
        sys.exit(2)


def report(args):
    assets = studio_runner.assets_dir()
    levels, intro, bonus_token = read_catalogue(assets)
    chapters, _ = studio_runner.read_chapters(assets)
    if any(ch.isspace() for ch in args.cohort):
        raise ToolError("--cohort needs a name without spaces, got '%s'" % args.cohort)
    binary = os.path.abspath(args.binary)
    if not args.scheduler and not os.access(binary, os.X_OK):
        raise ToolError("no program at %s: build it first (scripts/level-report does)" % binary)
    skills = [float(s) for s in args.skills.split(",") if s]
    wanted = set()
    for part in filter(None, args.levels.split(",")):
        a, _, b = part.partition("-")
        wanted.update(range(int(a), int(b or a) + 1))
    numbers = [i + 1 for i in range(len(levels)) if not wanted or i + 1 in wanted]
    if not numbers or not skills or args.seeds < 1:
        raise ToolError("nothing to play: --levels, --skills and --seeds leave no run")
    base = {"binary": binary, "cohort": args.cohort, "assets": os.environ.get("BRINDLEMOSS_ASSETS")}
    if args.journey:
        jobs = [dict(base, skill=s, seed=seed, last=max(numbers)) for s in skills for seed in range(1, args.seeds + 1)]
    else:
        jobs = [dict(base, level=n, skill=s, seed=seed) for n in numbers for s in skills
                for seed in range(1, args.seeds + 1)]

    results = collections.defaultdict(list)
    reached = collections.Counter() if args.journey else None
    with studio_runner.Runner(args.scheduler, args.jobs) as runner:
        done = list(runner.run(journey if args.journey else play, jobs, "games"))
    # In the order of the jobs, whichever order they finished in: the same table on any cluster.
    for position, outcome in sorted(done, key=lambda item: item[0]):
        job = jobs[position]
        met = set()
        for run in outcome.get("runs", []):
            number = int(run.get("level", 0))
            if number in range(1, len(levels) + 1):
                run["seed"] = job["seed"]
                results[(number, job["skill"])].append(run)
                met.add(number)
        if reached is not None:
            reached.update((number, job["skill"]) for number in met)
        if outcome.get("error"):
            at = job["level"] if not args.journey else outcome.get("stopped_at", max(numbers))
            results[(min(at, len(levels)), job["skill"])].append({"error": outcome["error"], "seed": job["seed"]})
    shown = [name if i + 1 in numbers else None for i, name in enumerate(levels)]
    rows = [r for r in summarise(levels, intro, bonus_token, skills, results, reached, args.seeds)
            if shown[r["number"] - 1]]

    os.makedirs(args.out, exist_ok=True)
    print_table(rows, skills, sys.stdout, args.journey)
    with open(os.path.join(args.out, "level-report.txt"), "w", encoding="utf-8") as f:
        print_table(rows, skills, f, args.journey)
    with open(os.path.join(args.out, "level-report.json"), "w", encoding="utf-8") as f:
        json.dump({"%d@%g" % k: v for k, v in results.items() if v}, f, indent=1)
    chart = os.path.join(args.out, "level-report.png")
    draw_chart(rows, skills, chart, args.seeds, chapters, args.journey)
    inside = os.path.abspath(chart).startswith(ROOT + os.sep)
    print("chart: %s" % (os.path.relpath(chart, ROOT) if inside else chart), file=sys.stderr)


if __name__ == "__main__":
    main()
