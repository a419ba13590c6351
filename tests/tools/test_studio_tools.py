"""The studio tools' own logic: chapters, the population mix, what a player's records add up to, and the
statistics of the cohort report. Run with Debian's Python: /usr/bin/python3 -m unittest discover tests/tools"""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import cohort_report  # noqa: E402
import level_report  # noqa: E402
import studio_runner  # noqa: E402
from studio_runner import ToolError  # noqa: E402

FAKE_GAME = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_game.py")


def write(folder, name, text):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text if isinstance(text, str) else json.dumps(text))
    return path


class Chapters(unittest.TestCase):
    def test_without_a_chapter_file_the_introduction_then_one_chapter_per_bonus_level(self):
        cases = [
            ("the shipped shape", ["L%d_a" % n if n % 6 else "L%d_b" % n for n in range(1, 15)] + ["L15_a"], 6,
             [("Introduction", 1, 6), ("Chapter 1", 7, 12), ("Chapter 2", 13, 15)]),
            ("bonus closes the catalogue", ["L1_a", "L2_b", "L3_a", "L4_b"], 2,
             [("Introduction", 1, 2), ("Chapter 1", 3, 4)]),
            ("no introduction", ["L1_a", "L2_b", "L3_a"], 0, [("Chapter 1", 1, 2), ("Chapter 2", 3, 3)]),
            ("introduction only", ["L1_a", "L2_a"], 2, [("Introduction", 1, 2)]),
        ]
        for name, levels, intro, expected in cases:
            with self.subTest(name):
                got = studio_runner.chapters_from_catalogue(levels, intro, "b")
                self.assertEqual([(c["name"], c["first"], c["last"]) for c in got], expected)

    def test_a_chapter_file_wins_and_a_bad_one_is_one_error_naming_file_and_chapter(self):
        good = {"chapters": [{"name": "Introduction", "first": 1, "last": 8},
                             {"name": "Chapter 1", "first": 9, "last": 16}]}
        with tempfile.TemporaryDirectory() as assets:
            write(assets, "levels/chapters.json", good)
            chapters, source = studio_runner.read_chapters(assets)
            self.assertEqual(chapters, good["chapters"])
            self.assertEqual(source, "levels/chapters.json")
        cases = [
            ("not JSON", "{", "cannot read the chapters"),
            ("no list", {"chapters": []}, 'needs {"chapters"'),
            ("no name", {"chapters": [{"first": 1, "last": 2}]}, "chapter 1 has no name"),
            ("backwards", {"chapters": [{"name": "A", "first": 5, "last": 2}]}, "chapter 1 (A) needs whole level"),
            ("overlap", {"chapters": [{"name": "A", "first": 1, "last": 8}, {"name": "B", "first": 8, "last": 9}]},
             "chapter 2 (B) starts at level 8, inside the chapter before it"),
            ("text for a number", {"chapters": [{"name": "A", "first": "1", "last": 2}]}, "needs whole level"),
        ]
        for name, text, message in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as assets:
                path = write(assets, "levels/chapters.json", text)
                with self.assertRaises(ToolError) as caught:
                    studio_runner.read_chapters(assets)
                self.assertIn(path, str(caught.exception))
                self.assertIn(message, str(caught.exception))


MIX = {
    "first_day": "2027-03-01",
    "players": [
        {"name": "casual", "weight": 3, "skill": [0.2, 0.4], "offers_taken": [0, 0.5],
         "levels_per_session": [2, 3], "days": [1, 2], "start_hour": [8, 10]},
        {"name": "keen", "weight": 1, "skill": [0.9, 1], "offers_taken": [1, 1],
         "levels_per_session": [9, 9], "days": [4, 4], "start_hour": [23, 24]},
    ],
}


