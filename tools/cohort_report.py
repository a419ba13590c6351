#!/usr/bin/env python3
"""The cohort report: a simulated population of players per A/B cohort, each a seeded headless run of the real
program, and what each cohort does to their sessions beside control.

A player is drawn from the mix (tools/population_mix.json, or --mix FILE): its skill, the share of rewarded
offers it takes, the levels it plays in a session and the days it plays, one session a day at an hour drawn
each day, with --now stepping the calendar so that the daily rewards and the prize machine's keys count. Its
days are played on one data directory of its own, the cohort given by remote_config.json, and what it did is
read back from the records the program keeps in analytics/ and from its level lines. The same players, with
the same seeds, play in every cohort, so a difference is the cohort's and not the draw's.

The table goes to DIR/cohort-report.txt (and stdout), one chart a measure to DIR/*.png. The same seed gives the
same table, byte for byte, on one machine or on a Dask cluster (--scheduler tcp://HOST:PORT).
"""

import argparse
import datetime
import json
import math
import os
import random
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import studio_runner  # noqa: E402
from png_canvas import Canvas  # noqa: E402
from studio_runner import ROOT, ToolError  # noqa: E402

DEFAULT_MIX = os.path.join(ROOT, "tools", "population_mix.json")
DEFAULT_COHORTS = ["control", "v183ads30", "v183ads45"]
# The cohorts whose interstitial pacing the game knows; any other name is stored and reported, and plays as
# control does.
PACING_COHORTS = {"control", "v183ads30", "v183ads45"}
RECORDS = ("ads.jsonl", "game_analytics.jsonl", "revenue.jsonl")
# An interstitial shown this soon after a lost level is one a player meets right after losing.
AFTER_LOSS_SECONDS = 10.0
HOLDING_LEVELS = (10, 20)
COHORT_COLOURS = ["#8d99ae", "#e76f51", "#2a9d8f", "#1b4965", "#9b5de5", "#f4a261"]


# ---- The population ----


def _range(player, key, where, whole=False, low=None, high=None):
    value = player.get(key)
    kind = "whole numbers" if whole else "numbers"
    ok = isinstance(value, list) and len(value) == 2
    ok = ok and all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in value)
    ok = ok and (not whole or all(isinstance(v, int) for v in value))
    if not ok or value[0] > value[1] or (low is not None and value[0] < low) or (high is not None and value[1] > high):
        bounds = ""
        if low is not None:
            bounds = " from %g" % low + (" to %g" % high if high is not None else " up")
        raise ToolError("%s: \"%s\" needs [lowest, highest], two %s%s, got %s" % (where, key, kind, bounds,
                                                                                 json.dumps(value)))
    return value


def read_mix(path):
    """The population mix: {"first_day": "YYYY-MM-DD", "players": [{"name", "weight", "skill": [a, b],
    "offers_taken": [a, b], "levels_per_session": [a, b], "days": [a, b], "start_hour": [a, b]}, ...]}."""
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError) as error:
        raise ToolError("%s: cannot read the population mix: %s" % (path, error)) from None
    name = os.path.basename(path)
    if not isinstance(data, dict) or not isinstance(data.get("players"), list) or not data["players"]:
        raise ToolError('%s: needs {"first_day": "YYYY-MM-DD", "players": [...]}' % path)
    try:
        first_day = datetime.date.fromisoformat(str(data.get("first_day", "")))
    except ValueError:
        raise ToolError('%s: "first_day" needs a date (YYYY-MM-DD), got %s' % (path, json.dumps(data.get("first_day"))))
    types = []
    for index, player in enumerate(data["players"]):
        where = "%s: player type %d" % (path, index + 1)
        if not isinstance(player, dict) or not isinstance(player.get("name"), str) or not player["name"]:
            raise ToolError("%s needs a name" % where)
        where += " (%s)" % player["name"]
        weight = player.get("weight")
        if not isinstance(weight, (int, float)) or isinstance(weight, bool) or weight <= 0:
            raise ToolError('%s: "weight" needs a number above 0, got %s' % (where, json.dumps(weight)))
        types.append({
            "name": player["name"],
            "weight": weight,
            "skill": _range(player, "skill", where, low=0, high=1),
            "offers_taken": _range(player, "offers_taken", where, low=0, high=1),
            "levels_per_session": _range(player, "levels_per_session", where, whole=True, low=1),
            "days": _range(player, "days", where, whole=True, low=1),
            "start_hour": _range(player, "start_hour", where, low=0, high=24),
        })
    return {"name": name, "first_day": first_day, "types": types}


