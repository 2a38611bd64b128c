#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The generator's structure: one record per level matched against the level table, roads
that keep their names, the scenery's grid search against a search of everything, and the
compact output that reads back as the same data.

    python3 tools/scenegen/test_records.py      (the CTest scenegen_records)"""

import json
import math
import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import build  # noqa: E402
import dsl  # noqa: E402
import level_table  # noqa: E402
import levels  # noqa: E402
import scenery  # noqa: E402
import world  # noqa: E402


class Records(unittest.TestCase):
    def setUp(self):
        self.table = level_table.read()
        self.saved = dict(levels.LEVELS)

    def tearDown(self):
        levels.LEVELS.clear()
        levels.LEVELS.update(self.saved)

    def test_a_table_level_without_a_record_is_named(self):
        extra = dict(self.table[-1], level=len(self.table))
        with self.assertRaisesRegex(level_table.TableError, "level %d .* no record" % len(self.table)):
            build.level_files(self.table + [extra])

    def test_a_record_the_table_lacks_is_named(self):
        with self.assertRaisesRegex(level_table.TableError, "record of level %d" % (len(self.table) - 1)):
            build.level_files(self.table[:-1])

    def test_two_roads_of_one_name_are_refused(self):
        levels.level(len(self.table), roads=[world.Road("CampRoad", [(0, 0), (10, 0)], 8)])(lambda: ([], []))
        with self.assertRaisesRegex(levels.RecordError, "CampRoad"):
            levels.all_roads()

    def test_a_level_is_registered_once(self):
        with self.assertRaisesRegex(levels.RecordError, "level 3 has two records"):
            levels.level(3)(lambda: ([], []))

    def test_a_road_added_before_others_renames_none_of_them(self):
        a = world.Road("Lane", [(0, 0), (0, 100), (50, 100)], 10)
        b = world.Road("Track", [(200, 0), (300, 0)], 8)
        new = world.Road("Spur", [(-100, 0), (-100, 50)], 8)
        before = {o["name"]: o for o in world.road_meshes([a, b])}
        after = {o["name"]: o for o in world.road_meshes([new, a, b])}
        for name in ("Lane", "Track"):
            self.assertEqual(before[name], after[name])


class ClearanceGrid(unittest.TestCase):
    """The grid's distances are those of a search over every route and prop, up to the
    reach a search asks for (and at least the reach beyond it)."""

    def test_grid_distances_match_a_search_of_everything(self):
        rng = random.Random(3)
        k = scenery.Keepout()
        for _ in range(30):
            x, z = rng.uniform(-500, 500), rng.uniform(-500, 500)
            k.add_line([(x, z), (x + rng.uniform(-200, 200), z + rng.uniform(-200, 200)),
                        (x + rng.uniform(-200, 200), z)])
        for _ in range(40):
            k.add_circle(rng.uniform(-500, 500), rng.uniform(-500, 500), rng.uniform(1, 5))
            k.add_rect((rng.uniform(-500, 500), rng.uniform(-500, 500), rng.uniform(0.5, 60),
                        rng.uniform(0.5, 4), rng.uniform(0, 360)))

        def everything(x, z, props):
            best = min(scenery._seg_dist(x, z, a, b) for pts in k.lines for a, b in zip(pts, pts[1:]))
            best = min([best] + [math.hypot(x - cx, z - cz) - r for cx, cz, r in k.circles])
            if props:
                for cx, cz, hw, hd, yaw in k.rects:
                    lx, lz = scenery.rot_xz(x - cx, z - cz, -yaw)
                    d = math.hypot(max(0.0, abs(lx) - hw), max(0.0, abs(lz) - hd))
                    best = min(best, d + k.PROP_SLACK)
            return best

        near = 0
        for i in range(400):
            x, z = rng.uniform(-600, 600), rng.uniform(-600, 600)
            k.ignore_props = i % 3 == 0
            want = everything(x, z, not k.ignore_props)
            got = k.dist(x, z)
            if want < k.REACH:
                near += 1
                self.assertAlmostEqual(got, want, places=9)
            else:
                self.assertGreaterEqual(got, k.REACH)
        k.ignore_props = False
        self.assertGreater(near, 40)  # the points did come near enough to test the grid


class Output(unittest.TestCase):
    def test_numbers_stay_on_one_line_and_read_back_the_same(self):
        data = {"name": "Rock", "position": [1, 2.5, -3], "rotation": [0, 90.0, 0],
                "components": [{"type": "MeshRenderer", "shape": 0, "size": [1, 2, 3], "color": "#7A746B"}],
                "children": [{"name": "Kid"}, {"name": "Big", "list": ["a" * 60, "b" * 60]}],
                "empty": [], "none": {}}
        text = dsl.dumps(data)
        self.assertEqual(json.loads(text), data)
        self.assertIn('"position": [1, 2.5, -3]', text)
        self.assertIn('{"type": "MeshRenderer", "shape": 0, "size": [1, 2, 3], "color": "#7A746B"}', text)
        self.assertIn('{"name": "Kid"}', text)
        self.assertTrue(all(len(line) <= 130 for line in text.splitlines()))


if __name__ == "__main__":
    unittest.main()
