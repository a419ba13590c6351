"""The game's web page (build/web, made by scripts/web) in headless Chromium: a level played by touch,
progress kept across a reload and a closed tab, a damaged store, the page's configuration and language,
installing it and playing offline, a new build taking over, the phone's vibration and wake lock, crash
reports, and the built-in player against the desktop build's.

    python3 tests/web/web_page_tests.py [--desktop PATH-TO-DESKTOP-PROGRAM]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

import browser

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE_DIR = os.path.join(ROOT, "build", "web")
DESKTOP = None
sys.path.insert(0, os.path.join(ROOT, "web"))
import finish_page  # noqa: E402

# What a first visit may bring over the network, all files together.
FIRST_VISIT_BYTES = 1_600_000


def page_copy(test):
    """A copy of the built page that a test may change (a new build, a file beside the page)."""
    folder = tempfile.mkdtemp(prefix="brindlemoss-page-")
    test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
    shutil.copytree(PAGE_DIR, folder, dirs_exist_ok=True)
    return folder


def ball_centre(image):
    """Where the ball is on a screenshot: the middle of its yellow-green pixels (coins are redder)."""
    xs, ys = [], []
    for y in range(image.height // 3, image.height, 2):
        for x in range(0, image.width, 2):
            r, g, b = image.pixel(x, y)
            if g > 190 and b < 140 and g >= r - 5 and g - b > 100:
                xs.append(x)
                ys.append(y)
    if len(xs) < 20:
        return None
    return sum(xs) / len(xs), sum(ys) / len(ys)


def track_right_edge(image, y, colour):
    """The rightmost pixel of the track's surface (of about `colour`) on a row, or None. The camera follows the
    ball sideways, so steering right shows as the track moving left."""
    edge = None
    for x in range(image.width):
        if max(abs(a - b) for a, b in zip(image.pixel(x, y), colour)) <= 24:
            edge = x
    return edge


def white_pixels(image, top, bottom):
    """Pure white pixels in a band of rows: the interface's captions (the track itself is greyer)."""
    return sum(1 for y in range(top, bottom) for x in range(0, image.width, 2) if image.pixel(x, y) == (255, 255, 255))


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(os.path.join(PAGE_DIR, "index.html")):
            raise unittest.SkipTest("build/web/index.html is missing: run ./scripts/web --build-only")
        cls.server = browser.Server(PAGE_DIR)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def setUp(self):
        self.browser = browser.Browser()
        self.addCleanup(self.browser.close)

    def url(self, **query):
        return self.server.url + "index.html" + ("?" + urllib.parse.urlencode(query) if query else "")

    def start_level_screen(self):
        """Opens the page (frames of 1/60 s of game time however slowly this machine draws, so a level is
        still rolling when a check looks), agrees on the consent screen as a player would and waits for the
        level's start screen."""
        b = self.browser
        b.open(self.url(**{"fixed-dt": 1 / 60}))
        b.wait_first_frame()
        lines = b.wait_console(lambda line: "Check GDPR: need show" in line or "InstantiateLevel" in line,
                               "the consent screen or the level")
        if any("Check GDPR: need show" in line for line in lines):  # a browser that has not agreed yet
            b.wait_frames(10)
            width, height = b.viewport()
            b.tap(width * 0.195, height * 0.567)  # the tick
            b.wait_frames(5)
            b.tap(width * 0.5, height * 0.781)  # OK
            b.wait_console(lambda line: "InstantiateLevel" in line, "the level after the loading screen")
            # A first start also has the first daily reward due: claim it and close the calendar, as a player
            # would, so the level's start screen shows (the card is laid out on 540x960, scaled to fit).
            b.wait_frames(60)
            scale = min(width / 540, height / 960)
            b.tap(width / 2 - 115 * scale, height / 2 + 130 * scale)  # Claim
            b.wait_frames(30)
            b.tap(width / 2, height / 2 + 260 * scale)  # Close
        b.wait_frames(30)

    def saved_state(self, page=None):
        """The progress the game reads from its store at start, as --dump-state prints it (page: the
        address of another server's index.html)."""
        query = "?" + urllib.parse.urlencode({"headless": 1, "frames": 2, "dump-state": 1})
        self.browser.open((page or self.server.url + "index.html") + query)
        lines = self.browser.wait_console(lambda line: line.startswith('{"CurrentLevel"'), "the saved state")
        return [entry for entry in browser.json_lines(lines) if "CurrentLevel" in entry][-1]

    def autoplay(self, levels, seed, **query):
        self.browser.open(self.url(autoplay=levels, seed=seed, **query))
        lines = self.browser.wait_console(lambda line: line.startswith('{"summary"'), "the built-in player's summary")
        results = [entry for entry in browser.json_lines(lines) if "level" in entry]
        self.browser.saved()
        return results