def draw_player(mix, seed, index):
    """Player `index` of the population of `seed`: the same in every cohort and on every machine."""
    rng = random.Random("%s/player/%d" % (seed, index))
    total = sum(t["weight"] for t in mix["types"])
    pick = rng.random() * total
    kind = mix["types"][-1]
    for t in mix["types"]:
        if pick < t["weight"]:
            kind = t
            break
        pick -= t["weight"]
    skill = round(rng.uniform(*kind["skill"]), 2)
    share = round(rng.uniform(*kind["offers_taken"]), 2)
    session = rng.randint(*kind["levels_per_session"])
    days = []
    for day in range(rng.randint(*kind["days"])):
        low, high = kind["start_hour"]
        minute = rng.randrange(int(low * 60), max(int(low * 60) + 1, min(int(high * 60), 24 * 60)))
        start = datetime.datetime.combine(mix["first_day"] + datetime.timedelta(days=day), datetime.time()) + \
            datetime.timedelta(minutes=minute)
        days.append({"now": start.strftime("%Y-%m-%dT%H:%M:%S"), "seed": rng.randrange(1, 2 ** 31)})
    return {"index": index, "type": kind["name"], "skill": skill, "share": share, "session": session, "days": days}


# ---- One player, on a worker ----


class RecordReader:
    """Reads the lines a record file gained since the last read; the program moves a full file aside to
    FILE.1 and starts a new one, and the lines it moved are not lost."""

    def __init__(self, path):
        self.path = path
        self.offset = 0

    def new_records(self):
        chunks = []
        size = os.path.getsize(self.path) if os.path.exists(self.path) else 0
        if size < self.offset:
            older = self.path + ".1"
            if os.path.exists(older):
                with open(older, "rb") as f:
                    f.seek(self.offset)
                    chunks.append(f.read())
            self.offset = 0
        if size > self.offset:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
            # A line still being written waits for the next read.
            end = data.rfind(b"\n") + 1
            chunks.append(data[:end])
            self.offset += end
        records = []
        for line in b"".join(chunks).decode("utf-8", "replace").splitlines():
            try:
                record = json.loads(line)
            except ValueError:
                continue
            if isinstance(record, dict):
                records.append(record)
        return records


def empty_tally():
    return {"seconds": 0.0, "levels": 0, "lost": 0, "interstitials": 0, "lost_then_interstitial": 0,
            "rewarded": 0, "revenue": 0.0, "furthest": 0, "holdings": {}, "sessions": 0, "exceptions": 0}


def tally_day(tally, level_lines, summary, ads, game_analytics, revenue):
    """Adds one day's session to the player's tally: its level lines and summary as the program printed them,
    and the records its analytics gained that day."""
    tally["seconds"] += float(summary.get("sim_seconds", 0.0))
    interstitials = sorted(float(r.get("t", 0.0)) for r in ads
                           if r.get("event") == "shown" and r.get("kind") == "interstitial")
    tally["interstitials"] += len(interstitials)
    tally["rewarded"] += sum(1 for r in ads if r.get("event") == "shown" and r.get("kind") == "rewarded")
    for r in ads:
        if r.get("event") == "shown" and isinstance(r.get("impression"), dict):
            try:
                tally["revenue"] += float(r["impression"].get("publisher_revenue", 0) or 0)
            except (TypeError, ValueError):
                pass
    for r in game_analytics:
        if r.get("category") != "progression" or r.get("status") not in ("Complete", "Fail"):
            continue
        tally["levels"] += 1
        if r["status"] == "Fail":
            tally["lost"] += 1
            lost_at = float(r.get("t", 0.0))
            if any(lost_at <= t <= lost_at + AFTER_LOSS_SECONDS for t in interstitials):
                tally["lost_then_interstitial"] += 1
        else:
            text = str(r.get("progression01", ""))
            if text.startswith("Level ") and text[6:].isdigit():
                tally["furthest"] = max(tally["furthest"], int(text[6:]))
    for line in level_lines:
        key = str(line.get("level"))
        if line.get("result") == "won" and line.get("level") in HOLDING_LEVELS and key not in tally["holdings"]:
            tally["holdings"][key] = {"coins": line.get("bank", 0), "skins": line.get("skins", 0)}
    tally["sessions"] += sum(1 for r in revenue if r.get("event") == "session_start")
    tally["exceptions"] += sum(1 for r in revenue if r.get("event") == "error")
    return tally


