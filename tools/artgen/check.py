#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the committed textures, materials table and models are what the generator
writes today.

    tools/artgen/check.py OUT_DIR

Runs tools/artgen/build.py into OUT_DIR (the build folder, never assets/) and compares each
file it writes with the one under assets/: a picture by its size, kind and pixels (the
same picture compressed by another zlib still passes), every other file byte for byte.
A model the committed copy of which was changed by hand is not compared. The first file
that differs or is missing is named and the exit code is 1; so is a file of assets/ that
says this generator made it but is no longer written."""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))
sys.path.insert(0, HERE)

import build  # noqa: E402
import png  # noqa: E402

FIX = "; run tools/artgen/build.py and commit what it writes"


def written(out):
    files = ["materials.json"]
    for sub in ("textures", "models"):
        files += [os.path.join(sub, n) for n in sorted(os.listdir(os.path.join(out, sub)))]
    return files


def same(rel, fresh_path, kept_path):
    with open(fresh_path, "rb") as f:
        fresh = f.read()
    with open(kept_path, "rb") as f:
        kept = f.read()
    if rel.endswith(".png"):
        try:
            return png.decode(fresh) == png.decode(kept) and png.software(kept) == png.software(fresh)
        except ValueError:
            return False
    return fresh == kept


def ours(path):
    """Whether a committed file says this generator wrote it."""
    if path.endswith(".png"):
        with open(path, "rb") as f:
            return png.software(f.read()) == build.GENERATOR
    if path.endswith(".glb"):
        return not build.hand_made(path)
    return False


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: tools/artgen/check.py OUT_DIR")
    out = os.path.abspath(sys.argv[1])
    if os.path.commonpath([out, ASSETS]) == ASSETS:
        sys.exit("artgen check: write into the build folder, not into assets/")
    # A fresh folder: a file an earlier run wrote must not pass for one this run writes.
    shutil.rmtree(out, ignore_errors=True)
    run = subprocess.run([sys.executable, os.path.join(HERE, "build.py"), out],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.stderr.write(run.stdout + run.stderr)
        sys.exit("artgen check: tools/artgen/build.py failed")
    files = written(out)
    for rel in files:
        kept = os.path.join(ASSETS, rel)
        if not os.path.exists(kept):
            print("assets/%s is missing: the generator writes it%s" % (rel, FIX))
            return 1
        if rel.endswith(".glb") and build.hand_made(kept):
            print("artgen check: assets/%s was changed by hand: not compared" % rel)
            continue
        if not same(rel, os.path.join(out, rel), kept):
            print("assets/%s differs from what the generator writes%s" % (rel, FIX))
            return 1
    for sub in ("textures", "models"):
        folder = os.path.join(ASSETS, sub)
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            rel = os.path.join(sub, name)
            if rel not in files and ours(os.path.join(folder, name)):
                print("assets/%s says the generator wrote it, but it no longer does: remove it"
                      % rel)
                return 1
    print("artgen check: the %d generated files under assets/ are up to date" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