class PlayByTouch(PageTest):
    def test_tap_starts_the_level_and_a_drag_steers_the_ball(self):
        b = self.browser
        # Browsers let a page play sound only after a gesture: none yet when the page opens (the sound device
        # opens with the first sound, so there may be no audio context at all yet).
        b.open(self.url())
        b.wait_first_frame()
        self.assertIn(b.audio_state(), (None, "suspended"))
        self.start_level_screen()
        width, height = b.viewport()
        waiting = b.screenshot()
        self.assertEqual((waiting.width, waiting.height), (width, height), "the canvas fills the viewport")
        self.assertIsNotNone(ball_centre(waiting), "the ball shows on the waiting level")
        caption_band = (int(height * 0.68), int(height * 0.80))
        self.assertGreater(white_pixels(waiting, *caption_band), 200, "the start caption shows before the tap")

        b.tap(width / 2, height * 0.6)
        b.wait_frames(10)
        self.assertEqual(b.audio_state(), "running", "the player's touches started the sound")
        started = b.screenshot()
        self.assertLess(white_pixels(started, *caption_band), white_pixels(waiting, *caption_band) / 4,
                        "the start caption is gone once the level plays")
        self.assertIn("Start", b.read_data("analytics/game_analytics.jsonl") or "",
                      "the tap started the level (its start reached analytics)")

        row = int(height * 0.82)  # above the banner advertisement at the bottom
        # Each look tints its track: the surface's colour is read where the track lies at the start, mid-screen.
        surface = started.pixel(width // 2, row)
        edge = track_right_edge(started, row, surface)
        self.assertIsNotNone(edge, "the track's border shows at the bottom of the screen")
        b.drag((width * 0.5, height * 0.7), (width * 0.85, height * 0.7), steps=15)
        moved = track_right_edge(b.screenshot(), row, surface)
        self.assertIsNotNone(moved, "the track's border still shows")
        self.assertLess(moved, edge - width * 0.1, f"the ball went right with the finger (track edge {edge} -> {moved})")


class SavesSurvive(PageTest):
    def test_progress_is_kept_across_a_reload_and_a_closed_tab(self):
        results = self.autoplay(2, 1, **{"dump-state": 1})
        self.assertEqual(len(results), 2, results)
        played = [entry for entry in browser.json_lines(self.browser.console()) if "CurrentLevel" in entry][-1]
        expected = {"CurrentLevel": played["CurrentLevel"], "CoinsCount": played["CoinsCount"]}
        won = sum(1 for r in results if r["result"] == "won")
        self.assertEqual(played["CurrentLevel"], 1 + won, (results, played))
        self.assertGreater(played["CoinsCount"], 0, "the levels paid coins")

        reloaded = self.saved_state()
        self.assertEqual({k: reloaded[k] for k in expected}, expected, "after a reload")

        # A new tab, the old one closed: the same browser profile keeps the same store.
        first = self.browser.driver.current_window_handle
        self.browser.driver.switch_to.new_window("tab")
        second = self.browser.driver.current_window_handle
        self.browser.driver.switch_to.window(first)
        self.browser.driver.close()
        self.browser.driver.switch_to.window(second)
        reopened = self.saved_state()
        self.assertEqual({k: reopened[k] for k in expected}, expected, "in a new tab")

    def test_a_damaged_store_is_moved_aside_and_the_game_starts_fresh(self):
        self.autoplay(1, 3)
        b = self.browser
        b.driver.execute_script("FS.writeFile('/data/prefs.sqlite3', 'this is not a database, '.repeat(200));")
        b.saved()
        state = self.saved_state()
        self.assertEqual((state["CurrentLevel"], state["CoinsCount"]), (1, 0), state)
        files = b.driver.execute_script("return brindlemoss.list('')")
        self.assertTrue(any(name.startswith("prefs.sqlite3.broken-") for name in files), files)
        self.assertTrue(any("prefs.sqlite3" in line and "broken" in line for line in b.console()),
                        "the damaged file is reported")


class PageConfiguration(PageTest):
    def test_query_and_files_give_the_services_their_files(self):
        b = self.browser
        remote = {"cohort": "web_check"}
        self.browser.open(self.url(headless=1, frames=2, remote_config=json.dumps(remote)))
        b.wait_console(lambda line: line.startswith("ran "), "the end of the run")
        self.assertEqual(json.loads(b.read_data("remote_config.json")), remote)
        self.assertIsNone(b.read_data("sdk.json"), "no sdk.json given, none kept")

        # A file put beside the page (and the build finished again, which lists it) reaches a new visitor;
        # a file the list does not name is never asked for.
        folder = page_copy(self)
        with open(os.path.join(folder, "sdk.json"), "w") as f:
            json.dump({"network": "offline"}, f)
        finish_page.finish(folder)
        server = browser.Server(folder)
        self.addCleanup(server.close)
        b.close()
        self.browser = b = browser.Browser()
        self.addCleanup(b.close)
        b.open(server.url + "index.html?headless=1&frames=2")
        b.wait_console(lambda line: line.startswith("ran "), "the end of the run")
        self.assertEqual(json.loads(b.read_data("sdk.json")), {"network": "offline"})
        self.assertIsNone(b.read_data("remote_config.json"))
        self.assertIn("sdk.json", server.requests)
        self.assertNotIn("settings.json", server.requests, "an optional file the build did not list")

    def test_a_browser_without_webgl2_is_told_so(self):
        self.browser.close()
        self.browser = browser.Browser(extra_flags=["--disable-webgl2"])
        self.browser.open(self.url())
        self.browser.wait_console(lambda line: "no WebGL 2 canvas" in line, "the program's word that it cannot draw")
        status = self.browser.driver.execute_script("return document.getElementById('status').textContent")
        self.assertIn("WebGL 2", status)
        self.browser.wait_frames(10)
        self.assertFalse(any(line.startswith("renderer:") for line in self.browser.console()), "the program waits")

    def test_language_from_the_browser_or_the_query(self):
        # Headless Chromium's own language is English.
        cases = [({}, "english"), ({"lang": "de"}, "german"), ({"lang": "pt-BR"}, "portuguese"),
                 ({"lang": "Russian"}, "russian")]
        for query, language in cases:
            with self.subTest(query=query):
                with open(os.path.join(ROOT, "assets", "localization", f"localization_{language}.json")) as f:
                    caption = json.load(f)["privacy_title"]  # a first start shows the consent screen
                self.browser.open(self.url(headless=1, frames=2, **{"dump-ui": 1}, **query))
                lines = self.browser.wait_console(lambda line: line.startswith('[{"path"'), "the interface's texts")
                texts = [e["text"] for e in json.loads([l for l in lines if l.startswith('[{"path"')][-1])]
                self.assertIn(caption, texts)


class QuickStart(PageTest):
    """The page shows its cover before anything of the program is asked for, and the program starts in steps
    that each give the browser its thread back (it can draw and answer the player in between)."""

    def test_the_cover_is_painted_before_the_program_is_asked_for(self):
        b = self.browser
        b.open(self.url())
        b.wait_first_frame()
        painted = b.driver.execute_script(
            "const p = performance.getEntriesByName('first-contentful-paint')[0]; return p ? p.startTime : null")
        self.assertIsNotNone(painted, "the cover's paint is reported")
        starts = dict(b.driver.execute_script(
            "return performance.getEntriesByType('resource').map((e) => [e.name.split('/').pop(), e.startTime])"))
        for name in ("page-files.json", "index.js", "index.wasm", "index.data"):
            self.assertIn(name, starts)
            self.assertGreaterEqual(starts[name], painted, f"{name} was asked for before the cover was painted")

    def test_the_start_gives_the_browser_its_thread_back_between_steps(self):
        b = self.browser
        # When the renderer's step says its line, a task is queued; a start done in one go would run it only
        # after the first scene's services have started.
        b.before_every_page(
            "const said = console.info; console.info = function (text) { said.apply(console, arguments);"
            " if (/^renderer: /.test(String(text))) setTimeout(() => console.log('a task between the steps'), 0); };")
        b.open(self.url())
        b.wait_first_frame()
        lines = b.console()

        def first(predicate, what):
            found = [i for i, line in enumerate(lines) if predicate(line)]
            self.assertTrue(found, f"the console never showed {what}:\n" + "\n".join(lines[-30:]))
            return found[0]

        renderer = first(lambda line: line.startswith("renderer: "), "the renderer's line")
        between = first(lambda line: line == "a task between the steps", "the task queued by the test")
        services = first(lambda line: "Brindlemoss SDK Initialize" in line, "the services starting")
        self.assertLess(renderer, between)
        self.assertLess(between, services, "the start ran on without giving the browser its thread back")
        # The world's shaders come a part a frame after the first: the world still shows once they are there.
        self.assertFalse(any("only the interface is drawn" in line for line in lines))


class PausedByThePage(PageTest):
    """The page's back button and its going to the background pause the game as a phone's would."""

    HIDE = ("Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});"
            "document.dispatchEvent(new Event('visibilitychange'));")
    SHOW = ("delete document.visibilityState; document.dispatchEvent(new Event('visibilitychange'));")

    def records(self):
        return (self.browser.read_data("analytics/game_analytics.jsonl") or "").count("\n")

    def test_back_and_hiding_pause_the_game_and_it_goes_on_after(self):
        ways = [("back button", lambda b: b.driver.back(), lambda b: b.tap(*[v / 2 for v in b.viewport()])),
                ("hidden page", lambda b: b.driver.execute_script(self.HIDE),
                 lambda b: b.driver.execute_script(self.SHOW))]
        for name, pause, resume in ways:
            with self.subTest(name):
                b = self.browser
                self.start_level_screen()
                width, height = b.viewport()
                b.tap(width / 2, height * 0.6)
                b.wait_frames(5)
                before = self.records()
                pause(b)
                b.wait_console(lambda line: line == "page: paused", "the pause")
                self.assertGreater(self.records(), before, "the game heard the pause (it reports the level's end)")
                first = b.driver.get_screenshot_as_png()
                b.wait_frames(30)  # the page only says it is hidden, so the browser still draws
                self.assertTrue(first == b.driver.get_screenshot_as_png(), "no frame runs while paused")
                resume(b)
                b.wait_console(lambda line: line == "page: resumed", "the game going on")
                b.wait_frames(30)
                self.assertFalse(first == b.driver.get_screenshot_as_png(), "the level rolls on after the pause")


class FillsTheScreen(PageTest):
    """The canvas fills the viewport in either orientation, drawn at the device's pixel ratio."""

    def canvas(self):
        return self.browser.driver.execute_script(
            "const c = document.getElementById('canvas'); return [c.width, c.height, innerWidth, innerHeight,"
            " devicePixelRatio]")

    def assert_fills(self, what):
        width, height, css_width, css_height, ratio = self.canvas()
        self.assertEqual((width, height), (round(css_width * ratio), round(css_height * ratio)), what)

    def setUp(self):
        pass  # each case opens its own browser

    def test_portrait_and_landscape_with_the_level_in_view(self):
        self.browser = browser.Browser(540, 960)
        try:
            self.start_level_screen()
            self.assert_fills("portrait")
            self.assertIsNotNone(ball_centre(self.browser.screenshot()), "the ball shows")
            # The phone turned: the page gets the other shape.
            self.browser.driver.set_window_size(960, 540)
            self.browser.wait_frames(10)
            self.assert_fills("landscape")
            turned = self.browser.screenshot()
            self.assertIsNotNone(ball_centre(turned), "the ball shows after turning")
            # The picture reaches every corner: no unpainted (black or page-coloured) band.
            for x, y in [(2, 2), (turned.width - 3, 2), (2, turned.height - 3), (turned.width - 3, turned.height - 3)]:
                self.assertNotIn(turned.pixel(x, y), [(0, 0, 0), (27, 42, 56)], (x, y))
        finally:
            self.browser.close()

    def test_the_device_pixel_ratio_is_honoured(self):
        self.browser = browser.Browser(400, 700, scale=2)
        try:
            self.browser.open(self.url())
            self.browser.wait_first_frame()
            self.browser.wait_frames(5)
            width, height, css_width, css_height, ratio = self.canvas()
            self.assertEqual(ratio, 2)
            self.assert_fills("at twice the pixels")
        finally:
            self.browser.close()

class InstalledAndOffline(PageTest):
    """The page as a phone's home-screen app: installable, small on the network, then playable offline, and
    a new build taking over at a reload without losing the save."""

    def test_installable_small_and_without_failed_requests(self):
        b = self.browser
        b.open(self.url())
        b.wait_first_frame()
        b.wait_worker(lambda w: w and w["active"] == "activated", "active")
        self.assertEqual(b.cdp("Page.getInstallabilityErrors")["installabilityErrors"], [])
        manifest = b.cdp("Page.getAppManifest")
        self.assertEqual(manifest.get("errors"), [], manifest)
        failed = [line for line in b.console() if "Failed to load resource" in line or "404" in line]
        self.assertEqual(failed, [], "no request of the page fails")

        loads = {os.path.basename(urllib.parse.urlparse(name).path): entry for name, *entry in b.resources()}
        for name in ("index.wasm", "index.data", "index.js"):
            transferred, encoded, decoded = loads[name]
            self.assertLess(encoded, decoded * 0.6, f"{name} came compressed ({encoded} of {decoded} bytes)")
        total = sum(entry[0] for entry in loads.values())
        print(f"first visit: {total} bytes over the network", file=sys.stderr)
        self.assertLessEqual(total, FIRST_VISIT_BYTES, loads)

        # A second visit: every file from the worker's copy, nothing from the network.
        b.open(self.url())
        b.wait_first_frame()
        fetched = [(name, entry[0]) for name, *entry in b.resources() if entry[0] > 0]
        self.assertEqual(fetched, [], "a second visit loads nothing over the network")

    def test_offline_play_keeps_its_save_through_a_new_build(self):
        folder = page_copy(self)
        server = browser.Server(folder)
        url = server.url + "index.html"
        b = self.browser
        b.open(url)
        b.wait_first_frame()
        b.wait_worker(lambda w: w and w["active"] == "activated" and not w["installing"], "active")
        port = server.port
        server.close()  # the network is gone

        b.open(url + "?autoplay=1&seed=1&dump-state=1")
        lines = b.wait_console(lambda line: line.startswith('{"CurrentLevel"'), "the offline level's result")
        played = [e for e in browser.json_lines(lines) if "CurrentLevel" in e][-1]
        b.saved()
        self.assertGreater(played["CoinsCount"], 0, "the level was played and paid")
        b.open(url)
        b.wait_first_frame()  # the game starts with no network

        # The network is back with a new build (one file changed): the new worker installs beside the old
        # one, fetching only what changed, and waits while this page plays.
        with open(os.path.join(folder, "page.js"), "a") as f:
            f.write("// the next build\n")
        before = finish_page.finish(folder)["version"]
        server = browser.Server(folder, port=port)
        self.addCleanup(server.close)
        b.open(url)
        b.wait_first_frame()
        b.wait_worker(lambda w: w and w["waiting"] == "installed", "a new build waiting")
        self.assertIn("page.js", server.requests)
        for unchanged in ("index.wasm", "index.data", "index.js"):
            self.assertNotIn(unchanged, server.requests, f"{unchanged} came from the old build's copy")

        # The next load starts the new build, and the save is still there.
        state = self.saved_state(url)
        self.assertEqual((state["CurrentLevel"], state["CoinsCount"]), (played["CurrentLevel"], played["CoinsCount"]))
        version = b.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "fetch('page-files.json').then((r) => r.json()).then((list) => done(list.version));")
        self.assertEqual(version, before, "the new build took over")
        self.assertEqual(b.worker()["waiting"], None)


