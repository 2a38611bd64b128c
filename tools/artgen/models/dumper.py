# SPDX-License-Identifier: MIT
"""The dumper truck: chassis and cab on six tyres; the tipping body in two parts, the base
frame the hoist ram lifts and the tub that tilts on it; the coal load in the tub."""

import math

import mesh as m
from gltf import Node
from mesh import box, cylinder, merge, prism
from models import parts as p
from models import rigging as rig
from models import rocks

Y, G = p.YELLOW, p.GREY


def chassis_geo():
    """Frame rails, bumper, tanks, fenders and steps, in the machine's frame."""
    g = m.Geo()
    for sx in (1, -1):
        g.extend(box(G, (0.22, 0.42, 7.5), (sx * 0.55, 1.0, 0.1), 0.03))
        # Tanks and boxes between the axles, mud flaps behind the wheels.
        g.extend(box("dark_steel", (0.05, 0.5, 0.45), (sx * 1.3, 0.6, -3.45), 0.0))
        g.extend(box("dark_steel", (0.05, 0.5, 0.45), (sx * 1.3, 0.6, 2.0), 0.0))
    for z in (-3.0, -1.9, 0.0, 1.8, 3.2):
        g.extend(box(G, (1.1, 0.2, 0.18), (0, 1.0, z), 0.02))
    g.extend(cylinder("dark_steel", 0.32, 1.0, 14, 0.04, axis="x", pos=(1.0, 0.95, 0.5)))
    g.extend(box(G, (0.45, 0.5, 0.7), (-1.0, 0.95, 0.6), 0.04))
    # The hinge brackets the tub turns on, and the pin of the hoist ram.
    for sx in (1, -1):
        g.extend(box(G, (0.16, 0.45, 0.45), (sx * 0.7, 1.3, -3.3), 0.03))
    g.extend(cylinder("dark_steel", 0.1, 1.6, 10, 0.0, axis="x", pos=rig.DUMPER_HINGE))
    base = rig.pin("dumper", "HoistRam", 0)
    g.extend(box(G, (0.5, 0.3, 0.4), (base[0], base[1] + 0.05, base[2]), 0.03))
    # The rear: bumper with the lamps, a step.
    g.extend(box("hazard", (2.4, 0.25, 0.12), (0, 0.85, -3.85), 0.0))
    for sx in (1, -1):
        g.extend(p.rect_lamp(0.22, 0.12, "tail_lamp").at((sx * 1.0, 1.0, -3.92), (0, 180, 0)))
    # Fenders over the front wheels and the rear pair.
    for z, length in ((2.7, 1.7), (-1.95, 3.2)):
        for sx in (1, -1):
            g.extend(box(Y, (0.7, 0.06, length), (sx * 1.25, 1.52, z), 0.0))
            g.extend(box(Y, (0.06, 0.3, length), (sx * 1.58, 1.4, z), 0.0))
    return g


def cab_geo():
    """The cab with its hood and grille, in the machine's frame."""
    g = m.Geo()
    # Engine hood and front below the cab.
    g.extend(box(Y, (2.3, 0.55, 1.6), (0, 1.45, 3.15), 0.06))
    g.extend(p.grille(1.6, 0.42, 5).at((0, 1.48, 3.96)))
    g.extend(box("dark_steel", (2.6, 0.3, 0.3), (0, 0.95, 4.05), 0.04))
    for sx in (1, -1):
        g.extend(p.headlamp(0.1).at((sx * 0.95, 1.45, 3.97)))
        g.extend(p.rect_lamp(0.1, 0.07, "amber_lamp").at((sx * 1.15, 1.2, 4.02)))
    g.extend(p.cab(2.6, 1.1, 1.5, belt=0.3, front_slant=0.12, seat_at=(0.5, -0.1), roof=0.1)
             .at((0, 1.7, 3.2)))
    for sx in (1, -1):
        g.extend(p.mirror((sx * 1.3, 2.4, 3.9), (sx * 1.55, 2.35, 4.0), (0.16, 0.3)))
        g.extend(p.steps(2, 0.28, 0.4, 0.16).at((sx * 1.42, 0.9, 3.3), (0, 90 * sx, 0)))
    g.extend(p.exhaust(1.0, 0.07, rig.EXHAUSTS["dumper"][0]))
    g.extend(p.beacon((0.0, 2.8, 2.9)))
    return g


