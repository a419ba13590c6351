"""The studio tools' runner: many seeded headless games of the real program, spread over a Dask cluster.

By default it starts a local cluster on this machine's cores; given a scheduler's address (tcp://HOST:PORT) it
sends the same work to a running cluster. One game (or one simulated player) is one task. Results come back as
they finish, with a progress bar on stderr. A worker lost in the middle costs only the tasks it was running:
the scheduler runs them again on another worker, and a result already collected is never asked for twice.

Every worker runs the program by the path the caller gives, so a cluster of several machines needs the same
build at the same path on each of them (and the same assets). The tasks' code travels with them: a worker needs
Dask, not this folder.

Also here, for both reports: the level catalogue of the main scene and the chapters a player goes through.
"""

import json
import logging
import os
import re
import subprocess
import sys
import uuid

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_BINARY = os.path.join(ROOT, "build", "release", "brindlemoss-ball")


class ToolError(Exception):
    """A problem with the tool's input (a file, an option) that is reported as one clear line."""


def assets_dir():
    return os.environ.get("BRINDLEMOSS_ASSETS", os.path.join(ROOT, "assets"))


def default_jobs():
    """Local workers: BRINDLEMOSS_JOBS when set, otherwise every core."""
    text = os.environ.get("BRINDLEMOSS_JOBS", "")
    if text.isdigit() and int(text) > 0:
        return int(text)
    return os.cpu_count() or 1


# ---- The level catalogue and its chapters ----


def read_catalogue(assets):
    """The level list, the introduction's length and the bonus levels' visual token, as the main scene's level
    catalogue has them."""
    path = os.path.join(assets, "scenes", "main_scene_182_easy.json")
    try:
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"^\s*//.*$", "", f.read(), flags=re.M)
        scene = json.loads(text)
    except (OSError, ValueError) as error:
        raise ToolError("%s: cannot read the main scene: %s" % (path, error)) from None
    stack = list(scene.get("objects", []))
    while stack:
        obj = stack.pop()
        for component in obj.get("components", []):
            if component.get("type") == "LevelsManager":
                return (
                    component.get("Levels", []),
                    int(component.get("IndexForStartLoop", 0)),
                    component.get("BonusVisual", "b"),
                )
        stack.extend(obj.get("children", []))
    raise ToolError("%s: the main scene has no level catalogue" % path)


def is_bonus(name, bonus_token):
    return name.split("_")[1:2] == [bonus_token]


def chapters_from_catalogue(levels, intro, bonus_token):
    """Without a chapter file: the introduction, then one chapter for each bonus level, which closes it."""
    chapters = []
    if intro > 0:
        chapters.append({"name": "Introduction", "first": 1, "last": min(intro, len(levels))})
    first = intro + 1
    for number in range(intro + 1, len(levels) + 1):
        if is_bonus(levels[number - 1], bonus_token) or number == len(levels):
            chapters.append({"name": "Chapter %d" % (len(chapters) + (0 if intro > 0 else 1)), "first": first,
                             "last": number})
            first = number + 1
    return chapters


def read_chapters(assets):
    """The chapters as a player meets them, [{"name", "first", "last"}] in level numbers, and where they came
    from: assets/levels/chapters.json when there is one, otherwise the catalogue."""
    path = os.path.join(assets, "levels", "chapters.json")
    if not os.path.exists(path):
        levels, intro, bonus_token = read_catalogue(assets)
        return chapters_from_catalogue(levels, intro, bonus_token), "the level catalogue (no levels/chapters.json)"
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError) as error:
        raise ToolError("%s: cannot read the chapters: %s" % (path, error)) from None
    chapters = data.get("chapters") if isinstance(data, dict) else None
    if not isinstance(chapters, list) or not chapters:
        raise ToolError('%s: needs {"chapters": [{"name": ..., "first": N, "last": N}, ...]}' % path)
    out = []
    for index, chapter in enumerate(chapters):
        where = "%s: chapter %d" % (path, index + 1)
        if not isinstance(chapter, dict):
            raise ToolError("%s is not an object" % where)
        name, first, last = chapter.get("name"), chapter.get("first"), chapter.get("last")
        if not isinstance(name, str) or not name:
            raise ToolError("%s has no name" % where)
        if not all(isinstance(n, int) and not isinstance(n, bool) for n in (first, last)) or not 1 <= first <= last:
            raise ToolError("%s (%s) needs whole level numbers with 1 <= first <= last" % (where, name))
        if out and first <= out[-1]["last"]:
            raise ToolError("%s (%s) starts at level %d, inside the chapter before it (up to level %d)"
                            % (where, name, first, out[-1]["last"]))
        out.append({"name": name, "first": first, "last": last})
    return out, "levels/chapters.json"


# ---- One game ----