def play_player(job):
    """Plays every day of one player in one cohort; returns its tally, or {"error": ...} naming the day."""
    tally = empty_tally()
    tally.update(index=job["index"], cohort=job["cohort"])
    with tempfile.TemporaryDirectory(prefix="cohort-player-") as data:
        with open(os.path.join(data, "remote_config.json"), "w", encoding="utf-8") as f:
            json.dump({"cohort": job["cohort"]}, f)
        readers = [RecordReader(os.path.join(data, "analytics", name)) for name in RECORDS]
        levels = job["session"]
        for number, day in enumerate(job["days"], start=1):
            arguments = [
                "--autoplay", str(levels), "--seed", str(day["seed"]), "--autoplay-skill", "%.2f" % job["skill"],
                "--autoplay-ads", "%.2f" % job["share"], "--now", day["now"],
                # Ten simulated minutes a level, and two to start: a game still going then is stuck.
                "--frames", str(60 * (120 + 600 * levels)),
            ]
            lines, summary, code, last_error = studio_runner.run_game(job["binary"], data, arguments, job["assets"])
            if code != 0 or summary is None or len(lines) < levels:
                tally["error"] = "player %d (%s), day %d (--seed %d --now %s): %s after %d of %d levels%s" % (
                    job["index"], job["cohort"], number, day["seed"], day["now"],
                    "exit %d" % code if code != 0 else "stopped", len(lines), levels,
                    ": " + last_error if last_error else "")
                return tally
            records = [reader.new_records() for reader in readers]
            tally_day(tally, lines, summary, *records)
    return tally


# ---- The measures ----


def _ratio(numerator, denominator, scale=1.0):
    return lambda p: (p[numerator], p[denominator]), scale


def _holding(level, what):
    def pair(p):
        held = p["holdings"].get(str(level))
        return (held[what], 1) if held else (0, 0)

    return pair, 1.0


def measures(chapters):
    """(key, title, digits, parts, scale) for every measure: over a set of players it is scale * sum(a) / sum(b)
    with (a, b) = parts(player). Rates weigh a player by how much it played; holdings average the players who
    won that level; shares count every player."""
    out = [
        ("interstitials-per-minute", "interstitials per minute of play", 3) + _ratio("interstitials", "seconds", 60),
        ("interstitials-after-loss", "lost levels met by an interstitial within 10 s (%)", 1)
        + _ratio("lost_then_interstitial", "lost", 100),
        ("rewarded-per-level", "rewarded videos per level played", 3) + _ratio("rewarded", "levels"),
        ("levels-per-hour", "levels played per hour of play", 1) + _ratio("levels", "seconds", 3600),
    ]
    for level in HOLDING_LEVELS:
        out.append(("coins-at-%d" % level, "coins held once level %d is won" % level, 0) + _holding(level, "coins"))
    for level in HOLDING_LEVELS:
        out.append(("skins-at-%d" % level, "skins owned once level %d is won" % level, 2) + _holding(level, "skins"))
    for chapter in chapters:
        last = chapter["last"]
        out.append(("short-%d" % last, "players short of the end of %s (level %d) (%%)" % (chapter["name"], last), 1,
                    (lambda last: lambda p: (1 if p["furthest"] < last else 0, 1))(last), 100.0))
    out.append(("revenue-per-hour", "estimated ad revenue per hour of play (USD)", 4)
               + _ratio("revenue", "seconds", 3600))
    return out


def percentile(sorted_values, fraction):
    if not sorted_values:
        return None
    position = fraction * (len(sorted_values) - 1)
    low = int(position)
    high = min(low + 1, len(sorted_values) - 1)
    return sorted_values[low] + (sorted_values[high] - sorted_values[low]) * (position - low)


