"""The cohort report on a real Dask cluster on this machine: a scheduler and two workers on 127.0.0.1, one of
them killed in the middle of the run, and the same table as the local cluster gives.

It plays the game by the path in BRINDLEMOSS_GAME_BINARY (default: the debug build). Run with Debian's Python:
/usr/bin/python3 -m unittest tests/tools/test_cohort_cluster.py"""

import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
REPORT = os.path.join(ROOT, "tools", "cohort_report.py")
BINARY = os.environ.get("BRINDLEMOSS_GAME_BINARY", os.path.join(ROOT, "build", "debug", "brindlemoss-ball"))
# Short lives, so that the run is small, yet long enough that both workers are busy when one is killed.
MIX = {
    "first_day": "2027-03-01",
    "players": [{"name": "short", "weight": 1, "skill": [0.3, 1.0], "offers_taken": [0.0, 1.0],
                 "levels_per_session": [3, 4], "days": [1, 2], "start_hour": [8, 22]}],
}
# Only a cluster that never comes up stops the test this way: how long anything takes is never checked.
GIVE_UP_SECONDS = 600


def dask_program(name):
    return shutil.which(name, path="/usr/bin") or shutil.which(name) or name


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_log(path, pattern, count=1):
    """Waits until the log holds `count` lines matching pattern."""
    deadline = time.monotonic() + GIVE_UP_SECONDS
    while time.monotonic() < deadline:
        with open(path, encoding="utf-8", errors="replace") as f:
            if len(re.findall(pattern, f.read())) >= count:
                return
        time.sleep(0.1)
    raise AssertionError("%s never showed %r %d times" % (path, pattern, count))


class CohortReportOnACluster(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.access(BINARY, os.X_OK), "build the game first: %s" % BINARY)
        self.work = tempfile.mkdtemp(prefix="cohort-cluster-")
        self.processes = []
        self.mix = os.path.join(self.work, "mix.json")
        with open(self.mix, "w", encoding="utf-8") as f:
            json.dump(MIX, f)

    def tearDown(self):
        for process in self.processes:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def start(self, arguments, log):
        out = open(os.path.join(self.work, log), "w", encoding="utf-8")
        process = subprocess.Popen(arguments, stdout=out, stderr=subprocess.STDOUT, cwd=self.work)
        out.close()
        self.processes.append(process)
        return process

    def report(self, out, *more):
        return [sys.executable, REPORT, "--players", "8", "--cohort", "v183ads30", "--seed", "3", "--mix", self.mix,
                "--resamples", "200", "--binary", BINARY, "--out", os.path.join(self.work, out)] + list(more)

    def table(self, out):
        with open(os.path.join(self.work, out, "cohort-report.txt"), encoding="utf-8") as f:
            return f.read()

    def test_a_worker_killed_mid_run_costs_only_its_tasks_and_the_table_is_the_local_one(self):
        local = subprocess.run(self.report("local", "--jobs", "2"), capture_output=True, text=True)
        self.assertEqual(local.returncode, 0, local.stderr)

        port = free_port()
        address = "tcp://127.0.0.1:%d" % port
        self.start([dask_program("dask-scheduler"), "--host", "127.0.0.1", "--port", str(port), "--no-dashboard"],
                   "scheduler.log")
        scheduler_log = os.path.join(self.work, "scheduler.log")
        wait_for_log(scheduler_log, r"Scheduler at:")
        workers = [
            self.start([dask_program("dask-worker"), address, "--nthreads", "1", "--no-nanny", "--no-dashboard",
                        "--name", name, "--local-directory", os.path.join(self.work, name)], name + ".log")
            for name in ("worker-a", "worker-b")
        ]
        wait_for_log(scheduler_log, r"Register worker", count=2)

        run = subprocess.Popen(self.report("cluster", "--scheduler", address), stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
        self.processes.append(run)
        done_at_kill = None
        errors = []
        for line in run.stderr:
            errors.append(line)
            progress = re.match(r"players (\d+)/(\d+)", line)
            if progress and done_at_kill is None:
                # One player back: both workers are busy with the next ones. One of them dies now.
                done_at_kill, total = int(progress.group(1)), int(progress.group(2))
                workers[0].send_signal(signal.SIGKILL)
                workers[0].wait()
        stdout = run.stdout.read()
        run.stdout.close()
        run.stderr.close()
        self.assertEqual(run.wait(), 0, "".join(errors))
        self.assertIsNotNone(done_at_kill, "no progress was shown")
        self.assertLess(done_at_kill, total, "the worker died while players were still to play")
        wait_for_log(scheduler_log, r"Remove worker")
        self.assertIn("players %d/%d" % (total, total), "".join(errors))
        self.assertEqual(self.table("cluster"), self.table("local"))
        self.assertEqual(stdout, self.table("local"))
        self.assertIn("v183ads30", self.table("local"))


if __name__ == "__main__":
    unittest.main()
