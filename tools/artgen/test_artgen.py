#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Tests of the art generator: pictures survive a write and a read whatever their rows
hold, and every machine model stands on its wheels at the size of its machine, its rams
reaching from pin to pin in every pose."""

import json
import math
import os
import random
import struct
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import adopt  # noqa: E402
import build  # noqa: E402
import gltf  # noqa: E402
import mesh as m  # noqa: E402
import png  # noqa: E402
from models import rigging  # noqa: E402


class PictureFiles(unittest.TestCase):
    def test_every_kind_of_picture_reads_back_as_written(self):
        r = random.Random(1)
        for channels in (1, 2, 3, 4):
            for w, h in ((1, 1), (7, 3), (33, 17)):
                # Rows of noise, of ramps and of flat runs: each row takes another filter.
                rows = []
                for y in range(h):
                    kind = y % 3
                    for x in range(w * channels):
                        rows.append(r.randrange(256) if kind == 0 else (x * 7) % 256 if kind == 1 else 200)
                data = bytes(rows)
                with self.subTest(channels=channels, size=(w, h)):
                    self.assertEqual(png.decode(png.encode(w, h, channels, data, "t")),
                                     (w, h, channels, data))

    def test_a_picture_of_the_wrong_size_is_refused(self):
        with self.assertRaises(ValueError):
            png.encode(4, 4, 3, bytes(10))


def lowest_point(root, names):
    """The lowest y of the named nodes' meshes, placed as the model places them."""
    low = math.inf
    for node, xf in root.walk():
        if node.name in names and node.geo is not None:
            for P, _, _, _ in node.geo.parts.values():
                low = min(low, min(xf.point(p)[1] for p in P))
    return low


# The machines' heights (the design's machine table), the nodes that touch the ground, and
# their templates (the hull collider of each sets the length and width).
MACHINES = {
    "worker_truck": (2.8, ["Tyre0"], lambda: rigging.scene_machines.worker_truck()),
    "transporter": (3.2, ["Tyre0"], lambda: rigging.scene_machines.transporter()),
    "excavator": (3.2, ["Bar9"], lambda: rigging.scene_machines.excavator("Drill")),
    "wheel_loader": (3.3, ["Tyre0"], lambda: rigging.scene_machines.wheel_loader()),
    "dumper": (3.5, ["Tyre0"], lambda: rigging.scene_machines.dumper(True)),
}
ARM = ("Boom", "Stick", "Claw", "Drill", "Blade", "Bucket", "LiftArm", "Scoop", "Lift", "Tilt")


def hull_collider(template):
    """The (min, max) corners in the machine's frame of its hull: the solid box collider
    of a part right under the root."""
    for o in template["root"]["children"]:
        for c in o.get("components", []):
            if c["type"] == "Collider" and c.get("shape", 0) == 0 and not c.get("isTrigger"):
                centre = m.add(o.get("position", (0, 0, 0)), c.get("center", (0, 0, 0)))
                half = m.mul(c["size"], 0.5)
                return m.sub(centre, half), m.add(centre, half)
    raise AssertionError("no hull collider")


def bounds(root, skip=()):
    pts = []
    for node, xf in root.walk():
        if node.geo is not None and not any(node.name.startswith(s) for s in skip):
            for P, _, _, _ in node.geo.parts.values():
                pts += [xf.point(p) for p in P]
    return [min(p[i] for p in pts) for i in range(3)], [max(p[i] for p in pts) for i in range(3)]


class MachineModels(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.models = {name: make() for name, make in build.MODELS}

    def test_machines_stand_on_the_ground(self):
        for name, (_, ground, _) in MACHINES.items():
            with self.subTest(machine=name):
                self.assertAlmostEqual(lowest_point(self.models[name], ground), 0.0, delta=0.03)

    def test_machines_fill_their_colliders(self):
        for name, (height, _, template) in MACHINES.items():
            lo, hi = bounds(self.models[name], skip=ARM)
            clo, chi = hull_collider(template())
            with self.subTest(machine=name):
                # Across and along, the drawn body stays within a mirror's reach of the hull
                # and fills it to within a bumper's depth.
                for axis in (0, 2):
                    self.assertGreater(lo[axis], clo[axis] - 0.6)
                    self.assertLess(lo[axis], clo[axis] + 0.45)
                    self.assertLess(hi[axis], chi[axis] + 0.6)
                    self.assertGreater(hi[axis], chi[axis] - 0.45)
                self.assertAlmostEqual(hi[1], height, delta=height * 0.2)

    def test_rams_reach_from_pin_to_pin_over_the_whole_travel(self):
        for machine, rams in rigging.RAMS.items():
            for ram in rams:
                short, long_ = rigging.ram_reach(machine, ram)
                barrel, rod = rigging.ram_lengths(machine, ram)
                with self.subTest(ram=ram[0]):
                    self.assertLess(barrel, short)          # the rod shows when closed
                    self.assertLess(rod, short)             # and never leaves the back
                    self.assertGreater(barrel + rod, long_)  # nor the barrel when open

    def test_a_ram_too_long_for_its_barrel_is_refused(self):
        # Pinned beside the stick's pin, the ram closes to almost nothing and opens wide.
        ram = ("Test", "Boom", (0, 0.85, 4.65), "Boom/Stick", (0, 0.9, 0.0), 0.1)
        rigging.RAMS["excavator"].append(ram)
        try:
            with self.assertRaises(rigging.RamError):
                rigging.ram_lengths("excavator", ram)
        finally:
            rigging.RAMS["excavator"].pop()

    def test_model_files_read_back_with_their_nodes(self):
        for name in ("people", "trees"):
            root = self.models[name]
            doc, bin_ = gltf.read_glb(gltf.write_glb(root, build.materials.TABLE))
            names = {n["name"] for n in doc["nodes"]}
            with self.subTest(model=name):
                self.assertEqual(names, {node.name for node, _ in root.walk()})
                for acc in doc["accessors"]:
                    view = doc["bufferViews"][acc["bufferView"]]
                    self.assertLessEqual(view["byteOffset"] + view["byteLength"], len(bin_))


def exported_with_pictures(root, pictures):
    """A .glb of `root` as a modelling tool writes it: its pictures inside the binary chunk
    (name -> PNG bytes), no URIs."""
    doc, bin_ = gltf.read_glb(gltf.write_glb(root, build.materials.TABLE))
    bin_ = bytearray(bin_)
    doc["images"] = []
    for name, data in pictures.items():
        bin_ += bytes((4 - len(bin_) % 4) % 4)
        doc["bufferViews"].append({"buffer": 0, "byteOffset": len(bin_), "byteLength": len(data)})
        bin_ += data
        doc["images"].append({"name": name, "mimeType": "image/png",
                              "bufferView": len(doc["bufferViews"]) - 1})
    doc["buffers"] = [{"byteLength": len(bin_)}]
    js = json.dumps(doc).encode()
    js += b" " * ((4 - len(js) % 4) % 4)
    bn = bytes(bin_) + bytes((4 - len(bin_) % 4) % 4)
    return (struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(js) + 8 + len(bn)) +
            struct.pack("<II", len(js), 0x4E4F534A) + js + struct.pack("<II", len(bn), 0x004E4942) + bn)


