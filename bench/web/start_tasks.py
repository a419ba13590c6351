"""Where the web page's start-up spends the browser's main thread: loads the page (build/web, or the given
folder) in headless Chromium from an empty cache with a DevTools trace and V8's sampling profiler on, waits
for the first frame and a little more, and lists every main-thread task longer than the threshold with the
functions its time went to (the program's own names where the build kept them: link with
--profiling-funcs for that). The browser has Lighthouse's phone screen (412 x 823 at a pixel ratio of 1.75)
and draws WebGL in a GPU process, as Lighthouse's does. At the end the tasks of each run are summed as Lighthouse sums blocking time
(each task's part beyond 50 ms, after the processor slowdown given, 4 by default as its mobile preset).

    python3 bench/web/start_tasks.py [FOLDER] [--runs N] [--threshold MS] [--top N] [--slowdown X]

The figures are this machine's, unthrottled: run it when the machine is idle (uptime) and compare medians.
"""

import argparse
import collections
import json
import os
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))

import browser  # noqa: E402

CATEGORIES = ",".join(["devtools.timeline", "disabled-by-default-devtools.timeline", "v8.execute", "toplevel",
                       "disabled-by-default-v8.cpu_profiler", "blink.user_timing", "loading"])
TASK_NAMES = {"RunTask", "ThreadControllerImpl::RunTask"}
# Frames that stand for time spent outside any function.
IDLE_FRAMES = {"(idle)", "(program)", "(root)", "(garbage collector)"}
# How long after the first frame the trace goes on (the tasks right after it count too).
AFTER_FIRST_FRAME_S = 2


def trace_events(b):
    events = []
    for entry in b.driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message.get("method") == "Tracing.dataCollected":
            events.append(message["params"])
    return events


def main_thread(events):
    """(pid, tid) of the page's main thread: the renderer's main thread that ran the program's script."""
    names = {(e["pid"], e["tid"]): e["args"]["name"] for e in events
             if e.get("ph") == "M" and e.get("name") == "thread_name"}
    busy = collections.Counter()
    for e in events:
        url = ((e.get("args") or {}).get("data") or {}).get("url") or ""
        if url.endswith("/index.js") and names.get((e["pid"], e["tid"])) == "CrRendererMain":
            busy[e["pid"], e["tid"]] += e.get("dur", 0) + 1
    return busy.most_common(1)[0][0]


def samples_of(events, pid, tid):
    """V8's samples on the thread as (time in µs, [function names from the outermost in])."""
    nodes, parents, clocks, result = {}, {}, {}, []
    # The profile starts on the thread it samples (its chunks come from V8's sampling thread); where that start is
    # missing from the trace, every profile of the process is read and the caller picks by time.
    mine = {e.get("id") for e in events if e.get("name") == "Profile" and e.get("pid") == pid and e.get("tid") == tid}
    if not any(e.get("name") == "ProfileChunk" and e.get("pid") == pid and e.get("id") in mine for e in events):
        mine = {e.get("id") for e in events if e.get("name") == "ProfileChunk" and e.get("pid") == pid}
    for e in events:
        if e.get("pid") != pid or e.get("id") not in mine or e.get("name") not in ("Profile", "ProfileChunk"):
            continue
        data = e["args"]["data"]
        key = e.get("id")
        if e["name"] == "Profile":
            clocks[key] = data["startTime"]
            continue
        profile = data.get("cpuProfile", {})
        for node in profile.get("nodes", []):
            frame = node["callFrame"]
            name = frame.get("functionName") or "(anonymous)"
            url = frame.get("url") or ""
            # The page's scripts are named by their file; the program's functions (wasm://) by themselves.
            if url and not url.startswith("wasm:") and not name.startswith("("):
                name += " [" + url.rsplit("/", 1)[-1] + "]"
            nodes[key, node["id"]] = name
            if "parent" in node:
                parents[key, node["id"]] = (key, node["parent"])
        clock = clocks.get(key, 0)
        for sample, delta in zip(profile.get("samples", []), data.get("timeDeltas", [])):
            clock += delta
            stack, node = [], (key, sample)
            while node in nodes:
                stack.append(short(nodes[node]))
                node = parents.get(node)
            result.append((clock, stack[::-1]))
        clocks[key] = clock
    return result


def long_tasks(events, pid, tid, since, threshold_ms):
    tasks = [e for e in events if e.get("pid") == pid and e.get("tid") == tid and e.get("ph") == "X"
             and e.get("name") in TASK_NAMES and e["ts"] >= since]
    tasks.sort(key=lambda e: e["ts"])
    outer, end = [], -1
    for task in tasks:
        if task["ts"] >= end:
            outer.append(task)
            end = task["ts"] + task.get("dur", 0)
    return [t for t in outer if t.get("dur", 0) / 1000 >= threshold_ms], outer


