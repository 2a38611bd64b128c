#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The ground the generator writes, on the shipped levels: flat at y = 0 wherever the
levels' machines drive and their objects stand, scenery standing on the ground drawn (not
floating, not buried), road ribbons whose edges match the terrain they melt into, tiles
that meet without cracks, and models that are well-formed glTF.

    python3 tools/scenegen/test_ground.py      (the CTest scenegen_ground)"""

import json
import math
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import build  # noqa: E402
import ground  # noqa: E402
import level_table  # noqa: E402
import levels  # noqa: E402
import scenery  # noqa: E402


def setUpModule():
    global FILES, ROADS, SCENERY, LAND
    FILES = build.level_files(level_table.read())
    ROADS = levels.all_roads()
    SCENERY = scenery.scenery(ROADS, FILES)
    LAND = ground.Terrain(ground.Ground(SCENERY.k, SCENERY.pads))
    SCENERY.settle(LAND.height)


def along(pts, step=2.0):
    for a, b in zip(pts, pts[1:]):
        n = max(1, int(math.hypot(b[0] - a[0], b[1] - a[1]) // step))
        for k in range(n + 1):
            yield a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n


class FlatWhereMachinesWork(unittest.TestCase):
    def test_every_drive_and_road_is_at_zero(self):
        lines = list(SCENERY.k.lines)
        self.assertGreater(len(lines), 20)
        worst = 0.0
        for pts in lines:
            for x, z in along(pts):
                # Across the drive too: a machine is up to 3.5 m wide, 5 m either side.
                for dx, dz in ((0, 0), (5, 0), (-5, 0), (0, 5), (0, -5)):
                    worst = max(worst, abs(LAND.height(x + dx, z + dz)))
        self.assertLess(worst, 1e-6)

    def test_every_level_object_stands_on_zero(self):
        circles = SCENERY.k.circles
        rects = SCENERY.k.rects
        self.assertGreater(len(rects), 100)
        for x, z, r in circles:
            self.assertLess(abs(LAND.height(x, z)), 1e-6, (x, z))
        for x, z, hw, hd, yaw in rects:
            self.assertLess(abs(LAND.height(x, z)), 1e-6, (x, z))

    def test_the_land_does_rise_away_from_the_work(self):
        heights = [LAND.height(x, z) for x in range(-1100, 1101, 100) for z in range(-1100, 1101, 100)]
        self.assertGreater(max(heights), 8.0)
        self.assertGreater(sum(1 for h in heights if h > 2.0), len(heights) // 4)


class SceneryOnTheGround(unittest.TestCase):
    def test_nothing_floats_and_nothing_sinks(self):
        checked = 0
        for o in SCENERY.objects:
            x, y, z = o["position"]
            yaw = (o.get("rotation") or [0, 0, 0])[1]
            for c in o.get("components", []):
                if c["type"] != "MeshRenderer":
                    continue
                off = c.get("offset") or [0, 0, 0]
                ox, oz = scenery.rot_xz(off[0], off[2], yaw)
                h = LAND.height(x + ox, z + oz)
                # A model stands on its origin; a shape's offset is its middle.
                foot = off[1] if c.get("model") else off[1] - c["size"][1] / 2
                bottom = y + foot
                if o["name"] in SCENERY.natural and foot < 0.3 + h - y:
                    # A part resting on the ground: its foot a little into it, never above.
                    self.assertLessEqual(bottom, h + 0.01, (o["name"], off))
                    self.assertGreater(bottom, h - 0.3 * c["size"][1] - 0.05, (o["name"], off))
                    checked += 1
            # (The crowns of the cave's mountain lie on its rock blocks, not on the ground.)
            if o["name"] not in SCENERY.natural and not o["name"].startswith("MountainCrown"):
                # A building or prop: its lowest part down on the ground, never floating.
                feet = []
                for c in o.get("components", []):
                    if c["type"] == "MeshRenderer":
                        off = c.get("offset") or [0, 0, 0]
                        ox, oz = scenery.rot_xz(off[0], off[2], yaw)
                        foot = off[1] if c.get("model") else off[1] - c["size"][1] / 2
                        feet.append(y + foot - LAND.height(x + ox, z + oz))
                if feet:
                    self.assertLessEqual(min(feet), 0.02, o["name"])
        self.assertGreater(checked, 200)


class Roads(unittest.TestCase):
    def test_a_ribbon_edge_melts_into_the_terrain(self):
        roads = ground.RoadMesh(ROADS, LAND)
        for road in ROADS:
            half = road.width / 2 + ground.SHOULDER + ground.FADE
            for x, z in list(along(road.points, 23.0))[1:-1]:
                a, b = road.points[0], road.points[1]
                for k in range(len(road.points) - 1):
                    if scenery._seg_dist(x, z, road.points[k], road.points[k + 1]) < 1e-6:
                        a, b = road.points[k], road.points[k + 1]
                d = math.hypot(b[0] - a[0], b[1] - a[1])
                side = ((b[1] - a[1]) / d, -(b[0] - a[0]) / d)
                for s in (-1, 1):
                    px, pz = x + side[0] * half * s, z + side[1] * half * s
                    if min(ground._polyline_dist(px, pz, o.points) - o.width / 2 - 1
                           for o in ROADS if o is not road) < half:
                        continue  # by another road: its core shows there
                    w = roads.weights(road, px, pz, half * s)
                    t = LAND.layers_at(px, pz)
                    # No asphalt, no gravel: the terrain's earth, and sand for the rest.
                    self.assertAlmostEqual(w[0] + w[2], 0.0, places=6, msg=road.name)
                    self.assertAlmostEqual(w[1], t[1], places=6, msg=(road.name, px, pz))

    def test_an_open_end_fades_and_a_junction_shows_the_other_core(self):
        roads = ground.RoadMesh(ROADS, LAND)
        by = {r.name: r for r in ROADS}
        camp = by["CampRoad"]
        # The camp road's start at the garage is an open end: 6 m past it only the terrain's
        # own earth and sand are left, its core and shoulders gone.
        past = roads.weights(camp, 400, 406.5, 0)
        self.assertAlmostEqual(past[0] + past[2], 0.0, places=6)
        self.assertAlmostEqual(past[1], LAND.layers_at(400, 406.5)[1], places=6)
        self.assertGreater(roads.weights(camp, 400, 380, 0)[1], 0.99)
        # The depot road crosses it at (400, -300): on the crossing both cores agree.
        depot = by["DepotRoad"]
        self.assertGreater(roads.weights(camp, 404, -300, 4)[1], 0.99)
        self.assertGreater(roads.weights(depot, 404, -300, 0)[1], 0.99)


class Tiles(unittest.TestCase):
    def test_neighbouring_tiles_share_their_edges(self):
        for (ti, tj), t in LAND.tiles.items():
            right = LAND.tiles.get((ti + 1, tj))
            if right is None:
                continue
            for z in set(t.zs) | set(right.zs):
                # The same point seen from both tiles: the edge of each.
                ha = _edge_height(t, len(t.xs) - 1, z)
                hb = _edge_height(right, 0, z)
                self.assertAlmostEqual(ha, hb, places=5, msg=(t.name, z))


def _edge_height(tile, column, z):
    zs = tile.zs
    j = max(k for k in range(len(zs)) if zs[k] <= z)
    if zs[j] == z:
        return tile.h[j][column]
    f = (z - zs[j]) / (zs[j + 1] - zs[j])
    return tile.h[j][column] + (tile.h[j + 1][column] - tile.h[j][column]) * f


class Models(unittest.TestCase):
    def test_the_models_are_glb_with_the_nodes_the_scene_draws(self):
        _, models = build.world.terrain(ROADS, FILES)
        self.assertEqual(sorted(models), ["models/roads.glb", "models/terrain.glb", "models/water.glb"])
        for path, data in models.items():
            magic, version, total = struct.unpack("<4sII", data[:12])
            self.assertEqual((magic, version, total), (b"glTF", 2, len(data)), path)
            n, kind = struct.unpack("<I4s", data[12:20])
            self.assertEqual(kind, b"JSON")
            doc = json.loads(data[20:20 + n])
            names = [m["name"] for m in doc["meshes"]]
            self.assertEqual(len(names), len(set(names)), path)
            for m in doc["meshes"]:
                prim = m["primitives"][0]
                count = doc["accessors"][prim["attributes"]["POSITION"]]["count"]
                for a in prim["attributes"].values():
                    self.assertEqual(doc["accessors"][a]["count"], count, (path, m["name"]))
                idx = doc["accessors"][prim["indices"]]
                self.assertEqual(idx["count"] % 3, 0)
                if "_LAYERS" in prim["attributes"]:
                    self.assertIn("layers", doc["materials"][prim["material"]]["extras"]["quarry"])


if __name__ == "__main__":
    unittest.main()
