#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes Quarry's scene files into assets/ from the descriptions in this folder and the
level table (assets/levels.json).

    tools/scenegen/build.py [ASSETS_DIR]

The JSON files are the game's data (validated by `quarry --check-scenes`); this script is
how they are written and changed consistently. Each file it writes says so in its first
key ("generated"); the `scenegen_up_to_date` test writes them all into the build folder
and compares them with the committed ones."""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from dsl import *  # noqa: E402
import hud  # noqa: E402
import level_table  # noqa: E402
import levels  # noqa: E402
import machines  # noqa: E402
import menus  # noqa: E402
import scenery  # noqa: E402
import settings  # noqa: E402
import sounds  # noqa: E402
import world  # noqa: E402


def debris():
    """Rock chips thrown up and out from the tool; they fall, tumble and lie still until the
    effect removes itself."""
    chips = []
    for i in range(3):
        ang = i * 120.0 + 20.0
        vx, vz = 2.6 * math.cos(math.radians(ang)), 2.6 * math.sin(math.radians(ang))
        chips.append(obj("Chip%d" % i, pos=(0.1 * (i % 3) - 0.1, 0.1 * (i // 3), 0.05 * i), comps=[
            mesh("box", (0.16, 0.12, 0.14), "#8A8176" if i % 2 else "#5E574E"),
            comp("Ballistic", velocity=[vx, 3.5 + 0.6 * (i % 3), vz], spin=[420, 260 + 40 * i, 180])]))
    return {"root": obj("Debris", comps=[comp("ManageParticle")], children=chips)}


def level_files(table):
    """The content of each level's file, in level order, from its record in levels.py."""
    out = []
    for entry in table:
        record = levels.LEVELS.get(entry["level"])
        if record is None:
            raise level_table.TableError("level %d of the level table has no record in "
                                         "tools/scenegen/levels.py (@level)" % entry["level"])
        out.append(record.content())
    missing = sorted(set(levels.LEVELS) - {e["level"] for e in table})
    if missing:
        raise level_table.TableError("levels.py has a record of level %d, which the level table "
                                     "lacks" % missing[0])
    return out


def gameplay(table, files):
    """The gameplay scene: its services, the terrain with every road, the HUD, and one
    inactive root a level (an instance of its level file)."""
    roots = [instance(level_table.template_name(e), name="Level%d" % e["level"], active=False)
             for e in table]
    objects = [
        obj("GamePlay", comps=[comp("GamePlay", Levels=["/Level%d" % e["level"] for e in table])]),
        obj("RewardVideo", comps=[comp("RewardVideo")]),
        # The sixteen banner placements and the paced interstitials (survives loads).
        obj("PrimaryAds", comps=[comp("PrimaryAds")]),
        # The outcome jingles sound over the panels that silence the level (interface bus).
        obj("LevelCompleteSound", comps=[comp("AudioSource", clip="complete", bus=2)]),
        obj("LevelFailSound", comps=[comp("AudioSource", clip="fail", bus=2)]),
        sounds.interface(),
        sounds.hud_cues("/HUD"),
        obj("Sun", rot=(50, -30, 0)),
        obj("DefaultCamera", pos=(0, 300, -300), rot=(45, 0, 0),
            comps=[comp("Camera", fieldOfView=60, priority=-10)]),
        world.terrain(levels.all_roads(), files),
        hud.hud(),
    ] + roots
    return {"objects": objects}


def audio():
    return sounds.clips()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
    out = os.path.abspath(out)
    table = level_table.read()
    files = level_files(table)
    write(os.path.join(out, "scenes/gameplay.json"), gameplay(table, files))
    for entry, data in zip(table, files):
        write(os.path.join(out, entry["file"]), data)
    write(os.path.join(out, "scenes/main_menu.json"), menus.main_menu())
    write(os.path.join(out, "scenes/level_selection.json"), menus.level_selection(table))
    t = os.path.join(out, "templates")
    write(os.path.join(t, "machines/worker_truck.json"), machines.worker_truck())
    write(os.path.join(t, "machines/delivery_truck.json"), machines.delivery_truck())
    write(os.path.join(t, "machines/transporter.json"), machines.transporter())
    for tool in ("Drill", "Drill2", "Blade", "Bucket"):
        write(os.path.join(t, "machines/excavator_%s.json" % tool.lower()), machines.excavator(tool))
    write(os.path.join(t, "machines/wheel_loader.json"), machines.wheel_loader())
    write(os.path.join(t, "machines/dumper.json"), machines.dumper(True))
    write(os.path.join(t, "machines/dumper_empty.json"), machines.dumper(False))
    write(os.path.join(t, "machines/ai_car.json"), machines.ai_car())
    write(os.path.join(t, "fx/debris.json"), debris())
    write(os.path.join(t, "ui/settings.json"), settings.settings_panel())
    for name, data in machines.animators().items():
        write(os.path.join(out, "animators/%s.json" % name), data)
    write(os.path.join(out, "audio.json"), audio())
    print("scenegen: wrote scenes, %d levels, templates and animators under" % len(table), out)


if __name__ == "__main__":
    try:
        main()
    except (level_table.TableError, levels.RecordError, scenery.SceneryError) as e:
        sys.exit("scenegen: %s" % e)