# Stand-ins for the phone's vibration motor and screen lock, recording what the page asks of them.
PHONE_STUBS = """
window.vibrations = [];
navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
window.wakeLocks = [];
Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: { request: async (type) => {
  const lock = new EventTarget();
  lock.type = type;
  lock.release = async () => { window.wakeLocks.push('release'); lock.dispatchEvent(new Event('release')); };
  window.wakeLocks.push('request');
  return lock;
} } });
"""


class PhoneHabits(PageTest):
    def test_vibration_and_the_screen_kept_on_while_a_level_plays(self):
        b = self.browser
        b.before_every_page(PHONE_STUBS)
        self.start_level_screen()
        self.assertFalse(b.driver.execute_script("return brindlemoss.screenKeptOn()"), "not before the level")
        width, height = b.viewport()
        b.driver.execute_script("window.vibrations.length = 0")
        b.tap(width / 2, height * 0.6)
        b.wait_frames(2)
        self.assertTrue(b.driver.execute_script("return brindlemoss.screenKeptOn()"), "the level keeps the screen on")
        # Hidden, the page lets the screen go; shown again while the level plays, it takes it back. This comes
        # first, while the level surely still plays (it runs in real time and may end soon after).
        b.driver.execute_script(PausedByThePage.HIDE)
        b.wait_console(lambda line: line == "page: paused", "the pause")
        self.assertFalse(b.driver.execute_script("return brindlemoss.screenKeptOn()"))
        b.driver.execute_script(PausedByThePage.SHOW)
        b.wait_console(lambda line: line == "page: resumed", "the game going on")
        b.wait_frames(2)
        self.assertTrue(b.driver.execute_script("return brindlemoss.screenKeptOn()"))
        # The level may end later (and let the screen go again): what matters is the order up to here.
        self.assertEqual(b.driver.execute_script("return window.wakeLocks")[:3], ["request", "release", "request"])
        b.drag((width * 0.5, height * 0.7), (width * 0.3, height * 0.7), steps=30)
        pulses = b.driver.execute_script("return window.vibrations")
        self.assertTrue(pulses, "the game's pulses reached the vibration motor")
        self.assertTrue(all(isinstance(p, list) and all(ms > 0 for ms in p) for p in pulses), pulses)

    def test_the_canvas_keeps_clear_of_the_notch(self):
        b = self.browser
        try:
            b.cdp("Emulation.setSafeAreaInsetsOverride", {"insets": {"top": 40, "bottom": 30, "left": 0, "right": 0}})
        except Exception as error:  # noqa: BLE001 (a browser without the override)
            self.skipTest(f"this browser cannot pretend to have a notch: {error}")
        b.open(self.url())
        b.wait_first_frame()
        b.wait_frames(5)
        top, bottom, width, height, inner_height, ratio = b.driver.execute_script(
            "const c = document.getElementById('canvas'); const r = c.getBoundingClientRect();"
            "return [r.top, r.bottom, c.width, c.height, innerHeight, devicePixelRatio]")
        self.assertEqual((top, inner_height - bottom), (40, 30), "the insets are left clear")
        self.assertEqual(height, round((bottom - top) * ratio), "the program draws the canvas's own size")