def base_geo():
    """The tipping body's base frame, in its own frame (the hinge at its origin)."""
    g = m.Geo()
    for sx in (1, -1):
        g.extend(box(G, (0.2, 0.2, 5.0), (sx * 0.6, -0.05, 2.45), 0.03))
    for z in (0.3, 2.0, 3.8):
        g.extend(box(G, (1.4, 0.14, 0.16), (0, -0.05, z), 0.02))
    rod = rig.pin("dumper", "HoistRam", 1)
    g.extend(box(G, (0.4, 0.22, 0.35), (0, rod[1] + 0.05, rod[2]), 0.02))
    g.extend(cylinder("dark_steel", 0.06, 0.5, 8, 0.0, axis="x", pos=rod))
    g.extend(cylinder("dark_steel", 0.12, 1.5, 10, 0.0, axis="x"))
    return g


def tub_geo():
    """The tub, from its rear hinge forwards (+z): floor, flared sides with ribs, the front
    wall and the canopy over the cab."""
    g = m.Geo()
    g.extend(box(Y, (2.8, 0.15, 5.2), (0, 0.1, 2.6), 0.04))
    for sx in (1, -1):
        side = [(0.0, 0.1), (5.2, 0.1), (5.2, 1.55), (0.0, 1.35)]
        g.extend(prism(Y, side, 0.1, 0.02, "zy", centre=sx * 1.4))
        g.extend(box(Y, (0.18, 0.14, 5.3), (sx * 1.45, 1.4, 2.6), 0.03, rot=(-2.2, 0, 0)))
        for z in (0.9, 2.1, 3.3, 4.5):
            g.extend(box(Y, (0.1, 1.15, 0.14), (sx * 1.47, 0.75, z), 0.0))
        g.extend(box(G, (0.12, 0.2, 4.8), (sx * 0.6, -0.02, 2.6), 0.0))
    g.extend(box(Y, (2.9, 1.7, 0.14), (0, 0.95, 5.2), 0.03))
    g.extend(box(Y, (2.9, 0.12, 1.15), (0, 1.75, 5.75), 0.03))
    for x in (-0.9, 0.0, 0.9):
        g.extend(box(Y, (0.12, 0.35, 1.0), (x, 1.55, 5.7), 0.0))
    g.extend(box("hazard", (2.6, 0.14, 0.02), (0, 1.2, -0.01), 0.0))
    return g


def model():
    root = Node("Dumper")
    ch = rig.DUMPER_CHASSIS
    root.add(Node("Chassis", pos=ch, geo=chassis_geo().at(m.mul(ch, -1))))
    cab = rig.DUMPER_CAB
    root.add(Node("Cab", pos=cab, geo=cab_geo().at(m.mul(cab, -1))))
    t = p.tyre(rig.DUMPER_WHEEL_RADIUS, 0.6, rim_mat=Y, nuts=8)
    for i, w in enumerate(rig.DUMPER_WHEELS):
        root.add(Node("Tyre%d" % i, pos=w, rot=(0, 0, 90), key="Tyre", geo=t))
    pose = {"DumpBase": 0.0, "DumpBase/DumpBody": 0.0}
    base = Node("DumpBase", pos=rig.DUMPER_HINGE)
    base.add(Node("DumpBaseMesh", geo=base_geo(), ground=False))
    body = Node("DumpBody")
    body.add(Node("Tub", geo=tub_geo(), ground=False))
    # The load lies in the tub; the scene scales its object, so the heap is drawn by a
    # child of it at real size (its node: "DumperLoad").
    body.add(Node("DumperLoad", pos=(0, 0.55, 2.65), geo=rocks.coal_heap(1.25, 2.35, 0.5, seed=9, lumps=8, base=-0.35),
                  ground=False))
    base.add(body)
    root.add(base)
    rig.add_rams(root, "dumper", pose)
    return root
