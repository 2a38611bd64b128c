#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The level selection's grid keeps every tile on the canvas whatever the level table
holds: a sixteenth level on a fourth row, a sixth column, a single level.

    python3 tools/scenegen/test_level_selection.py      (the CTest scenegen_level_grid)"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import level_table  # noqa: E402
import menus  # noqa: E402

CANVAS = (1280, 720)


def table(tiles):
    return [{"level": k, "countdown": 100, "missionStatement": "Drive The Dumper Truck Out",
             "file": "scenes/levels/level%02d.json" % k, "tile": list(t)}
            for k, t in enumerate(tiles)]


def tile_rects(scene):
    """(name, x0, y0, x1, y1) of each level tile in canvas pixels, origin at the centre."""
    canvas = [o for o in scene["objects"] if o["name"] == "SelectionCanvas"][0]
    grid = [c for c in canvas["children"] if c["name"] == "Grid"][0]
    out = []
    for tile in grid["children"]:
        rect = [c for c in tile["components"] if c["type"] == "UIRect"][0]
        (x, y), (w, h) = rect["position"], rect["size"]
        out.append((tile["name"], x - w / 2, y - h / 2, x + w / 2, y + h / 2))
    return out


class LevelGrid(unittest.TestCase):
    def check(self, tiles):
        rects = tile_rects(menus.level_selection(table(tiles)))
        self.assertEqual(len(rects), len(tiles))
        for name, x0, y0, x1, y1 in rects:
            with self.subTest(tile=name):
                self.assertGreaterEqual(x0, -CANVAS[0] / 2)
                self.assertLessEqual(x1, CANVAS[0] / 2)
                # Under the title (85 px from the top) and above the bottom edge.
                self.assertLessEqual(y1, CANVAS[1] / 2 - 140)
                self.assertGreaterEqual(y0, -CANVAS[1] / 2)
        for i, a in enumerate(rects):
            for b in rects[i + 1:]:
                overlap = a[1] < b[3] and b[1] < a[3] and a[2] < b[4] and b[2] < a[4]
                self.assertFalse(overlap, "%s overlaps %s" % (a[0], b[0]))

    def test_the_shipped_table(self):
        self.check([e["tile"] for e in level_table.read()])

    def test_a_sixteenth_level_on_a_fourth_row(self):
        self.check([(k % 5, k // 5) for k in range(16)])

    def test_a_sixth_column(self):
        self.check([(k % 6, k // 6) for k in range(18)])

    def test_one_level(self):
        self.check([(0, 0)])

    def test_the_shipped_grid_is_not_shrunk(self):
        self.assertEqual(menus.grid_scale(5, 3), 1.0)
        self.assertLess(menus.grid_scale(5, 4), 1.0)


if __name__ == "__main__":
    unittest.main()