def run_game(binary, data_dir, arguments, assets=None, timeout=1800):
    """Runs the program headless on data_dir; returns its level lines, its summary (or None), its exit code and
    the last line it wrote on stderr."""
    env = dict(os.environ)
    if assets:
        env["BRINDLEMOSS_ASSETS"] = assets
    try:
        done = subprocess.run(
            [binary, "--headless"] + list(arguments) + ["--data-dir", data_dir],
            capture_output=True, text=True, timeout=timeout, check=False, env=env,
        )
    except subprocess.TimeoutExpired:
        return [], None, -1, "no end after %d s" % timeout
    except OSError as error:
        return [], None, -1, "cannot run %s: %s" % (binary, error)
    levels, summary = [], None
    for line in done.stdout.splitlines():
        if not line.startswith("{"):
            continue
        try:
            record = json.loads(line)
        except ValueError:
            continue
        if "summary" in record:
            summary = record["summary"]
        elif "level" in record:
            levels.append(record)
    errors = [line for line in done.stderr.splitlines() if line.strip()]
    return levels, summary, done.returncode, errors[-1] if errors else ""


# ---- The runner ----


class Progress:
    """A bar of tasks done on stderr: redrawn in place on a terminal, a line every twentieth of the way
    otherwise."""

    def __init__(self, total, label, stream=None):
        self.total = total
        self.label = label
        self.stream = stream or sys.stderr
        self.done = 0
        self.failed = 0
        self.tty = hasattr(self.stream, "isatty") and self.stream.isatty()
        self._step = -1

    def advance(self, failed=False):
        self.done += 1
        self.failed += 1 if failed else 0
        step = self.done * 20 // max(self.total, 1)
        if self.tty:
            filled = self.done * 30 // max(self.total, 1)
            self.stream.write("\r%s [%s%s] %d/%d" % (self.label, "#" * filled, "." * (30 - filled), self.done,
                                                     self.total))
            if self.failed:
                self.stream.write(" (%d failed)" % self.failed)
            if self.done == self.total:
                self.stream.write("\n")
        elif step != self._step or self.done == self.total:
            self.stream.write("%s %d/%d%s\n" % (self.label, self.done, self.total,
                                                " (%d failed)" % self.failed if self.failed else ""))
        self._step = step
        self.stream.flush()


def _ship_by_value(function):
    """The workers get the task's code with the task: this module and the task's own."""
    import cloudpickle

    for name in {__name__, function.__module__}:
        module = sys.modules.get(name)
        if module is not None and name != "__main__":
            cloudpickle.register_pickle_by_value(module)


class Runner:
    """A Dask client on a local cluster of `jobs` single-threaded workers, or on the cluster whose scheduler is
    at `scheduler`. Use it as a context manager."""

    def __init__(self, scheduler=None, jobs=None):
        self.scheduler = scheduler
        self.jobs = jobs or default_jobs()
        self.cluster = None
        self.client = None

    def __enter__(self):
        try:
            from distributed import Client, LocalCluster
        except ImportError:
            raise ToolError("Dask is missing: install Debian's python3-distributed (the scripts do) and run this "
                            "with /usr/bin/python3") from None
        if self.scheduler:
            if not re.match(r"^(tcp|tls)://[^\s/]+:\d+$", self.scheduler):
                raise ToolError("--scheduler needs tcp://HOST:PORT, got '%s'" % self.scheduler)
            try:
                self.client = Client(self.scheduler, timeout=30)
            except (OSError, TimeoutError) as error:
                raise ToolError("no Dask scheduler answers at %s: %s" % (self.scheduler, error)) from None
        else:
            self.cluster = LocalCluster(n_workers=self.jobs, threads_per_worker=1, processes=True,
                                        dashboard_address=None, silence_logs=logging.ERROR)
            self.client = Client(self.cluster)
        return self

    def __exit__(self, *exc):
        if self.client is not None:
            self.client.close()
        if self.cluster is not None:
            self.cluster.close()
        return False

    def run(self, function, arguments, label):
        """Calls function(argument) for every argument as one task each; yields (index, result) in the order
        they finish. A task whose code fails (twice) yields {"error": text} as its result."""
        from distributed import as_completed

        _ship_by_value(function)
        # Keys of their own: two reports on one cluster never share a result.
        token = uuid.uuid4().hex[:12]
        progress = Progress(len(arguments), label)
        futures = [
            self.client.submit(function, argument, key="%s-%s-%d" % (label, token, index), pure=False, retries=1)
            for index, argument in enumerate(arguments)
        ]
        index_of = {future.key: index for index, future in enumerate(futures)}
        pending = as_completed(futures)
        # Only as_completed holds the futures now: once a result is in hand its key is released, so a worker
        # lost later takes nothing with it that would have to be made again.
        del futures
        for future in pending:
            index = index_of[future.key]
            try:
                result = future.result()
            except Exception as error:  # noqa: BLE001 - the task's own failure, reported as its result
                result = {"error": "%s: %s" % (type(error).__name__, error)}
            future.release()
            failed = isinstance(result, dict) and bool(result.get("error"))
            progress.advance(failed)
            yield index, result
