#!/usr/bin/env python3
"""Renders the pictures in docs/ with the headless runner: the loading screen,
every screen of the game, a game in progress on a higher stage with a carried
dog, an animated GIF of play (put together by ImageMagick's convert), and the
sprite sheet of the data tool. Run from the repository after a build:

    tools/docs/make-docs-shots.py build/pelkodog-headless docs [NAME.png...]

With names after the folder, only those pictures are made (menu.png,
table.png, name-entry.png ...); the play pictures take most of the time.

The same build gives the same bytes on every run, also from a build folder
that has been played from: the runner works on a private copy of the data
files alone, never on a high-score table that play left beside them. Every
working folder is made in one temporary folder that is removed at the end.
"""
import atexit
import json
import os
import shutil
import subprocess
import sys
import tempfile

PICTURES = ("loading.png", "menu.png", "table.png", "help.png", "play-stage.png", "play-carried.png", "play.gif",
            "name-entry.png", "table-your-score.png", "sprites.png")
if len(sys.argv) < 3 or any(name not in PICTURES for name in sys.argv[3:]):
    sys.exit("usage: make-docs-shots.py RUNNER DOCS_FOLDER [PICTURE...]\npictures: " + " ".join(PICTURES))
runner, out = sys.argv[1], sys.argv[2]
only = set(sys.argv[3:])


def wanted(*names):
    return not only or any(name in only for name in names)



build = os.path.dirname(os.path.abspath(runner))
make_assets = os.path.join(build, "make-assets")
work = tempfile.mkdtemp(prefix="pelkodog-docs-")
atexit.register(shutil.rmtree, work, True)
runs = 0

# The data files the build made (pictures, font, clips), copied once:
# nothing else that lies in its Graph/ and Sound/, such as the table a game
# played from the build folder saved there, reaches a picture.
DATA_SUFFIXES = (".tga", ".fnt", ".wav")


def not_data(folder, names):
    return [name for name in names if not name.lower().endswith(DATA_SUFFIXES)]


data = os.path.join(work, "build-data")
for sub in ("Graph", "Sound"):
    shutil.copytree(os.path.join(build, sub), os.path.join(data, sub), ignore=not_data)

# The frames at 2x; the loading screen (mostly black) at 3x.
SCALE = 2


def run(keys, frames, shots=(), scale=SCALE):
    """Runs the runner on a copy of the data with the key script `keys` for
    `frames` frames and returns its trace. Each (frame, name) of `shots` is
    written to docs/name, enlarged `scale` times by the data tool, or, when
    name is an absolute path, there as the runner writes it."""
    global runs
    runs += 1
    shots = [(frame, name) for frame, name in shots if os.path.isabs(name) or wanted(name)]
    folder = os.path.join(work, "run-%d" % runs)
    os.makedirs(folder)
    for sub in ("Graph", "Sound"):
        shutil.copytree(os.path.join(data, sub), os.path.join(folder, sub))
    with open(os.path.join(folder, "keys.txt"), "w") as f:
        f.write(keys)
    args = [runner, "--data", folder, "--keys", os.path.join(folder, "keys.txt"), "--frames", str(frames),
            "--trace", os.path.join(folder, "trace.jsonl")]
    enlarge = []
    for frame, name in shots:
        if os.path.isabs(name):
            args += ["--shot", "%d:%s" % (frame, name)]
        else:
            small = os.path.join(folder, "shot-%d.png" % len(enlarge))
            args += ["--shot", "%d:%s" % (frame, small)]
            enlarge.append((small, os.path.join(out, name)))
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "user-data"))
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, env=env)
    for small, name in enlarge:
        subprocess.run([make_assets, "--enlarge", str(scale), small, name], check=True)
    with open(os.path.join(folder, "trace.jsonl")) as f:
        trace = [json.loads(line) for line in f]
    shutil.rmtree(folder)
    return trace


def press(frame, key):
    return "%d down %s\n%d up %s\n" % (frame, key, frame + 1, key)


os.makedirs(out, exist_ok=True)
if wanted("loading.png"):
    run("", 40, [(-1, "loading.png")], scale=3)
if wanted("menu.png"):
    run("", 40, [(30, "menu.png")])
if wanted("table.png"):
    run(press(1, "down") + press(3, "start"), 8, [(7, "table.png")])
if wanted("help.png"):
    run(press(1, "down") + press(3, "down") + press(5, "start"), 10, [(9, "help.png")])

# Play: a simple player that keeps the key held that leads along the dog's
# row (Right on even rows, Left on odd ones) and turns back for a while when
# the runner shows that a spider would catch the dog.
def script_for(plan):
    text = press(0, "start")
    held = None
    for frame in sorted(plan):
        if held:
            text += "%d up %s\n" % (frame, held)
        held = plan[frame]
        text += "%d down %s\n" % (frame, held)
    return text


def opposite(key):
    return "left" if key == "right" else "right"