def summarise(players, cohorts, chapters, seed, resamples):
    """players[cohort] is the list of tallies in player order, the same players in every cohort. Each
    measure's value per cohort with a 95 % interval, and each cohort's difference from the first (control)
    with its interval, from a bootstrap over the players: every resample draws players with replacement and
    takes the same ones in every cohort."""
    table = []
    count = len(players[cohorts[0]])
    rng = random.Random("%s/bootstrap" % seed)
    draws = [[rng.randrange(count) for _ in range(count)] for _ in range(resamples)] if count else []
    for key, title, digits, parts, scale in measures(chapters):
        columns = {}
        for cohort in cohorts:
            pairs = [parts(p) for p in players[cohort]]
            columns[cohort] = ([a for a, _ in pairs], [b for _, b in pairs])

        def value(cohort, picks=None):
            a, b = columns[cohort]
            top = sum(a) if picks is None else sum(map(a.__getitem__, picks))
            bottom = sum(b) if picks is None else sum(map(b.__getitem__, picks))
            return scale * top / bottom if bottom else None

        resampled = {cohort: [value(cohort, picks) for picks in draws] for cohort in cohorts}
        rows = []
        for cohort in cohorts:
            row = {"cohort": cohort, "value": value(cohort), "players": sum(1 for b in columns[cohort][1] if b)}
            spread = sorted(v for v in resampled[cohort] if v is not None)
            row["low"], row["high"] = percentile(spread, 0.025), percentile(spread, 0.975)
            if cohort != cohorts[0]:
                base = value(cohorts[0])
                row["diff"] = None if row["value"] is None or base is None else row["value"] - base
                diffs = sorted(v - w for v, w in zip(resampled[cohort], resampled[cohorts[0]])
                               if v is not None and w is not None)
                row["diff_low"], row["diff_high"] = percentile(diffs, 0.025), percentile(diffs, 0.975)
            rows.append(row)
        table.append({"key": key, "title": title, "digits": digits, "rows": rows})
    return table


# ---- The table ----


def _number(value, digits, sign=False):
    if value is None:
        return "-"
    text = ("%+.*f" if sign else "%.*f") % (digits, value)
    if text.startswith("-") and float(text) == 0:  # no "-0.0" for what rounds to nothing
        text = ("+" if sign else "") + text[1:]
    return text


def write_table(out, table, cohorts, players, drawn, mix, seed, resamples, chapter_source, failed):
    count = len(players[cohorts[0]])
    per_type = {}
    for p in drawn:
        per_type.setdefault(p["type"], []).append(p)
    print("Cohort report: %d players per cohort, seed %s, population mix %s" % (count, seed, mix["name"]), file=out)
    for t in mix["types"]:
        drawn = per_type.get(t["name"], [])
        if drawn:
            n = len(drawn)
            print("  %-10s %4d players: skill %.2f, offers taken %.0f %%, %.1f levels a session, %.1f days "
                  "(means)" % (t["name"], n, sum(p["skill"] for p in drawn) / n,
                               100 * sum(p["share"] for p in drawn) / n, sum(p["session"] for p in drawn) / n,
                               sum(len(p["days"]) for p in drawn) / n), file=out)
    print("The same players with the same seeds play in every cohort; differences are each cohort minus %s over "
          "them," % cohorts[0], file=out)
    print("with 95 %% intervals from %d bootstrap resamples of the players. Chapters from %s." % (
        resamples, chapter_source), file=out)
    print(file=out)
    head = "%-58s %-10s %10s  %-21s %10s  %-21s %7s" % ("measure", "cohort", "value", "95 % interval",
                                                        "vs " + cohorts[0], "95 % interval", "players")
    print(head, file=out)
    print("-" * len(head), file=out)
    for measure in table:
        d = measure["digits"]
        for n, row in enumerate(measure["rows"]):
            interval = "(%s, %s)" % (_number(row["low"], d), _number(row["high"], d)) if row["low"] is not None else ""
            diff = diff_interval = ""
            if "diff" in row:
                diff = _number(row["diff"], d, sign=True)
                if row["diff_low"] is not None:
                    diff_interval = "(%s, %s)" % (_number(row["diff_low"], d, True), _number(row["diff_high"], d, True))
            print("%-58s %-10s %10s  %-21s %10s  %-21s %7d" % (measure["title"] if n == 0 else "", row["cohort"],
                                                               _number(row["value"], d), interval, diff, diff_interval,
                                                               row["players"]), file=out)
    print(file=out)
    for cohort in cohorts:
        ps = players[cohort]
        print("%-10s %d players, %d sessions, %d levels played, %.1f simulated hours, %d caught exceptions recorded"
              % (cohort, len(ps), sum(p["sessions"] for p in ps), sum(p["levels"] for p in ps),
                 sum(p["seconds"] for p in ps) / 3600.0, sum(p["exceptions"] for p in ps)), file=out)
    if failed:
        print("%d players left out of every cohort because a run failed:" % len(failed), file=out)
        for line in failed:
            print("  " + line, file=out)


# ---- The charts ----


