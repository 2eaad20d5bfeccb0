#!/usr/bin/env python3
"""Makes the key script of the recorded screens tour in tests/golden: every
menu item's highlight, the table and the help page left by each of A, B and
Start, a game lost on purpose (one climb for points, then pacing on row 1
until the spiders have taken every life), a name typed on the keyboard with
Shf, Caps, Bk and Spc, the table with the last score, and EXIT. Run from the
repository after a build:

    tests/golden/plan_screens_tour.py build/pelkodog-headless > tests/golden/screens_tour.keys
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

runner = sys.argv[1]
data = os.path.dirname(os.path.abspath(runner))
folder = tempfile.mkdtemp(prefix="pelkodog-tour-")
for sub in ("Graph", "Sound"):
    shutil.copytree(os.path.join(data, sub), os.path.join(folder, sub))
try:
    os.remove(os.path.join(folder, "Graph", "highscore.dat"))
except OSError:
    pass


def press(frame, key):
    return "%d down %s\n%d up %s\n" % (frame, key, frame + 1, key)


def run(keys, frames):
    path = os.path.join(folder, "keys.txt")
    with open(path, "w") as f:
        f.write(keys)
    trace = os.path.join(folder, "trace.jsonl")
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "user-data"))
    subprocess.run([runner, "--data", folder, "--keys", path, "--frames", str(frames), "--trace", trace],
                   check=True, stdout=subprocess.DEVNULL, env=env)
    with open(trace) as f:
        return [json.loads(line) for line in f]


keys = ""
frame = 30
# Down through every item and back up, then the table (left by A), the help
# page (left by B), the table again (left by Start) and the help page again
# (left by A).
for key in ("down", "down", "down", "up", "up"):
    keys += press(frame, key)
    frame += 12
for leave in ("a", "b", "start", "a"):
    # The highlight is on HIGH SCORES; HELP is one further down.
    on_help = leave in ("b", "a") and frame > 120
    if on_help:
        keys += press(frame, "down")
        frame += 6
    keys += press(frame, "start")
    frame += 40
    keys += press(frame, leave)
    frame += 10
    if on_help:
        keys += press(frame, "up")
        frame += 6
keys += press(frame, "up")
frame += 6
play = frame
keys += press(play, "start")
# One climb for points, then to and fro on row 1 until the game is lost.
keys += "%d down right\n%d up right\n" % (play + 1, play + 85)
pace_from = play + 100
for f in range(pace_from, pace_from + 9000, 40):
    left = (f // 40) % 2 == 0
    keys += "%d up %s\n%d down %s\n" % (f, "right" if left else "left", f, "left" if left else "right")
trace = run(keys, pace_from + 9000)
over = next(line["frame"] for line in trace if line["screen"] == 3)
keys = "".join(l + "\n" for l in keys.splitlines() if int(l.split()[0]) <= over)
keys += "%d up left\n%d up right\n" % (over + 1, over + 1)
frame = over + 6
# "dOG" with Shf then Caps, a Bk, a Spc, "x" and a held Right that slides on.
for key, times in (("down", 4), ("right", 2), ("start", 1), ("up", 2), ("left", 2), ("down", 2), ("right", 2),
                   ("start", 1), ("right", 2), ("start", 1), ("up", 1), ("right", 6), ("start", 1), ("down", 1),
                   ("left", 4), ("start", 1), ("left", 2), ("start", 1), ("left", 2), ("start", 1), ("up", 1),
                   ("start", 1)):
    for _ in range(times):
        keys += press(frame, key)
        frame += 10
keys += "%d down right\n%d up right\n" % (frame, frame + 30)
frame += 40
keys += press(frame, "b")
frame += 60
keys += press(frame, "start")
frame += 30
# EXIT: three down from PLAY GAME.
for _ in range(3):
    keys += press(frame, "down")
    frame += 6
keys += press(frame, "start")
sys.stdout.write("# The recorded screens tour, made by plan_screens_tour.py.\n")
sys.stdout.write(keys)
sys.stderr.write("game over at frame %d, exit at frame %d\n" % (over, frame))
shutil.rmtree(folder, ignore_errors=True)
