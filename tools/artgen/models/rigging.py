# SPDX-License-Identifier: MIT
"""The machines' rig as the scenes have it (tools/scenegen/rig.py and the arm clips of
tools/scenegen/machines.py), and the hydraulic rams worked out from it: for each ram the
shortest and longest reach between its pins over the whole travel of its part, and from
those a barrel and a rod that always overlap and never poke out."""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.normpath(os.path.join(HERE, "..", "..", "scenegen")))

import machines as scene_machines  # noqa: E402
import rig as scene_rig  # noqa: E402
from rig import *  # noqa: E402,F401,F403

import mesh as m  # noqa: E402
from gltf import Node  # noqa: E402
from models import parts as p  # noqa: E402

# The arm clips that turn each part (several for the excavator: its bucket has clips of its
# own), by the part's path below the machine's root.
JOINT_CLIPS = {
    "excavator": {"Boom": ["excavator_boom", "excavator_bucket_boom"],
                  "Boom/Stick": ["excavator_stick", "excavator_bucket_stick"],
                  "Boom/Stick/Claw": ["excavator_claw", "excavator_bucket_claw"]},
    "wheel_loader": {"LiftArm": ["loader_arm"], "LiftArm/Scoop": ["loader_scoop"]},
    "dumper": {"DumpBase": ["dumper_base"], "DumpBase/DumpBody": ["dumper_body"]},
}

JOINT_AT = {
    "excavator": {"Boom": BOOM_PIVOT, "Boom/Stick": (0, 0, BOOM_LENGTH),
                  "Boom/Stick/Claw": (0, -STICK_LENGTH, 0)},
    "wheel_loader": {"LiftArm": LOADER_ARM_PIVOT, "LiftArm/Scoop": LOADER_SCOOP_PIVOT},
    "dumper": {"DumpBase": DUMPER_HINGE, "DumpBase/DumpBody": (0, 0, 0)},
}


def clip_range(machine, joint):
    """The least and greatest turn (degrees about x) the clips give the part."""
    clips = scene_machines.animators()
    angles = []
    for name in JOINT_CLIPS[machine][joint]:
        for clip in clips[name]["clips"]:
            for track in clip["tracks"]:
                angles += [k["rot"][0] for k in track["keys"]]
    return min(angles), max(angles)


def travel_pose(machine, joint):
    """The part's turn at the start of its first clip (the pose a machine drives in)."""
    clip = scene_machines.animators()[JOINT_CLIPS[machine][joint][0]]["clips"][0]
    return clip["tracks"][0]["keys"][0]["rot"][0]


def tread_bars():
    """(y, z, tilt degrees) of each bar of a track, as the scene places them."""
    t = scene_machines.tread("T", 0, False)
    return [(b["position"][1], b["position"][2], b["rotation"][0]) for b in t["children"]]


def _turn_x(v, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return (v[0], v[1] * c - v[2] * s, v[1] * s + v[2] * c)


def pin(machine, name, end):
    """A ram's pin: end 0 the barrel's (in its part's frame), 1 the rod's."""
    for ram in RAMS[machine]:
        if ram[0] == name:
            return ram[2] if end == 0 else ram[4]
    raise KeyError(name)


def ram_reach(machine, ram):
    """(shortest, longest) distance between a ram's pins over its part's travel."""
    name, base_part, base_pin, rod_part, rod_pin, _ = ram
    joint = JOINT_AT[machine][rod_part]
    lo, hi = clip_range(machine, rod_part)
    ds = []
    for k in range(41):
        a = lo + (hi - lo) * k / 40
        end = m.add(joint, _turn_x(rod_pin, a))
        ds.append(m.length(m.sub(end, base_pin)))
    return min(ds), max(ds)


class RamError(Exception):
    pass


def ram_lengths(machine, ram):
    """Barrel and rod lengths for a ram: the rod shows at the shortest reach, stays inside
    the barrel at the longest and never comes out of the barrel's far end."""
    short, long_ = ram_reach(machine, ram)
    barrel = short - max(0.12, short * 0.08)
    rod = short - 0.04
    if barrel + rod < long_ + 0.08:
        raise RamError("%s of the %s: its pins are %.2f to %.2f m apart, too far a stroke for "
                       "one barrel and rod; move its pins (tools/scenegen/rig.py)"
                       % (ram[0], machine, short, long_))
    return barrel, rod


def add_rams(root, machine, pose):
    """Adds each ram's barrel and rod nodes to the model's tree (`pose`: the turn of each
    part in the model), each aimed at the other's pin."""
    for ram in RAMS[machine]:
        name, base_part, base_pin, rod_part, rod_pin, r = ram
        barrel_len, rod_len = ram_lengths(machine, ram)
        joint = JOINT_AT[machine][rod_part]
        end = m.add(joint, _turn_x(rod_pin, pose[rod_part]))
        d = m.norm(m.sub(end, base_pin))
        base_node = root.find(base_part.split("/")[-1]) if base_part else root
        rod_node = root.find(rod_part.split("/")[-1])
        # The barrel, in its part's frame; the rod in its own part's frame, pointing back.
        base_node.add(Node(name + "Cylinder", pos=base_pin, quat=m.quat_between((0, 1, 0), d),
                           geo=p.ram_cylinder(barrel_len, r), ground=False))
        back = m.mul(d, -1)
        local_back = m.norm(_turn_x(back, -pose[rod_part]))
        rod_node.add(Node(name + "Rod", pos=rod_pin, quat=m.quat_between((0, 1, 0), local_back),
                          geo=p.ram_rod(rod_len, r * 0.55), ground=False))