def draw_chart(path, title, groups, cohorts, digits):
    """Bars per cohort in each group (value and 95 % interval), with each cohort's difference from the first
    under its bar: dark when its interval leaves out 0, grey when it does not."""
    bar, inner, gap, left, top = 46, 6, 34, 90, 70
    group_width = len(cohorts) * (bar + inner) - inner
    width = max(left + len(groups) * (group_width + gap) + 30, left + Canvas.text_width(title) + 30, 640)
    plot_h = 300
    height = top + plot_h + 90
    c = Canvas(width, height)
    c.text(left, 18, title, scale=2)
    c.text(left, 40, "BARS: VALUE AND 95%% INTERVAL. UNDER: DIFFERENCE FROM %s" % cohorts[0], colour="#666666", scale=1)
    highest = max([r["high"] or r["value"] or 0 for _, rows in groups for r in rows] + [1e-9]) * 1.1
    step = 10 ** math.floor(math.log10(highest / 4))
    step *= next(m for m in (1, 2, 2.5, 5, 10) if highest / (step * m) <= 5)
    peak = step * math.ceil(highest / step)
    y0 = top + plot_h

    def y_of(v):
        return y0 - plot_h * (v / peak)

    for k in range(int(round(peak / step)) + 1):
        v = step * k
        y = y_of(v)
        c.line(left, y, width - 20, y, "#e5e5e5")
        label = _number(v, digits)
        c.text(left - 8 - Canvas.text_width(label, 1), y - 3, label, scale=1)
    # The groups share the plot's width evenly, each centred in its share (one group stands in the middle).
    share = (width - 20 - left) / max(len(groups), 1)
    for g, (label, rows) in enumerate(groups):
        x0 = left + g * share + (share - group_width) / 2
        for n, row in enumerate(rows):
            colour = COHORT_COLOURS[n % len(COHORT_COLOURS)]
            x = x0 + n * (bar + inner)
            if row["value"] is None:
                c.text(x + 4, y0 - 12, "-", scale=1)
                continue
            c.rect(x, y_of(row["value"]), x + bar, y0, colour)
            if row["low"] is not None:
                mid = x + bar / 2
                c.line(mid, y_of(row["high"]), mid, y_of(row["low"]), "#222222", thickness=2)
                c.line(mid - 6, y_of(row["high"]), mid + 6, y_of(row["high"]), "#222222", thickness=2)
                c.line(mid - 6, y_of(row["low"]), mid + 6, y_of(row["low"]), "#222222", thickness=2)
            text = _number(row["value"], digits)
            c.text(x + (bar - Canvas.text_width(text, 1)) / 2, y_of(row["high"] or row["value"]) - 12, text, scale=1)
            if row.get("diff") is not None:
                clear = row["diff_low"] is not None and (row["diff_low"] > 0 or row["diff_high"] < 0)
                text = _number(row["diff"], digits, sign=True)
                c.text(x + (bar - Canvas.text_width(text, 1)) / 2, y0 + 8, text,
                       colour="#222222" if clear else "#aaaaaa", scale=1)
        if label:
            c.text(x0, y0 + 24, label, scale=1)
    c.rect(left, y0, width - 20, y0 + 2, "#444444")
    lx, ly = left, y0 + 56
    for n, cohort in enumerate(cohorts):
        c.rect(lx, ly, lx + 16, ly + 14, COHORT_COLOURS[n % len(COHORT_COLOURS)])
        lx += 24 + c.text(lx + 22, ly, cohort, scale=2) + 18
    c.save(path)


def draw_charts(out_dir, table, cohorts, chapters):
    by_key = {m["key"]: m for m in table}
    charts = []
    for key in ("interstitials-per-minute", "interstitials-after-loss", "rewarded-per-level", "levels-per-hour",
                "revenue-per-hour"):
        m = by_key[key]
        charts.append((key, m["title"], [("", m["rows"])], m["digits"]))
    for what, digits in (("coins", 0), ("skins", 2)):
        groups = [("LEVEL %d" % level, by_key["%s-at-%d" % (what, level)]["rows"]) for level in HOLDING_LEVELS]
        title = "%s once levels %s are won" % ("coins held" if what == "coins" else "skins owned",
                                               " and ".join(str(v) for v in HOLDING_LEVELS))
        charts.append(("%s-by-level" % what, title, groups, digits))
    groups = [("%s %d-%d" % (ch["name"][:14], ch["first"], ch["last"]), by_key["short-%d" % ch["last"]]["rows"])
              for ch in chapters]
    charts.append(("chapters-short", "players short of the end of each chapter (%)", groups, 1))
    paths = []
    for key, title, groups, digits in charts:
        path = os.path.join(out_dir, key + ".png")
        draw_chart(path, title, groups, cohorts, digits)
        paths.append(path)
    return paths


