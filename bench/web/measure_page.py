"""Measures the web page (build/web) in headless Chromium on this machine: the time to the first frame
from an empty browser cache, the frames per second of a level waiting and in play, the game's own
milliseconds a frame in play (measured by the page around the frame function with performance.now()), and
the milliseconds a frame of the built-in player's levels, headless, beside the desktop program's.

    python3 bench/web/measure_page.py [--runs N] [--seconds S] [--desktop PROGRAM] [--levels N]

Each run uses a fresh browser profile (nothing cached); the medians are printed last.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))

import browser  # noqa: E402



def fps(b, seconds):
    start = time.monotonic()
    frames = b.driver.execute_async_script(
        "const done = arguments[arguments.length - 1]; const seconds = arguments[0];"
        "const end = performance.now() + seconds * 1000; let frames = 0;"
        "function tick(now) { frames++; if (now >= end) done(frames); else requestAnimationFrame(tick); }"
        "requestAnimationFrame(tick);", seconds)
    return frames / (time.monotonic() - start)


def to_the_level(b):
    """Agrees on the consent screen and closes the first daily reward, as tests/web does, so that the level's
    start screen shows."""
    b.wait_console(lambda line: "Check GDPR: need show" in line, "the consent screen")
    b.wait_frames(10)
    width, height = b.viewport()
    b.tap(width * 0.195, height * 0.567)
    b.wait_frames(5)
    b.tap(width * 0.5, height * 0.781)
    b.wait_console(lambda line: "InstantiateLevel" in line, "the level")
    b.wait_frames(60)
    scale = min(width / 540, height / 960)
    b.tap(width / 2 - 115 * scale, height / 2 + 130 * scale)
    b.wait_frames(30)
    b.tap(width / 2, height / 2 + 260 * scale)
    b.wait_frames(30)


def game_ms(b, since):
    """The median of the game's own frame milliseconds measured after the since-th frame."""
    frames = b.driver.execute_script("return brindlemoss.frames()")
    times = frames["times"][-(frames["total"] - since):] if frames["total"] > since else []
    return statistics.median(times) if times else float("nan")


def autoplay_ms_per_frame(summary):
    """Milliseconds of real time per 1/60 s frame of the built-in player's headless run."""
    return summary["wall_seconds"] * 1000 / (summary["sim_seconds"] * 60)


def page_autoplay(server, levels):
    b = browser.Browser()
    try:
        b.open(server.url + f"index.html?autoplay={levels}&seed=1")
        lines = b.wait_console(lambda line: line.startswith('{"summary"'), "the built-in player's summary")
        return [json.loads(line) for line in lines if line.startswith('{"summary"')][-1]["summary"]
    finally:
        b.close()


def desktop_autoplay(program, levels):
    with tempfile.TemporaryDirectory() as data:
        run = subprocess.run([program, "--headless", "--autoplay", str(levels), "--seed", "1", "--data-dir", data],
                             capture_output=True, text=True, check=True, timeout=900)
    return [json.loads(line) for line in run.stdout.splitlines() if line.startswith('{"summary"')][-1]["summary"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--desktop", help="the desktop program, for the built-in player's milliseconds a frame")
    parser.add_argument("--levels", type=int, default=16)
    options = parser.parse_args()
    server = browser.Server(os.path.join(ROOT, "build", "web"))
    first, waiting, playing, own = [], [], [], []
    try:
        for run in range(options.runs):
            b = browser.Browser()
            try:
                b.open(server.url + "index.html")
                first.append(b.wait_first_frame())
                to_the_level(b)
                waiting.append(fps(b, options.seconds))
                width, height = b.viewport()
                b.tap(width / 2, height * 0.6)
                b.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
                    "type": "touchStart", "touchPoints": [{"x": width / 2, "y": height * 0.7, "id": 0}]})
                since = b.driver.execute_script("return brindlemoss.frames().total")
                playing.append(fps(b, options.seconds))
                own.append(game_ms(b, since))
                b.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
            finally:
                b.close()
            print(f"run {run + 1}: first frame {first[-1]:.0f} ms, {waiting[-1]:.1f} fps waiting, "
                  f"{playing[-1]:.1f} fps in play, the game's own {own[-1]:.2f} ms a frame", flush=True)
        page_runs = [autoplay_ms_per_frame(page_autoplay(server, options.levels)) for _ in range(options.runs)]
    finally:
        server.close()
    print(f"median: first frame {statistics.median(first):.0f} ms, {statistics.median(waiting):.1f} fps waiting, "
          f"{statistics.median(playing):.1f} fps in play, the game's own {statistics.median(own):.2f} ms a frame")
    line = f"built-in player, {options.levels} levels headless: page {statistics.median(page_runs):.3f} ms a frame"
    if options.desktop:
        desktop_runs = [autoplay_ms_per_frame(desktop_autoplay(options.desktop, options.levels))
                        for _ in range(options.runs)]
        line += f", desktop {statistics.median(desktop_runs):.3f} ms a frame"
    print(line)


if __name__ == "__main__":
    main()