def marks_in(events, pid, task):
    start, end = task["ts"], task["ts"] + task["dur"]
    return [e["name"] for e in events if e.get("pid") == pid and "user_timing" in e.get("cat", "")
            and start <= e["ts"] <= end and e.get("ph") in ("R", "I", "n", "b")]


def short(name):
    """A C++ function's name without its parameters."""
    kept = name.replace("(anonymous namespace)", "{anon}").replace("(anonymous)", "{anonymous}")
    cut = kept.find("(") if not kept.startswith("(") else -1
    if cut > 0:
        kept = kept[:cut]
    return kept.replace("{anon}", "(anonymous namespace)").replace("{anonymous}", "(anonymous)")


def describe(task, samples, top):
    start, end = task["ts"], task["ts"] + task["dur"]
    inside = [stack for at, stack in samples if start <= at <= end]
    if not inside:
        return "    (no samples)"
    share = task["dur"] / 1000 / len(inside)
    own, under = collections.Counter(), collections.Counter()
    for stack in inside:
        leaf = stack[-1] if stack else "(none)"
        own[leaf] += 1
        for name in set(stack):
            if name not in IDLE_FRAMES:
                under[name] += 1
    lines = ["    own time: " + ", ".join(f"{n} {c * share:.1f}" for n, c in own.most_common(top))]
    # The program's own functions (the page's scripts are named with their file) with the most time under them.
    program = [(n, c) for n, c in under.most_common() if "[" not in n and not n.startswith("js-to-wasm")
               and not n.startswith("wasm-to-js") and n != "(anonymous)"][:top * 3]
    lines.append("    under: " + ", ".join(f"{n} {c * share:.1f}" for n, c in program))
    return "\n".join(lines)


# Lighthouse's phone: its screen in CSS pixels and its pixel ratio.
PHONE = (412, 823, 1.75)


def one_run(server, threshold, top, slowdown, flags=()):
    width, height, scale = PHONE
    b = browser.Browser(width, height, scale, trace_categories=CATEGORIES, gpu_process=True, extra_flags=flags)
    try:
        b.open(server.url + "index.html")
        b.wait_first_frame()
        time.sleep(AFTER_FIRST_FRAME_S)
        events = trace_events(b)
    finally:
        b.close()
    pid, tid = main_thread(events)
    navigation = [e["ts"] for e in events if e.get("name") == "navigationStart" and e.get("pid") == pid]
    since = min(navigation) if navigation else 0
    samples = samples_of(events, pid, tid)
    if not samples:
        print(f"  (no samples from V8's profiler for thread {pid}/{tid}: "
              f"{sum(1 for e in events if e.get('name') == 'ProfileChunk')} chunks in the trace)")
    shown, every = long_tasks(events, pid, tid, since, threshold)
    for task in shown:
        marks = marks_in(events, pid, task)
        print(f"  task at {(task['ts'] - since) / 1000:7.0f} ms: {task['dur'] / 1000:6.1f} ms"
              + (f"  marks: {', '.join(marks)}" if marks else ""))
        print(describe(task, samples, top))
    durations = [t.get("dur", 0) / 1000 for t in every]
    blocking = sum(max(0.0, d * slowdown - 50) for d in durations)
    longest = max(durations) if durations else 0
    over = sum(1 for d in durations if d >= threshold)
    return longest, over, blocking


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder", nargs="?", default=os.path.join(ROOT, "build", "web"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--threshold", type=float, default=30.0, help="list tasks at least this long (ms)")
    parser.add_argument("--top", type=int, default=6)
    parser.add_argument("--slowdown", type=float, default=4.0)
    parser.add_argument("--browser-flag", action="append", default=[], help="another flag for Chromium")
    options = parser.parse_args()
    server = browser.Server(options.folder)
    results = []
    try:
        for run in range(options.runs):
            print(f"run {run + 1}:", flush=True)
            longest, over, blocking = one_run(server, options.threshold, options.top, options.slowdown, options.browser_flag)
            results.append((longest, over, blocking))
            print(f"  longest task {longest:.1f} ms, {over} at least {options.threshold:.0f} ms, "
                  f"blocking at {options.slowdown:g}x {blocking:.0f} ms", flush=True)
    finally:
        server.close()
    print(f"median: longest task {statistics.median(r[0] for r in results):.1f} ms, "
          f"{statistics.median(r[1] for r in results):g} tasks at least {options.threshold:.0f} ms, "
          f"blocking at {options.slowdown:g}x {statistics.median(r[2] for r in results):.0f} ms")


if __name__ == "__main__":
    main()
