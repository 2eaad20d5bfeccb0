#!/usr/bin/env python3
"""Extends a planned key script to a given number of frames: after the
planned game (which ends with A, back in the menu), games played blind one
after another, each started from the menu, walked to and fro and left with
A after 700 frames (or lost before that, which the next presses then carry
through the name entry or the table). Usage:

    tests/golden/extend_game.py PLANNED.keys FRAMES > tests/golden/long_game.keys
"""
import sys

planned, frames = sys.argv[1], int(sys.argv[2])
lines = open(planned).read().splitlines()
events = [l for l in lines if l and not l.startswith("#")]
end = max(int(l.split()[0]) for l in events)


def press(frame, key):
    return "%d down %s\n%d up %s\n" % (frame, key, frame + 1, key)


out = "# The long recorded game: the table, the help page, a game planned by\n"
out += "# plan_long_game.py to frame %d, then blind games by extend_game.py.\n" % end
out += "\n".join(events) + "\n"
f = end + 30
while f + 760 < frames:
    out += press(f, "start")
    out += "%d down right\n%d up right\n" % (f + 2, f + 80)
    for g in range(f + 80, f + 680, 30):
        left = ((g - f) // 30) % 2 == 0
        out += "%d down %s\n%d up %s\n" % (g, "left" if left else "right", g + 29, "left" if left else "right")
    out += press(f + 700, "a")
    f += 760
sys.stdout.write(out)
