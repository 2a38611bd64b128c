# SPDX-License-Identifier: MIT
"""The level table, assets/levels.json: the one list of the levels (number, countdown,
mission statement, level file, the tile's place in the selection grid). The game reads the
same file at start; here it says which level files to write and how the level selection
lays out its tiles. The game's own reader checks it in full (quarry --check-scenes); this
one refuses what the generator could not build from, naming the entry."""

import json
import os

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets",
                     "levels.json")

KEYS = {"level", "countdown", "missionStatement", "file", "tile"}


class TableError(Exception):
    pass


def read(path=TABLE):
    """The levels of the table in level order, each a dict of KEYS."""
    with open(path) as f:
        table = json.load(f)
    levels = table.get("levels") if isinstance(table, dict) else None
    if not isinstance(levels, list) or not levels:
        raise TableError("%s: expected {\"levels\": [...]} with at least one level" % path)
    tiles = set()
    for k, entry in enumerate(levels):
        where = "%s: levels[%d]" % (path, k)
        if not isinstance(entry, dict) or set(entry) != KEYS:
            raise TableError("%s: expected the keys %s" % (where, ", ".join(sorted(KEYS))))
        if entry["level"] != k:
            raise TableError("%s: level %r out of order (expected %d)" % (where, entry["level"], k))
        tile = tuple(entry["tile"])
        if tile in tiles:
            raise TableError("%s: tile %r is taken by another level" % (where, list(tile)))
        tiles.add(tile)
    return levels


def template_name(entry):
    """How a scene names the level file as a template: "scenes/levels/level03"."""
    return entry["file"][:-len(".json")]
