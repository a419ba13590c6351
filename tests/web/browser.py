"""Headless Chromium driving the game's web page (build/web): a local server for the page, a browser
with a fresh profile, touches sent as the phone's would be, the page's console and its screenshots."""

import json
import os
import shutil
import sys
import tempfile
import time

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

import png

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "web"))
import serve  # noqa: E402

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
# How long a page may take to do what a test waits for; generous, for a loaded two-core machine.
PATIENCE = 120


class _RecordingHandler(serve.PageHandler):
    def send_head(self):
        self.server.requests.append(self.path.split("?", 1)[0].lstrip("/"))
        return super().send_head()


class Server(serve.Server):
    """Serves a folder on 127.0.0.1 (at a free port, or the given one: the same origin keeps its saves and
    its service worker), as scripts/web serves the page (web/serve.py). requests lists the files asked for."""

    def __init__(self, folder, port=0):
        super().__init__(folder, port=port, handler=_RecordingHandler)
        self._httpd.requests = self.requests = []
        self.port = self._httpd.server_address[1]


class Browser:
    """One headless Chromium with its own profile (its IndexedDB is the game's saved data)."""

    def __init__(self, width=540, height=960, scale=1, extra_flags=(), trace_categories=None, gpu_process=False):
        """trace_categories (comma-separated): a DevTools trace of those kept in the "performance" log.
        gpu_process: WebGL drawn in a GPU process (software still), as Lighthouse's browser does, rather than
        in the page's own process."""
        self.profile = tempfile.mkdtemp(prefix="brindlemoss-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        flags = ["--headless"] + ([] if gpu_process else ["--disable-gpu"]) + ["--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--use-gl=angle", "--use-angle=swiftshader",
                 "--enable-unsafe-swiftshader",
                 f"--window-size={width},{height}", f"--force-device-scale-factor={scale}",
                 f"--user-data-dir={self.profile}"]
        flags += list(extra_flags)
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        for flag in flags:
            options.add_argument(flag)
        logs = {"browser": "ALL"}
        if trace_categories:
            logs["performance"] = "ALL"
            options.add_experimental_option("perfLoggingPrefs", {"enableNetwork": False, "enablePage": False,
                                                                 "traceCategories": trace_categories})
        options.set_capability("goog:loggingPrefs", logs)
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_script_timeout(PATIENCE)
        self.driver.set_page_load_timeout(PATIENCE)
        self._console = []

    def close(self):
        if self.driver is None:
            return
        try:
            self.driver.quit()
        finally:
            self.driver = None
            shutil.rmtree(self.profile, ignore_errors=True)

    # --- the page's console ------------------------------------------------------------------------
    def console(self):
        """Every console line so far (the text the program printed, without the browser's quoting)."""
        for entry in self.driver.get_log("browser"):
            message = entry["message"]
            # "URL LINE:COL "text"" for console calls; the text is a JSON string literal.
            quote = message.find(' "')
            if quote >= 0 and message.endswith('"'):
                try:
                    message = json.loads(message[quote + 1:])
                except ValueError:
                    pass
            self._console.append(message)
        return list(self._console)

    def wait_console(self, predicate, what):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            lines = self.console()
            if any(predicate(line) for line in lines):
                return lines
            time.sleep(0.1)
        raise AssertionError(f"the console never showed {what}; it showed:\n" + "\n".join(self.console()[-40:]))

    # --- the page ----------------------------------------------------------------------------------
    def open(self, url):
        self._console = []
        self.driver.get(url)

    def wait_first_frame(self):
        try:
            WebDriverWait(self.driver, PATIENCE, poll_frequency=0.05).until(
                lambda d: d.execute_script("return window.brindlemossFirstFrameMs || null"))
        except TimeoutException:
            raise AssertionError("the page never drew its first frame; console:\n" + "\n".join(self.console()[-40:]))
        return self.driver.execute_script("return window.brindlemossFirstFrameMs")

    def wait_frames(self, count):
        """Lets the page draw count more animation frames."""
        self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1]; let left = arguments[0];"
            "function next() { if (--left <= 0) done(); else requestAnimationFrame(next); }"
            "requestAnimationFrame(next);", count)

    def saved(self):
        """Waits until the copies of the data directory to IndexedDB that the page started by itself have
        ended (it starts one after every task that wrote a file there)."""
        self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1]; brindlemoss.idle().then(() => done(true));")

    def read_data(self, name):
        return self.driver.execute_script("try { return brindlemoss.read(arguments[0]); } catch (e) { return null; }", name)

    def screenshot(self):
        return png.decode(self.driver.get_screenshot_as_png())

    def audio_state(self):
        """The state of the page's audio context ("suspended" until a touch lets it play), or None."""
        return self.driver.execute_script(
            "const sdl = window.Module && Module.SDL2; return sdl && sdl.audioContext ? sdl.audioContext.state : null")

    def viewport(self):
        return self.driver.execute_script("return [innerWidth, innerHeight]")

    def cdp(self, command, params=None):
        return self.driver.execute_cdp_cmd(command, params or {})

    def before_every_page(self, script):
        """Runs script in every page this browser opens from now on, before the page's own."""
        self.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": script})

    def worker(self):
        """The page's service worker registration as {active, waiting, installing} states (None if none)."""
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "if (!navigator.serviceWorker) { done(null); return; }"
            "navigator.serviceWorker.getRegistration().then((r) => done(r ? {"
            "  active: r.active && r.active.state, waiting: r.waiting && r.waiting.state,"
            "  installing: r.installing && r.installing.state} : null), () => done(null));")

    def wait_worker(self, predicate, what):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            state = self.worker()
            if predicate(state):
                return state
            time.sleep(0.1)
        raise AssertionError(f"the service worker never got {what}; it is {self.worker()}")

    def resources(self):
        """The page's own loads: (name, bytes over the network, bytes of the body as sent, as decoded)."""
        return self.driver.execute_script(
            "return [performance.getEntriesByType('navigation')[0]].concat(performance.getEntriesByType('resource'))"
            ".map((e) => [e.name, e.transferSize, e.encodedBodySize, e.decodedBodySize]);")

    # --- touches, as a phone's browser sends them --------------------------------------------------
    def _touch(self, kind, points):
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"x": x, "y": y, "id": 0} for x, y in points]})

    def tap(self, x, y):
        self._touch("touchStart", [(x, y)])
        self.wait_frames(3)
        self._touch("touchEnd", [])
        self.wait_frames(3)

    def drag(self, start, end, steps=20):
        (x0, y0), (x1, y1) = start, end
        self._touch("touchStart", [(x0, y0)])
        self.wait_frames(2)
        for i in range(1, steps + 1):
            self._touch("touchMove", [(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)])
            self.wait_frames(2)
        self._touch("touchEnd", [])
        self.wait_frames(2)


def json_lines(lines):
    """The program's JSON lines among the console's."""
    found = []
    for line in lines:
        if line.startswith("{"):
            try:
                found.append(json.loads(line))
            except ValueError:
                pass
    return found