class CrashReports(PageTest):
    """A fatal error in the page leaves crash/fatal-<time>.txt in the data directory, as the desktop does when
    it dies of a signal, once the player has agreed to crash collection."""

    def test_a_fatal_error_leaves_a_report_for_the_next_start(self):
        cases = [
            ("an exception out of a frame", True, "GLctx.clear = () => { throw new Error('the GPU went away'); };",
             "fatal error (Error: the GPU went away)\n"),
            ("the program aborting", True, "abort('out of memory');", "fatal error (out of memory)\n"),
            ("no consent to crash collection", False, "abort('out of memory');", None),
        ]
        for name, consent, fault, first_line in cases:
            with self.subTest(name):
                b = self.browser = browser.Browser()
                self.addCleanup(b.close)
                if consent:
                    self.start_level_screen()
                else:
                    b.open(self.url())
                    b.wait_first_frame()
                b.driver.execute_script("setTimeout(() => { " + fault + " }, 0)")
                status = lambda: b.driver.execute_script("return document.getElementById('status').textContent")
                b.wait_frames(10)
                self.assertIn("The game stopped", status())
                b.saved()
                b.open(self.url())
                b.wait_first_frame()
                reports = [n for n in (b.driver.execute_script(
                    "try { return brindlemoss.list('crash'); } catch (e) { return []; }") or [])
                    if n.startswith("fatal-") and n.endswith(".txt")]
                if first_line is None:
                    self.assertEqual(reports, [])
                    continue
                self.assertEqual(len(reports), 1, reports)
                text = b.read_data("crash/" + reports[0])
                self.assertTrue(text.startswith(first_line), text)
                self.assertIn("custom keys:\n", text)
                b.close()