class Population(unittest.TestCase):
    def read(self, mix):
        with tempfile.TemporaryDirectory() as folder:
            return cohort_report.read_mix(write(folder, "mix.json", mix))

    def test_players_are_drawn_within_their_type_the_same_for_the_same_seed(self):
        mix = self.read(MIX)
        players = [cohort_report.draw_player(mix, 7, i) for i in range(200)]
        self.assertEqual(players, [cohort_report.draw_player(mix, 7, i) for i in range(200)])
        self.assertNotEqual(players, [cohort_report.draw_player(mix, 8, i) for i in range(200)])
        kinds = {p["type"] for p in players}
        self.assertEqual(kinds, {"casual", "keen"})
        for p in players:
            t = MIX["players"][0] if p["type"] == "casual" else MIX["players"][1]
            self.assertTrue(t["skill"][0] <= p["skill"] <= t["skill"][1], p)
            self.assertTrue(t["offers_taken"][0] <= p["share"] <= t["offers_taken"][1], p)
            self.assertTrue(t["levels_per_session"][0] <= p["session"] <= t["levels_per_session"][1], p)
            self.assertTrue(t["days"][0] <= len(p["days"]) <= t["days"][1], p)
            # One session a calendar day from the first day on, at an hour of the type's range.
            for day, session in enumerate(p["days"]):
                self.assertTrue(session["now"].startswith("2027-03-%02d" % (day + 1)), session)
                hour = int(session["now"][11:13])
                self.assertTrue(t["start_hour"][0] <= hour < t["start_hour"][1], session)
        # Three casual players to one keen one, roughly.
        self.assertTrue(120 <= sum(p["type"] == "casual" for p in players) <= 180)

    def test_a_bad_mix_is_one_error_naming_the_file_the_type_and_the_field(self):
        def broken(**change):
            mix = json.loads(json.dumps(MIX))
            mix["players"][1].update(change)
            return mix

        cases = [
            ("skill above 1", broken(skill=[0.5, 1.5]), 'player type 2 (keen): "skill" needs [lowest, highest]'),
            ("levels not whole", broken(levels_per_session=[2.5, 4]), '"levels_per_session" needs [lowest'),
            ("no days", broken(days=[0, 2]), '"days" needs [lowest, highest], two whole numbers from 1 up'),
            ("reversed hours", broken(start_hour=[20, 8]), '"start_hour" needs'),
            ("no weight", broken(weight=0), '"weight" needs a number above 0'),
            ("bad first day", dict(MIX, first_day="March"), '"first_day" needs a date'),
            ("no players", {"first_day": "2027-03-01", "players": []}, 'needs {"first_day"'),
        ]
        for name, mix, message in cases:
            with self.subTest(name):
                with self.assertRaises(ToolError) as caught:
                    self.read(mix)
                self.assertIn("mix.json", str(caught.exception))
                self.assertIn(message, str(caught.exception))


def shown(t, kind):
    return {"t": t, "event": "shown", "kind": kind, "impression": {"publisher_revenue": "0.01"}}


def progression(t, status, level):
    return {"t": t, "category": "progression", "status": status, "progression01": "Level %d" % level}


