"""Lighthouse (12.2.3, the version pinned in tests/web/lighthouse) on the web page (build/web, served as
scripts/web serves it), with its mobile preset (simulated slow 4G, 4x slower processor) in Debian's
Chromium: prints the scores and the figures behind them, and fails when one is below the page's bar.

    python3 tests/web/lighthouse_check.py [--runs N] [--json-dir DIR] [--strict]

Lighthouse is installed with npm ci into the web cache ($BRINDLEMOSS_WEB_CACHE, as scripts/web), once
per lockfile. The performance figures come from a real page load timed on this machine, so they vary
from run to run: the check takes the median of several runs, as Lighthouse's authors advise.

The test suite must pass on a small machine under load, so there only what does not depend on the machine's speed
fails the check: the accessibility, best-practice and SEO scores and the bytes a first visit transfers. The
performance score and the blocking time are printed beside their bar; --strict (the benchmark's way, on an idle
machine) fails on them too.
"""

import argparse
import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import browser  # noqa: E402

PACKAGE_DIR = os.path.join(HERE, "lighthouse")
# The page's bar: each category's score at least this, the blocking time under its limit and a first visit no
# heavier than this. Scores and figures that come from timing the load are only checked with --strict.
MINIMUM_SCORES = {"performance": 0.95, "accessibility": 0.95, "best-practices": 1.0, "seo": 0.9}
TIMED_SCORES = {"performance"}
MAXIMUM_BLOCKING_MS = 200
MAXIMUM_FIRST_VISIT_BYTES = 1_600_000
FIGURES = [("first-contentful-paint", "first contentful paint", "ms"),
           ("largest-contentful-paint", "largest contentful paint", "ms"),
           ("speed-index", "speed index", "ms"), ("total-blocking-time", "total blocking time", "ms"),
           ("interactive", "time to interactive", "ms"), ("mainthread-work-breakdown", "main-thread work", "ms"),
           ("bootup-time", "script start-up", "ms"), ("total-byte-weight", "transferred", "bytes")]


def cache_root():
    base = os.environ.get("BRINDLEMOSS_WEB_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "brindlemoss-ball", "web")
    return base


def install_lighthouse():
    """The lighthouse program, installed from the lockfile with npm ci unless that install is there."""
    with open(os.path.join(PACKAGE_DIR, "package-lock.json"), "rb") as f:
        key = hashlib.sha256(f.read()).hexdigest()[:12]
    target = os.path.join(cache_root(), f"lighthouse-{key}")
    program = os.path.join(target, "node_modules", ".bin", "lighthouse")
    if os.path.exists(os.path.join(target, ".complete")):
        return program
    npm = shutil.which("npm")
    if not npm:
        raise SystemExit("lighthouse_check: npm is missing (Debian's npm, or Node.js's own)")
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(target)
    for name in ("package.json", "package-lock.json"):
        shutil.copy(os.path.join(PACKAGE_DIR, name), target)
    subprocess.run([npm, "ci", "--no-audit", "--no-fund", "--loglevel=error"], cwd=target, check=True)
    open(os.path.join(target, ".complete"), "w").close()
    return program


def run_once(program, url, output):
    flags = ["--headless=new", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
             "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")
    subprocess.run([program, url, "--chrome-path=" + browser.CHROMIUM, "--chrome-flags=" + " ".join(flags),
                    "--output=json", "--output-path=" + output, "--quiet"], check=True, timeout=600)
    with open(output) as f:
        return json.load(f)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--json-dir", help="keep each run's report there")
    parser.add_argument("--strict", action="store_true", help="fail on the timed figures too (an idle machine)")
    options = parser.parse_args()
    if not os.path.exists(os.path.join(ROOT, "build", "web", "sw.js")):
        raise SystemExit("lighthouse_check: build/web is not a finished page: run ./scripts/web --build-only")
    program = install_lighthouse()
    server = browser.Server(os.path.join(ROOT, "build", "web"))
    reports = []
    work = options.json_dir or tempfile.mkdtemp(prefix="brindlemoss-lighthouse-")
    os.makedirs(work, exist_ok=True)
    try:
        for run in range(options.runs):
            report = run_once(program, server.url + "index.html", os.path.join(work, f"run-{run + 1}.json"))
            reports.append(report)
            scores = {k: v["score"] for k, v in report["categories"].items()}
            print(f"lighthouse run {run + 1}: " + ", ".join(f"{k} {v:.2f}" for k, v in scores.items()), flush=True)
    finally:
        server.close()
        if not options.json_dir:
            shutil.rmtree(work, ignore_errors=True)

    median_scores = {name: statistics.median(r["categories"][name]["score"] for r in reports) for name in MINIMUM_SCORES}
    print("lighthouse median scores: " + ", ".join(f"{k} {v:.2f}" for k, v in median_scores.items()))
    figures = {}
    for key, label, unit in FIGURES:
        figures[key] = statistics.median(r["audits"][key]["numericValue"] for r in reports)
        print(f"  {label}: {figures[key]:.0f} {unit}")
    for report in reports[-1:]:
        for ref in report["categories"]["accessibility"]["auditRefs"] + report["categories"]["best-practices"]["auditRefs"] \
                + report["categories"]["seo"]["auditRefs"]:
            audit = report["audits"][ref["id"]]
            if ref["weight"] and audit.get("score") is not None and audit["score"] < 1:
                print(f"  failed audit: {ref['id']}: {audit.get('title')}")

    problems, timed = [], []
    for name, least in MINIMUM_SCORES.items():
        if median_scores[name] < least:
            (timed if name in TIMED_SCORES else problems).append(f"{name} {median_scores[name]:.2f} < {least}")
    if figures["total-blocking-time"] >= MAXIMUM_BLOCKING_MS:
        timed.append(f"total blocking time {figures['total-blocking-time']:.0f} ms >= {MAXIMUM_BLOCKING_MS} ms")
    if figures["total-byte-weight"] > MAXIMUM_FIRST_VISIT_BYTES:
        problems.append(f"first visit {figures['total-byte-weight']:.0f} bytes > {MAXIMUM_FIRST_VISIT_BYTES}")
    if timed:
        print("lighthouse: timed figures below the page's bar on this machine: " + "; ".join(timed))
        if options.strict:
            problems += timed
    if problems:
        print("lighthouse: below the page's bar: " + "; ".join(problems))
        print("0 passed, 1 failed")
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
