#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes Quarry's textures, its materials table and its models into assets/.

    tools/artgen/build.py [ASSETS_DIR] [--only textures|models|NAME...] [--report]

Textures (assets/textures/*.png) come from the recipes of textures.py, the materials table
(assets/materials.json) from materials.py and the models (assets/models/*.glb) from the
modules of models/. Standard-library Python only, and the same files every run. A model
file that was changed by hand (in Blender, say: its glTF "generator" is not this script)
is left as it is; see assets/README.md. The `artgen_up_to_date` test writes everything
into the build folder and compares it with the committed files (check.py)."""

import concurrent.futures
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import gltf  # noqa: E402
import materials  # noqa: E402
import png  # noqa: E402
import textures  # noqa: E402
from models import car, dumper, excavator, people, props, rocks, trucks, wheel_loader  # noqa: E402

GENERATOR = "tools/artgen/build.py"
GENERATED = ("by tools/artgen/build.py from tools/artgen/*.py: change those and run it "
             "again")

# Every model file: its name under assets/models/ and what builds its node tree.
MODELS = [
    ("excavator", excavator.model),
    ("wheel_loader", wheel_loader.model),
    ("dumper", dumper.model),
    ("worker_truck", trucks.worker_truck),
    ("delivery_truck", trucks.delivery_truck),
    ("transporter", trucks.transporter),
    ("tipper", trucks.tipper),
    ("ai_car", car.model),
    ("rocks", rocks.model),
    ("props", props.model),
    ("trees", props.trees),
    ("buildings", props.buildings),
    ("people", people.model),
]


def hand_made(path):
    """True when the model file at `path` was written by something other than this
    script (a model edited by hand, to be kept)."""
    try:
        with open(path, "rb") as f:
            doc, _ = gltf.read_glb(f.read())
    except (OSError, ValueError):
        return False
    return doc.get("asset", {}).get("generator") != GENERATOR


def _recipe(i):
    return textures.RECIPES[i]()


def _model(job):
    name, means = job
    settle_materials(None, means)
    root = dict(MODELS)[name]()
    return gltf.write_glb(root, materials.TABLE, extras={"generated": GENERATED}), count(root)


def pool():
    """Worker processes for the recipes and models (each job stands alone, so the files are
    the same however many run)."""
    jobs = int(os.environ.get("QUARRY_JOBS", "0") or 0) or min(4, os.cpu_count() or 1)
    return concurrent.futures.ProcessPoolExecutor(max_workers=jobs)


def build_textures(out, only=None, workers=None):
    """Writes the pictures; returns name -> (width, height, channels, samples)."""
    pics = {}
    results = workers.map(_recipe, range(len(textures.RECIPES))) if workers else \
        map(_recipe, range(len(textures.RECIPES)))
    for made in results:
        for name, w, h, ch, data in made:
            pics[name] = (w, h, ch, data)
            if only is None or "textures" in only or name in only:
                with open(os.path.join(out, "textures", name + ".png"), "wb") as f:
                    f.write(png.encode(w, h, ch, data, software=GENERATOR))
    return pics


def settle_materials(pics, means=None):
    """Works out every material's colour factor from its pictures' means; returns the
    means."""
    if means is None:
        missing = [(m.name, pic) for m in materials.TABLE.values() for pic in (m.base, m.normal)
                   if pic and pic not in pics]
        if missing:
            raise SystemExit("artgen: material %s names the picture %s, which no recipe makes"
                             % missing[0])
        means = {name: materials.mean_linear(*pic) for name, pic in pics.items()}
    for mat in materials.TABLE.values():
        mat.settle(means)
    return means


def write_table(out):
    table = [mat.table_entry() for _, mat in sorted(materials.TABLE.items())]
    with open(os.path.join(out, "materials.json"), "w") as f:
        f.write('{"generated": %s,\n "materials": [\n  ' % json.dumps(GENERATED))
        f.write(",\n  ".join(json.dumps(e) for e in table))
        f.write("\n ]}\n")


def count(root):
    """Triangles of every piece of the tree (each drawn once), and the biggest pieces."""
    per = {}
    total = 0
    for node, _ in root.walk():
        if node.geo is not None:
            n = node.geo.triangles()
            total += n
            per[node.name] = max(per.get(node.name, 0), n)
    return total, per


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    only = None
    if "--only" in argv:
        i = argv.index("--only")
        only = set(argv[i + 1:])
        args = [a for a in argv[:i] if not a.startswith("--")]
    out = os.path.abspath(args[0] if args else os.path.join(HERE, "..", "..", "assets"))
    for sub in ("textures", "models"):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
    start = time.time()
    with pool() as workers:
        pics = build_textures(out, only, workers)
        means = settle_materials(pics)
        if only is None or "textures" in only or "materials" in only:
            write_table(out)
        todo = []
        for name, _ in MODELS:
            if only is not None and "models" not in only and name not in only:
                continue
            if hand_made(os.path.join(out, "models", name + ".glb")):
                print("artgen: models/%s.glb was changed by hand: kept as it is" % name)
                continue
            todo.append(name)
        report = []
        for name, (data, counts) in zip(todo, workers.map(_model, [(n, means) for n in todo])):
            with open(os.path.join(out, "models", name + ".glb"), "wb") as f:
                f.write(data)
            report.append((name, len(data), counts))
    if "--report" in argv:
        for name, size, (tris, per) in report:
            print("%-16s %7d bytes  %6d triangles" % (name, size, tris))
            for node, t in sorted(per.items(), key=lambda kv: -kv[1])[:6]:
                print("    %-22s %5d" % (node, t))
    print("artgen: wrote %d textures, the materials table and %d models under %s in %.1f s"
          % (len(pics), len(report), out, time.time() - start))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