class PlayerRecords(unittest.TestCase):
    def test_a_day_adds_its_ads_levels_and_holdings_to_the_tally(self):
        ads = [shown(20.0, "interstitial"), shown(44.0, "interstitial"), shown(70.0, "rewarded"),
               {"t": 71.0, "event": "closed", "kind": "rewarded"}, shown(90.0, "rewarded")]
        analytics = [
            progression(10.0, "Start", 9), progression(15.0, "Fail", 9),      # an interstitial 5 s after
            progression(16.0, "Start", 9), progression(33.0, "Fail", 9),      # the next one 11 s after: too late
            progression(34.0, "Start", 9), progression(40.0, "Complete", 9),
            progression(50.0, "Start", 10), progression(60.0, "Complete", 10),
        ]
        lines = [{"level": 9, "result": "lost", "bank": 5, "skins": 1},
                 {"level": 10, "result": "won", "bank": 300, "skins": 2},
                 {"level": 10, "result": "won", "bank": 999, "skins": 9}]  # not possible, and not taken: the first
        revenue = [{"event": "session_start"}, {"event": "error", "message": "x"}]
        tally = cohort_report.tally_day(cohort_report.empty_tally(), lines, {"sim_seconds": 120.0}, ads, analytics,
                                        revenue)
        self.assertEqual(tally["seconds"], 120.0)
        self.assertEqual((tally["levels"], tally["lost"], tally["lost_then_interstitial"]), (4, 2, 1))
        self.assertEqual((tally["interstitials"], tally["rewarded"]), (2, 2))
        self.assertAlmostEqual(tally["revenue"], 0.04)
        self.assertEqual(tally["furthest"], 10)
        self.assertEqual(tally["holdings"], {"10": {"coins": 300, "skins": 2}})
        self.assertEqual((tally["sessions"], tally["exceptions"]), (1, 1))
        # The next day adds to it and keeps what level 10 held.
        cohort_report.tally_day(tally, [{"level": 20, "result": "won", "bank": 800, "skins": 3}],
                                {"sim_seconds": 30.0}, [], [progression(5.0, "Complete", 20)], [])
        self.assertEqual(tally["seconds"], 150.0)
        self.assertEqual(tally["furthest"], 20)
        self.assertEqual(sorted(tally["holdings"]), ["10", "20"])

    def test_records_are_read_once_each_across_a_partial_line_and_a_file_moved_aside(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "ads.jsonl")
            reader = cohort_report.RecordReader(path)
            self.assertEqual(reader.new_records(), [], "no file yet")
            with open(path, "w") as f:
                f.write('{"t": 1}\n{"t": 2}\n{"t": 3')
            self.assertEqual([r["t"] for r in reader.new_records()], [1, 2])
            with open(path, "a") as f:
                f.write('}\nnot json\n{"t": 4}\n')
            self.assertEqual([r["t"] for r in reader.new_records()], [3, 4])
            # Full: the program moves the file to .1 (with one more line written first) and starts anew.
            with open(path, "a") as f:
                f.write('{"t": 5}\n')
            os.rename(path, path + ".1")
            with open(path, "w") as f:
                f.write('{"t": 6}\n')
            self.assertEqual([r["t"] for r in reader.new_records()], [5, 6])
            self.assertEqual(reader.new_records(), [])


class Games(unittest.TestCase):
    """The tasks as a worker runs them, on a stand-in program that takes the same options."""

    def setUp(self):
        self.environment = dict(os.environ)

    def tearDown(self):
        os.environ.clear()
        os.environ.update(self.environment)

    def journey(self, last, wall=0):
        os.environ["FAKE_GAME_WALL"] = str(wall)
        return level_report.journey({"binary": FAKE_GAME, "cohort": "v183ads30", "assets": None, "skill": 0.5,
                                     "seed": 4, "last": last})

    def test_a_journey_goes_on_from_one_save_until_the_last_level_is_won_or_the_tries_run_out(self):
        cases = [
            ("no wall", 6, 0, list(range(1, 7))),
            ("a wall at level 3", 5, 3, [1, 2] + [3] * (level_report.JOURNEY_TRIES_PER_LEVEL * 5 - 2)),
        ]
        for name, last, wall, levels in cases:
            with self.subTest(name):
                outcome = self.journey(last, wall)
                self.assertIsNone(outcome["error"])
                self.assertEqual([r["level"] for r in outcome["runs"]], levels)
                self.assertEqual(outcome["stopped_at"], wall or last + 1)

    def test_a_player_plays_its_days_on_one_data_directory_and_a_broken_day_is_named(self):
        job = {"index": 4, "cohort": "v183ads45", "binary": FAKE_GAME, "assets": None, "skill": 0.5, "share": 0.3,
               "session": 3, "days": [{"now": "2027-03-01T09:00:00", "seed": 11},
                                      {"now": "2027-03-02T21:30:00", "seed": 12}]}
        os.environ["FAKE_GAME_WALL"] = "5"
        tally = cohort_report.play_player(job)
        self.assertNotIn("error", tally)
        # Day 2 goes on from day 1's save (levels 4, 5, 5) and only its own records are added.
        self.assertEqual((tally["levels"], tally["lost"], tally["furthest"]), (6, 2, 4))
        self.assertEqual(tally["interstitials"], 6)
        self.assertEqual(tally["lost_then_interstitial"], 2)
        self.assertEqual(tally["seconds"], 2 * 39.0, "the summaries of both days")
        os.environ["FAKE_GAME_BREAK_ON"] = "2027-03-02"
        broken = cohort_report.play_player(job)
        self.assertIn("player 4 (v183ads45), day 2 (--seed 12 --now 2027-03-02T21:30:00): exit 3 after 1 of 3 "
                      "levels: fake game: broken on purpose", broken["error"])


