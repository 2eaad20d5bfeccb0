#!/usr/bin/env python3
"""Plans the key script of the long recorded game in tests/golden: a player
that holds the key leading along the dog's row (Right on even rows, Left on
odd ones) and, when the runner shows that a spider would catch the dog,
waits in the last gap between spider columns, going to and fro, until the
column is safe to cross. Catches it cannot avoid it takes. The game starts
after a look at the table and the help page, and the script presses A to
leave the game at its end. Planning replays the game from the start for
every trial, so it slows down as the game grows; PROGRESS receives the plan
so far at every step. Run from the repository after a build:

    tests/golden/plan_long_game.py build/pelkodog-headless [FRAMES [PROGRESS.keys]]

The long game in tests/golden is this plan as far as frame 8127 (past the
seventh web, where the floor drops back and the spiders get faster),
extended to 20,000 frames by extend_game.py.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

runner = sys.argv[1]
total = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
progress = sys.argv[3] if len(sys.argv) > 3 else None  # the plan so far, rewritten at every step
data = os.path.dirname(os.path.abspath(runner))
folder = tempfile.mkdtemp(prefix="pelkodog-plan-")
for sub in ("Graph", "Sound"):
    shutil.copytree(os.path.join(data, sub), os.path.join(folder, sub))
    try:
        os.remove(os.path.join(folder, "Graph", "highscore.dat"))
    except OSError:
        pass


def press(frame, key):
    return "%d down %s\n%d up %s\n" % (frame, key, frame + 1, key)


# Menu: down to HIGH SCORES, into the table and out, down to HELP, in and
# out, back up to PLAY GAME and start.
PRELUDE = (press(20, "down") + press(24, "start") + press(60, "b") + press(80, "down") + press(84, "start") +
           press(120, "start") + press(130, "up") + press(134, "up") + press(138, "up") + press(150, "start"))
PLAY_FROM = 152


def script_for(plan, end=None):
    text = PRELUDE
    held = None
    for frame in sorted(plan):
        if end is not None and frame >= end:
            break
        if held:
            text += "%d up %s\n" % (frame, held)
        held = plan[frame]
        text += "%d down %s\n" % (frame, held)
    if end is not None:
        if held:
            text += "%d up %s\n" % (end, held)
        text += press(end + 2, "a")
    return text


class Trace(list):
    """The trace's lines, read as JSON only when looked at."""

    def __getitem__(self, index):
        if isinstance(index, slice):
            return [self[i] for i in range(*index.indices(len(self)))]
        line = list.__getitem__(self, index)
        if isinstance(line, str):
            line = json.loads(line)
            list.__setitem__(self, index, line)
        return line

    def __iter__(self):
        return (self[i] for i in range(len(self)))


def run(keys, frames):
    path = os.path.join(folder, "keys.txt")
    with open(path, "w") as f:
        f.write(keys)
    trace = os.path.join(folder, "trace.jsonl")
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "user-data"))
    subprocess.run([runner, "--data", folder, "--keys", path, "--frames", str(frames), "--trace", trace],
                   check=True, stdout=subprocess.DEVNULL, env=env)
    with open(trace) as f:
        return Trace(f.read().splitlines())


def opposite(key):
    return "left" if key == "right" else "right"


def safe(x):
    """No spider can catch a dog at this column."""
    return all(abs(x - 26 * i - 16) >= 10 for i in range(6))


def held_at(plan, frame):
    return plan[max(f for f in plan if f <= frame)]


plan = {PLAY_FROM: "right"}
dodges = set()
checked = PLAY_FROM
window = 400
while checked < total - 200:
    trace = run(script_for(plan), min(total, checked + window))
    problem = None
    for line in trace[checked:]:
        if line["screen"] != 0:
            break
        frame = line["frame"]
        if line["dogCaught"]:
            problem = ("catch", frame)
            break
        want = "right" if line["dogRow"] % 2 == 0 else "left"
        active = max(f for f in plan if f <= frame)
        if line["dogMotion"] != 2 and plan[active] != want and active not in dodges:
            problem = ("row", frame)
            break
    if trace[-1]["screen"] != 0 and problem is None:
        break  # the game is over
    if problem is None:
        checked = trace[-1]["frame"]
        continue
    kind, frame = problem
    if kind == "row":
        plan = {f: k for f, k in plan.items() if f <= frame}
        plan[frame] = "right" if trace[frame]["dogRow"] % 2 == 0 else "left"
        checked = frame
        continue
    # Wait in the last gap between spider columns that the dog passed, going
    # to and fro, until crossing the next column is safe.
    gaps = [line["frame"] for line in trace[checked:frame]
            if line["dogMotion"] in (1, -1) and not line["dogCaught"] and all(safe(line["dogX"] + d) for d in (-2, 0, 2))]
    found = None
    if gaps:
        turn = gaps[-1] + 1
        current = held_at(plan, turn)
        for wait in range(2, 160, 4):
            trial = {f: k for f, k in plan.items() if f < turn}
            for step in range(wait):
                trial[turn + step] = opposite(current) if step % 2 == 0 else current
            trial[turn + wait] = current
            probe = run(script_for(trial), frame + wait + 40)
            if not any(line["dogCaught"] for line in probe[turn:]) and probe[-1]["screen"] == 0:
                found = trial
                dodges.update(range(turn, turn + wait))
                break
    if found:
        plan = found
    else:
        checked = next((line["frame"] for line in trace[frame:] if not line["dogCaught"]), len(trace))
    if progress:
        with open(progress, "w") as f:
            f.write(script_for({k: v for k, v in plan.items() if k < checked}, end=checked))
    sys.stderr.write("planned to frame %d, stage %d, lives %d\n" % (checked, trace[min(checked, len(trace) - 1)]["stage"], trace[min(checked, len(trace) - 1)]["lives"]))

sys.stdout.write("# The long recorded game: the table, the help page, then play to\n"
                 "# later webs, made by plan_long_game.py.\n")
sys.stdout.write(script_for(plan, end=total - 120))
shutil.rmtree(folder, ignore_errors=True)