def first_problem(trace, plan, after):
    """The first frame after `after` where the plan must change: a catch, or
    a new row whose direction the plan does not hold yet."""
    for line in trace[max(after, 1):]:
        if line["screen"] != 0:
            return None
        frame = line["frame"]
        active = max(f for f in plan if f <= frame)
        if line["dogCaught"]:
            return ("catch", frame)
        want = "right" if line["dogRow"] % 2 == 0 else "left"
        if line["dogMotion"] != 2 and plan[active] != want and active not in dodges:
            return ("row", frame)
    return None


if wanted("play-stage.png", "play-carried.png", "play.gif"):
    plan = {1: "right"}
    dodges = set()  # plan frames that turn the dog back on purpose
    checked = 1
    goal_frame = None
    for attempt in range(400):
        trace = run(script_for(plan), 9000)
        if any(line["stage"] >= 1 for line in trace):
            goal_frame = next(line["frame"] for line in trace if line["stage"] >= 1)
            if first_problem(trace, plan, checked) is None or first_problem(trace, plan, checked)[1] > goal_frame + 40:
                break
        problem = first_problem(trace, plan, checked)
        if problem is None:
            break
        kind, frame = problem
        if kind == "row":
            plan = {f: k for f, k in plan.items() if f <= frame}
            plan[frame] = "right" if trace[frame]["dogRow"] % 2 == 0 else "left"
            checked = frame
            continue
        # Turn back some frames before the catch, and go on again a little later.
        tries = [(lead, back) for lead in range(4, 64, 4) for back in (8, 20, 40)]
        for lead, back in tries:
            turn = frame - lead
            if turn <= checked:
                continue
            current = plan[max(f for f in plan if f <= turn)]
            trial = {f: k for f, k in plan.items() if f < turn}
            trial[turn] = opposite(current)
            trial[turn + lead + back] = current
            probe = run(script_for(trial), frame + 80)
            if not any(line["dogCaught"] for line in probe[turn:]):
                plan = trial
                dodges.add(turn)
                break
        else:
            # This catch could not be avoided: take it, and go on once the dog
            # is free again.
            checked = next((line["frame"] for line in trace[frame:] if not line["dogCaught"]), len(trace))
        plan = {f: k for f, k in plan.items()}

    trace = run(script_for(plan), 9000)
    carried = [line["frame"] for line in trace if line["dogCaught"] == 1]
    stage_frames = [line["frame"] for line in trace if line["stage"] >= 1 and line["screen"] == 0]
    shots = []
    if stage_frames:
        shots.append((stage_frames[0] + 40, "play-stage.png"))
    if carried:
        shots.append((carried[0] + 8, "play-carried.png"))
    run(script_for(plan), max([frame for frame, _ in shots] + [100]) + 2, shots)
    print("stage 1 frames:", len(stage_frames), "carried frames:", len(carried))

    # The animated GIF: every second frame of the same game, at 1x, from the
    # second web's start for 8 seconds (two game frames, 62 ms, per picture).
    gif_start = stage_frames[0] if stage_frames else 100
    gif_folder = os.path.join(work, "gif")
    os.makedirs(gif_folder)
    gif_frames = [(gif_start + 2 * i, os.path.join(gif_folder, "f%03d.png" % i)) for i in range(128)]
    if wanted("play.gif"):
        run(script_for(plan), gif_frames[-1][0] + 2, gif_frames, scale=1)
        subprocess.run(["convert", "-delay", "6", "-loop", "0"] + [name for _, name in gif_frames] +
                       ["-layers", "Optimize", os.path.join(out, "play.gif")], check=True)

# A lost game with a new high score: one climb for points, then pacing on
# row 1 until the spiders have taken every life; a name typed on the
# keyboard ("Dog" with Shf), then the table with the last score.
if wanted("name-entry.png", "table-your-score.png"):
    pace = press(0, "start") + "1 down right\n85 up right\n"
    for frame in range(100, 9000, 40):
        left = (frame // 40) % 2 == 0
        pace += "%d up %s\n%d down %s\n" % (frame, "right" if left else "left", frame, "left" if left else "right")
    trace = run(pace, 9000)
    over = next((line["frame"] for line in trace if line["screen"] == 3), None)
    if over is None:
        sys.exit("make-docs-shots: the paced game never reached the new-high-score screen")
    keys = "".join(l + "\n" for l in pace.splitlines() if int(l.split()[0]) <= over)
    keys += "%d up left\n%d up right\n" % (over + 1, over + 1)
    frame = over + 6
    for key, times in (("down", 4), ("right", 2), ("start", 1), ("up", 2), ("left", 2), ("start", 1), ("up", 1),
                       ("right", 6), ("start", 1), ("down", 1), ("left", 4), ("start", 1)):
        for _ in range(times):
            keys += press(frame, key)
            frame += 10
    entry_shot = frame + 2
    keys += press(frame + 10, "a")
    run(keys, frame + 20, [(entry_shot, "name-entry.png"), (frame + 16, "table-your-score.png")])

# The sprite sheet at 3x from the data tool's previews.
if wanted("sprites.png"):
    previews = os.path.join(work, "previews")
    subprocess.run([make_assets, "--preview", previews, os.path.join(work, "data")], check=True,
                   stdout=subprocess.DEVNULL)
    shutil.copyfile(os.path.join(previews, "sprites.png"), os.path.join(out, "sprites.png"))
