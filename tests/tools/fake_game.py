#!/usr/bin/env python3
"""A stand-in for the game's headless autoplay, for the studio tools' tests: it takes the same options, keeps
its progress in the data directory, writes progression and ad records to analytics/ and prints one line a level
and the summary, as the program does.

Every level is won except level FAKE_GAME_WALL (lost every time); a launch whose --now starts with
FAKE_GAME_BREAK_ON exits 3 after its first level. Each launch's seed is added to DATA/seeds.txt."""

import json
import os
import sys


def main(argv):
    options = {}
    i = 0
    while i < len(argv):
        if argv[i].startswith("--") and i + 1 < len(argv) and not argv[i + 1].startswith("--"):
            options[argv[i]] = argv[i + 1]
            i += 2
        else:
            options[argv[i]] = True
            i += 1
    data = options["--data-dir"]
    state_path = os.path.join(data, "fake_state.json")
    state = {"level": 1, "bank": 0}
    if os.path.exists(state_path):
        with open(state_path) as f:
            state = json.load(f)
    with open(os.path.join(data, "seeds.txt"), "a") as f:
        f.write(options["--seed"] + "\n")
    wall = int(os.environ.get("FAKE_GAME_WALL", "0"))
    breaks = os.environ.get("FAKE_GAME_BREAK_ON", "\0")
    os.makedirs(os.path.join(data, "analytics"), exist_ok=True)
    ads = open(os.path.join(data, "analytics", "ads.jsonl"), "a")
    analytics = open(os.path.join(data, "analytics", "game_analytics.jsonl"), "a")
    t = 2.0
    for play in range(int(options["--autoplay"])):
        level = state["level"]
        won = level != wall
        analytics.write(json.dumps({"t": t, "category": "progression", "status": "Start",
                                    "progression01": "Level %d" % level}) + "\n")
        t += 10.0
        analytics.write(json.dumps({"t": t, "category": "progression", "status": "Complete" if won else "Fail",
                                    "progression01": "Level %d" % level}) + "\n")
        t += 2.0
        ads.write(json.dumps({"t": t, "event": "shown", "kind": "interstitial"}) + "\n")
        if won:
            state["level"] += 1
            state["bank"] += 10
        print(json.dumps({"level": level, "result": "won" if won else "lost", "bank": state["bank"], "skins": 1,
                          "sim_seconds": 10.0}), flush=True)
        if options.get("--now", "").startswith(breaks):
            print("fake game: broken on purpose", file=sys.stderr)
            return 3
    with open(state_path, "w") as f:
        json.dump(state, f)
    print(json.dumps({"summary": {"sim_seconds": t + 1.0}}))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
