#!/usr/bin/env python3
"""How fast the built-in player simulates: simulated seconds per wall second of a headless run, for two builds
measured alternately (so a busy moment of the machine falls on both), with the medians.

    python3 bench/autoplay_speed.py --against c39994a            # builds that commit once, then compares
    python3 bench/autoplay_speed.py --base OTHER_BINARY --runs 9 --levels 48 --seed 1

Each run is `BINARY --headless --autoplay LEVELS --seed SEED` on a fresh data directory. Three figures a build: the
run's own (its summary line's sim_seconds over wall_seconds, the clock around the levels) and the whole process
(start to exit, as a person timing the command sees it), and the processor time of all its threads (what a
machine full of simulated players pays for one). The runs must agree on every JSON line but wall_seconds;
when they do not, it says so, since a faster build that plays differently is not the same game.
"""
import argparse
import json
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tarfile
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WALL = re.compile(r',"wall_seconds":[0-9.]+')


def build_commit(rev):
    """The Release program of commit rev, built once under build/bench-base/<commit>."""
    commit = subprocess.run(["git", "-C", ROOT, "rev-parse", rev], check=True, capture_output=True,
                            text=True).stdout.strip()
    source = os.path.join(ROOT, "build", "bench-base", commit)
    binary = os.path.join(source, "build", "release", "brindlemoss-ball")
    if os.path.exists(binary):
        return binary
    os.makedirs(source, exist_ok=True)
    archive = subprocess.run(["git", "-C", ROOT, "archive", "--format=tar", commit], check=True,
                             capture_output=True).stdout
    with tempfile.TemporaryFile() as f:
        f.write(archive)
        f.seek(0)
        with tarfile.open(fileobj=f) as tar:
            tar.extractall(source)
    print("building %s in %s ..." % (commit[:12], os.path.relpath(source, ROOT)), file=sys.stderr)
    subprocess.run(["cmake", "--preset", "release"], cwd=source, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "build/release", "--target", "brindlemoss-ball"], cwd=source, check=True,
                   stdout=subprocess.DEVNULL)
    return binary


def run_once(binary, levels, seed):
    data = tempfile.mkdtemp(prefix="autoplay-speed-")
    try:
        cpu_before = resource.getrusage(resource.RUSAGE_CHILDREN)
        started = time.perf_counter()
        done = subprocess.run([binary, "--headless", "--autoplay", str(levels), "--seed", str(seed), "--data-dir",
                               data], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        whole = time.perf_counter() - started
        cpu_after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (cpu_after.ru_utime - cpu_before.ru_utime) + (cpu_after.ru_stime - cpu_before.ru_stime)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    lines = done.stdout.strip().splitlines()
    if done.returncode != 0 or not lines:
        sys.exit("%s exited %d without its summary" % (binary, done.returncode))
    summary = json.loads(lines[-1])["summary"]
    return summary["sim_seconds"], summary["wall_seconds"], whole, cpu, WALL.sub("", done.stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "brindlemoss-ball"),
                        help="the build measured (default: this tree's Release build)")
    which = parser.add_mutually_exclusive_group(required=True)
    which.add_argument("--base", help="the program it is compared with")
    which.add_argument("--against", metavar="REV", help="a commit to build and compare with")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--levels", type=int, default=16)
    parser.add_argument("--seed", type=int, default=2)
    args = parser.parse_args()
    base = build_commit(args.against) if args.against else args.base
    builds = [("base", base), ("this", args.binary)]
    results = {name: [] for name, _ in builds}
    outputs = {}
    for _ in range(args.runs):
        for name, binary in builds:
            sim, wall, whole, cpu, text = run_once(binary, args.levels, args.seed)
            results[name].append((sim, wall, whole, cpu))
            outputs.setdefault(name, text)
    print("--headless --autoplay %d --seed %d, %d runs each, alternating (medians)" % (args.levels, args.seed,
                                                                                       args.runs))
    ratios = {}
    for name, binary in builds:
        rows = results[name]
        sim = rows[0][0]
        wall = statistics.median(r[1] for r in rows)
        whole = statistics.median(r[2] for r in rows)
        cpu = statistics.median(r[3] for r in rows)
        ratios[name] = (sim / wall if wall > 0 else float("inf"), sim / whole, sim / cpu)
        print("  %-4s %s\n       %.1f simulated s; the run's clock %.2f s = %.0fx; whole process %.1f ms = %.0fx;"
              " processor time (all threads) %.1f ms = %.0fx" % (
                  name, binary, sim, wall, ratios[name][0], whole * 1000, ratios[name][1], cpu * 1000,
                  ratios[name][2]))
    print("  this / base: %.2fx by the run's clock, %.2fx by the whole process, %.2fx by processor time" % (
        ratios["this"][0] / ratios["base"][0], ratios["this"][1] / ratios["base"][1],
        ratios["this"][2] / ratios["base"][2]))
    if outputs["this"] != outputs["base"]:
        print("  the two builds played differently: their JSON lines differ (as they must where they ship other levels)")


if __name__ == "__main__":
    main()
