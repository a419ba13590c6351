"""Measures the web page (build/web) in headless Chromium on this machine: the time to the first frame
from an empty browser cache, and the frames per second of a level waiting and in play.

    python3 bench/web/measure_page.py [--runs N] [--seconds S]

Each run uses a fresh browser profile (nothing cached); the medians are printed last.
"""

import argparse
import os
import statistics
import sys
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=5.0)
    options = parser.parse_args()
    server = browser.Server(os.path.join(ROOT, "build", "web"))
    first, waiting, playing = [], [], []
    try:
        for run in range(options.runs):
            b = browser.Browser()
            try:
                b.open(server.url + "index.html")
                first.append(b.wait_first_frame())
                waiting.append(fps(b, options.seconds))
                width, height = b.viewport()
                b.tap(width / 2, height * 0.6)
                b.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
                    "type": "touchStart", "touchPoints": [{"x": width / 2, "y": height * 0.7, "id": 0}]})
                playing.append(fps(b, options.seconds))
                b.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
            finally:
                b.close()
            print(f"run {run + 1}: first frame {first[-1]:.0f} ms, {waiting[-1]:.1f} fps waiting, "
                  f"{playing[-1]:.1f} fps in play", flush=True)
    finally:
        server.close()
    print(f"median: first frame {statistics.median(first):.0f} ms, {statistics.median(waiting):.1f} fps waiting, "
          f"{statistics.median(playing):.1f} fps in play")


if __name__ == "__main__":
    main()