def player(**values):
    tally = cohort_report.empty_tally()
    tally.update(values)
    return tally


class Statistics(unittest.TestCase):
    CHAPTERS = [{"name": "Introduction", "first": 1, "last": 8}]

    def rows(self, table, key):
        return {r["cohort"]: r for r in next(m for m in table if m["key"] == key)["rows"]}

    def test_rates_are_totals_over_the_players_and_a_same_cohort_differs_by_nothing(self):
        control = [player(interstitials=2, seconds=60.0, furthest=9, levels=3),
                   player(interstitials=3, seconds=180.0, furthest=3, levels=9)]
        players = {"control": control, "twin": [dict(p) for p in control],
                   "more": [player(interstitials=4, seconds=60.0, furthest=9, levels=3),
                            player(interstitials=6, seconds=180.0, furthest=3, levels=9)]}
        table = cohort_report.summarise(players, ["control", "twin", "more"], self.CHAPTERS, 1, 200)
        rows = self.rows(table, "interstitials-per-minute")
        self.assertAlmostEqual(rows["control"]["value"], 5 / 4.0,
                               msg="5 interstitials in 4 minutes, not the mean of 2 and 1 a minute")
        self.assertEqual((rows["twin"]["diff"], rows["twin"]["diff_low"], rows["twin"]["diff_high"]), (0, 0, 0))
        self.assertAlmostEqual(rows["more"]["diff"], 5 / 4.0)
        # Each resample weighs the players differently: the interval spans the players' own rates.
        self.assertAlmostEqual(rows["control"]["low"], 1.0)
        self.assertAlmostEqual(rows["control"]["high"], 2.0)
        self.assertTrue(rows["more"]["diff_low"] < 5 / 4.0 < rows["more"]["diff_high"])
        self.assertEqual(self.rows(table, "short-8")["control"]["value"], 50.0)
        # Nobody won level 10: no value, and the table says so.
        self.assertIsNone(self.rows(table, "coins-at-10")["control"]["value"])
        self.assertEqual(self.rows(table, "coins-at-10")["control"]["players"], 0)

    def test_the_same_seed_gives_the_same_table_text(self):
        players = {c: [player(interstitials=i % 3, seconds=100.0 + i, levels=5, lost=i % 2,
                              lost_then_interstitial=(i % 4 == 1), furthest=i) for i in range(30)]
                   for c in ("control", "v183ads30")}
        texts = []
        for seed in (5, 5, 6):
            table = cohort_report.summarise(players, ["control", "v183ads30"], self.CHAPTERS, seed, 100)
            with tempfile.TemporaryFile("w+") as out:
                cohort_report.write_table(out, table, ["control", "v183ads30"], players, [], {"name": "m",
                                          "types": []}, seed, 100, "here", [])
                out.seek(0)
                texts.append(out.read().replace("seed %d" % seed, "seed S"))
        self.assertEqual(texts[0], texts[1])
        self.assertNotEqual(texts[0], texts[2], "another seed resamples other players")


if __name__ == "__main__":
    unittest.main()
