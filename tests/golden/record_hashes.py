#!/usr/bin/env python3
"""Records the frame hashes of the recorded games in tests/golden: runs the
headless runner over each KEYS file for its frame count and writes
NAME.hashes beside it, one line per run of equal hashes ("HASH" or
"HASH xCOUNT"), first frame first, and loading.hash: the FNV-1a of the
loading screen's RGB bytes as the runner's PNG shot holds them. The test
golden_frames_test.cpp plays the same games and compares every frame. Record again only when a change of the
pictures is meant:

    tests/golden/record_hashes.py build/pelkodog-headless
"""
import json
import os
import struct
import zlib
import shutil
import subprocess
import sys
import tempfile

GAMES = {"screens_tour": 1400, "long_game": 20000}

runner = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
data = os.path.dirname(os.path.abspath(runner))
for name, frames in GAMES.items():
    folder = tempfile.mkdtemp(prefix="pelkodog-golden-")
    for sub in ("Graph", "Sound"):
        shutil.copytree(os.path.join(data, sub), os.path.join(folder, sub))
    try:
        os.remove(os.path.join(folder, "Graph", "highscore.dat"))
    except OSError:
        pass
    trace = os.path.join(folder, "trace.jsonl")
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "user-data"))
    subprocess.run([runner, "--data", folder, "--keys", os.path.join(here, name + ".keys"), "--frames", str(frames),
                    "--trace", trace], check=True, stdout=subprocess.DEVNULL, env=env)
    hashes = [json.loads(line)["frameHash"] for line in open(trace)]
    shutil.rmtree(folder, ignore_errors=True)
    runs = []
    for h in hashes:
        if runs and runs[-1][0] == h:
            runs[-1][1] += 1
        else:
            runs.append([h, 1])
    with open(os.path.join(here, name + ".hashes"), "w") as out:
        for h, count in runs:
            out.write("%d\n" % h if count == 1 else "%d x%d\n" % (h, count))
    print("%s: %d frames, %d lines" % (name, len(hashes), len(runs)))


def png_rgb(path):
    """The RGB bytes of a runner PNG (8-bit RGB or RGBA, rows unfiltered)."""
    data = open(path, "rb").read()
    width, height, _, colour = struct.unpack(">IIBB", data[16:26])
    channels = 4 if colour == 6 else 3
    at, idat = 8, b""
    while at + 12 <= len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        if data[at + 4:at + 8] == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(idat)
    out = bytearray()
    stride = 1 + width * channels
    for y in range(height):
        row = raw[y * stride + 1:(y + 1) * stride]
        for x in range(width):
            out += row[x * channels:x * channels + 3]
    return bytes(out)


def fnv1a(data):
    h = 2166136261
    for byte in data:
        h = ((h ^ byte) * 16777619) & 0xFFFFFFFF
    return h


folder = tempfile.mkdtemp(prefix="pelkodog-golden-")
for sub in ("Graph", "Sound"):
    shutil.copytree(os.path.join(data, sub), os.path.join(folder, sub))
shot = os.path.join(folder, "loading.png")
env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "user-data"))
subprocess.run([runner, "--data", folder, "--frames", "1", "--shot", "-1:" + shot], check=True,
               stdout=subprocess.DEVNULL, env=env)
with open(os.path.join(here, "loading.hash"), "w") as out:
    out.write("%d\n" % fnv1a(png_rgb(shot)))
shutil.rmtree(folder, ignore_errors=True)
print("loading screen recorded")