class SamePlayerAsTheDesktop(PageTest):
    # Cube counts may part where the two platforms' maths libraries (musl's and glibc's sin, cos...) round
    # a last bit differently; which levels are won must not.
    def test_the_built_in_player_wins_the_same_levels(self):
        if not os.environ.get("BRINDLEMOSS_DESKTOP"):
            self.skipTest("no desktop program to compare with (--desktop)")
        page = self.autoplay(4, 1)
        with tempfile.TemporaryDirectory() as data:
            run = subprocess.run([os.environ["BRINDLEMOSS_DESKTOP"], "--headless", "--autoplay", "4", "--seed", "1",
                                  "--data-dir", data], capture_output=True, text=True, timeout=600, check=True)
        desktop = [json.loads(line) for line in run.stdout.splitlines() if line.startswith('{"level"')]
        keys = ("level", "template", "result")
        self.assertEqual([tuple(r[k] for k in keys) for r in page], [tuple(r[k] for k in keys) for r in desktop])
        for p, d in zip(page, desktop):
            print(f"level {p['level']}: cubes page {p['cubes']} desktop {d['cubes']}, "
                  f"coins page {p['coins']} desktop {d['coins']}", file=sys.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--desktop", help="the desktop program, to compare the built-in player's levels")
    known, rest = parser.parse_known_args()
    if known.desktop:
        os.environ["BRINDLEMOSS_DESKTOP"] = os.path.abspath(known.desktop)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