class AdoptedModels(unittest.TestCase):
    """A model exported from a modelling tool, taken into the game."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.assets = self.tmp.name
        for sub in ("textures", "models", "templates"):
            os.makedirs(os.path.join(self.assets, sub))
        self.steel = png.encode(2, 2, 1, bytes(4), "t")
        with open(os.path.join(self.assets, "textures", "steel.png"), "wb") as f:
            f.write(self.steel)
        self.draws("WorkerStanding")
        self.root = build.people.model()

    def tearDown(self):
        self.tmp.cleanup()

    def draws(self, node):
        with open(os.path.join(self.assets, "templates", "probe.json"), "w") as f:
            json.dump({"root": {"name": "P", "components": [
                {"type": "MeshRenderer", "model": "models/probe.glb", "node": node}]}}, f)

    def test_pictures_inside_are_taken_out_and_the_chunk_packed_again(self):
        decal = png.encode(3, 1, 3, bytes(9), "t")
        data = exported_with_pictures(self.root, {"steel": self.steel, "decal": decal})
        out, pictures = adopt.adopt(data, "probe", self.assets)
        doc, bin_ = gltf.read_glb(out)
        self.assertEqual([i["uri"] for i in doc["images"]],
                         ["../textures/steel.png", "../textures/probe_decal.png"])
        self.assertEqual(pictures, {"textures/probe_decal.png": decal})
        self.assertTrue(all("bufferView" not in i for i in doc["images"]))
        # Only the vertex data is left, and every accessor still reads inside it.
        original, original_bin = gltf.read_glb(gltf.write_glb(self.root, build.materials.TABLE))
        self.assertEqual(len(bin_), len(original_bin))
        for acc in doc["accessors"]:
            view = doc["bufferViews"][acc["bufferView"]]
            self.assertLessEqual(view["byteOffset"] + view["byteLength"], len(bin_))

    def test_a_model_without_a_node_the_scenes_draw_is_refused(self):
        self.draws("Ghost")
        with self.assertRaisesRegex(adopt.AdoptError, "Ghost"):
            adopt.adopt(exported_with_pictures(self.root, {}), "probe", self.assets)

    def test_a_picture_that_is_not_a_png_is_refused(self):
        with self.assertRaisesRegex(adopt.AdoptError, "not a PNG"):
            adopt.adopt(exported_with_pictures(self.root, {"photo": b"\xff\xd8\xff\xe0JFIF"}),
                        "probe", self.assets)


class Shapes(unittest.TestCase):
    def test_shapes_are_closed_and_face_outwards(self):
        shapes = {"box": m.box("x", (2, 1, 3), bevel=0.1),
                  "cylinder": m.cylinder("x", 0.5, 1, 12, 0.05),
                  "prism": m.prism("x", m.rounded([(0, 0), (2, 0), (2, 1), (1, 2), (0, 1)], 0.2, 2), 0.5, 0.05)}
        for name, g in shapes.items():
            P, _, _, T = g.parts["x"]
            c = [sum(p[i] for p in P) / len(P) for i in range(3)]
            # The divergence theorem: a closed outward shell encloses a positive volume,
            # and every triangle faces away from the middle of these convex-ish solids.
            volume = sum(m.dot(P[a], m.cross(P[b], P[c_])) for a, b, c_ in T) / 6
            with self.subTest(shape=name):
                self.assertGreater(volume, 0)
                inward = [t for t in T if m.dot(m.cross(m.sub(P[t[1]], P[t[0]]), m.sub(P[t[2]], P[t[0]])),
                                                m.sub(P[t[0]], c)) < -1e-9]
                self.assertLessEqual(len(inward), len(T) // 20)


if __name__ == "__main__":
    unittest.main()
