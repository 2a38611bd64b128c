#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the committed scene files are what the generator writes today.

    tools/scenegen/check.py OUT_DIR

Runs tools/scenegen/build.py into OUT_DIR (the build folder, never assets/) and compares
every file it writes with the one under assets/, in path order. The first file that
differs (or is missing) is named with the line where it starts to differ, and the exit
code is 1; so is a file of assets/ that says it is generated but is no longer written."""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))


def files_under(root):
    out = []
    for folder, _, names in os.walk(root):
        out += [os.path.relpath(os.path.join(folder, n), root) for n in names]
    return sorted(out)


def first_differing_line(a, b):
    la, lb = a.splitlines(), b.splitlines()
    for i, (x, y) in enumerate(zip(la, lb)):
        if x != y:
            return i + 1
    return min(len(la), len(lb)) + 1


def says_generated(path):
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return False
    # Other generators (tools/artgen) mark their files the same way: only this one's count.
    return (isinstance(data, dict) and next(iter(data), None) == "generated" and
            "tools/scenegen" in str(data["generated"]))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: " + __doc__.strip().splitlines()[2].strip())
    out = os.path.abspath(sys.argv[1])
    if os.path.commonpath([out, ASSETS]) == ASSETS:
        sys.exit("scenegen check: write into the build folder, not into assets/")
    run = subprocess.run([sys.executable, os.path.join(HERE, "build.py"), out],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.stderr.write(run.stdout + run.stderr)
        sys.exit("scenegen check: tools/scenegen/build.py failed")
    written = files_under(out)
    fix = "; run tools/scenegen/build.py and commit what it writes"
    for rel in written:
        committed = os.path.join(ASSETS, rel)
        if not os.path.exists(committed):
            print("assets/%s is missing: the generator writes it%s" % (rel, fix))
            return 1
        with open(os.path.join(out, rel)) as f:
            fresh = f.read()
        with open(committed) as f:
            kept = f.read()
        if fresh != kept:
            print("assets/%s differs from what the generator writes, from line %d on%s"
                  % (rel, first_differing_line(kept, fresh), fix))
            return 1
    stale = [rel for rel in files_under(ASSETS)
             if rel.endswith(".json") and rel not in written and
             says_generated(os.path.join(ASSETS, rel))]
    if stale:
        print("assets/%s says it is generated, but the generator no longer writes it: "
              "remove it" % stale[0])
        return 1
    print("scenegen check: the %d generated files under assets/ are up to date" % len(written))
    return 0


if __name__ == "__main__":
    sys.exit(main())