# ---- The report ----


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--players", type=int, default=100, help="players per cohort (default 100)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the population and of the bootstrap (default 1)")
    parser.add_argument("--cohort", action="extend", nargs="+", metavar="NAME",
                        help="cohorts to play; control is always played as the base (default: %s)"
                        % " ".join(DEFAULT_COHORTS))
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "cohort-report"),
                        help="folder for the table and the charts (default build/cohort-report)")
    parser.add_argument("--scheduler", metavar="tcp://HOST:PORT",
                        help="a running Dask cluster's scheduler; without it, a local cluster on this machine")
    parser.add_argument("--jobs", type=int, default=None,
                        help="workers of the local cluster (default BRINDLEMOSS_JOBS or every core)")
    parser.add_argument("--mix", default=DEFAULT_MIX, help="the population mix (default tools/population_mix.json)")
    parser.add_argument("--resamples", type=int, default=1000, help="bootstrap resamples (default 1000)")
    parser.add_argument("--binary", default=studio_runner.DEFAULT_BINARY,
                        help="the program (on a cluster: the same build at the same path on every worker)")
    args = parser.parse_args(argv)
    try:
        return report(args)
    except ToolError as error:
        print("cohort report: %s" % error, file=sys.stderr)
        return 2


def report(args):
    started = time.monotonic()
    if args.players < 1:
        raise ToolError("--players needs at least 1, got %d" % args.players)
    if args.resamples < 1:
        raise ToolError("--resamples needs at least 1, got %d" % args.resamples)
    cohorts = ["control"]
    for name in args.cohort or DEFAULT_COHORTS:
        if not name or any(ch.isspace() for ch in name):
            raise ToolError("--cohort needs a name without spaces, got '%s'" % name)
        if name not in cohorts:
            cohorts.append(name)
    for name in cohorts:
        if name not in PACING_COHORTS:
            print("cohort report: note: the game paces interstitials for %s only; %s plays as control does"
                  % (", ".join(sorted(PACING_COHORTS)), name), file=sys.stderr)
    binary = os.path.abspath(args.binary)
    if not args.scheduler and not os.access(binary, os.X_OK):
        raise ToolError("no program at %s: build it first (scripts/cohort-report does)" % binary)
    mix = read_mix(args.mix)
    assets = studio_runner.assets_dir()
    chapters, chapter_source = studio_runner.read_chapters(assets)

    drawn = [draw_player(mix, args.seed, index) for index in range(args.players)]
    jobs = []
    for cohort in cohorts:
        for player in drawn:
            job = dict(player, cohort=cohort, binary=binary, assets=os.environ.get("BRINDLEMOSS_ASSETS"))
            jobs.append(job)
    results = {}
    with studio_runner.Runner(args.scheduler, args.jobs) as runner:
        for position, tally in runner.run(play_player, jobs, "players"):
            results[position] = tally

    failed, bad = [], set()
    for position in sorted(results):
        tally = results[position]
        if tally.get("error"):
            failed.append(tally["error"] if "index" in tally else "player %d (%s): %s" % (
                jobs[position]["index"], jobs[position]["cohort"], tally["error"]))
            bad.add(jobs[position]["index"])
    players = {cohort: [] for cohort in cohorts}
    for position in sorted(results):
        if jobs[position]["index"] not in bad:
            players[jobs[position]["cohort"]].append(results[position])
    kept = [p for p in drawn if p["index"] not in bad]
    table = summarise(players, cohorts, chapters, args.seed, args.resamples)

    os.makedirs(args.out, exist_ok=True)
    text_path = os.path.join(args.out, "cohort-report.txt")
    with open(text_path, "w", encoding="utf-8") as f:
        write_table(f, table, cohorts, players, kept, mix, args.seed, args.resamples, chapter_source, failed)
    with open(text_path, encoding="utf-8") as f:
        sys.stdout.write(f.read())
    with open(os.path.join(args.out, "cohort-report.json"), "w", encoding="utf-8") as f:
        json.dump({"players": kept, "results": {c: players[c] for c in cohorts}}, f, indent=1,
                  sort_keys=True)
    charts = draw_charts(args.out, table, cohorts, chapters)
    shown = os.path.relpath(args.out, ROOT) if os.path.abspath(args.out).startswith(ROOT + os.sep) else args.out
    print("cohort report: %d players in %d cohorts in %.0f s; table and %d charts in %s" % (
        len(jobs), len(cohorts), time.monotonic() - started, len(charts), shown), file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
