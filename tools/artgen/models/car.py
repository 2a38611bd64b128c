# SPDX-License-Identifier: MIT
"""The cars of the traffic: a saloon with wheel arches, glass all round, lamps and
bumpers; one body a paint colour ("BodyBlue", "BodyRed", "BodySilver")."""

import math

import mesh as m
from gltf import Node
from mesh import box, merge, prism
from models import parts as p
from models import rigging as rig

BODY = (0, 0.8, 0)  # the scene's Body object, which carries the car's collider
PAINTS = [("BodyBlue", "paint_blue"), ("BodyRed", "paint_red"), ("BodySilver", "paint_white")]


def body_geo(paint):
    """The car in its own frame (the Body object's): +z ahead."""
    g = m.Geo()
    # The lower body seen from the side, arches cut round the wheels.
    side = [(-2.15, -0.32), (-1.85, -0.32)]
    for z0 in (-1.35, 1.35):
        arch = [(z0 - 0.5, -0.32), (z0 - 0.45, 0.0), (z0 - 0.25, 0.12), (z0, 0.16), (z0 + 0.25, 0.12),
                (z0 + 0.45, 0.0), (z0 + 0.5, -0.32)]
        side += arch
    side += [(1.85, -0.32), (2.15, -0.2), (2.18, 0.1), (2.0, 0.3), (0.9, 0.36), (-1.6, 0.36),
             (-2.12, 0.3), (-2.18, 0.0)]
    side = [pt for pt in side if -2.2 <= pt[0] <= 2.2]
    g.extend(prism(paint, m.rounded(sorted(set(side), key=side.index), 0.06, 1), 1.8, 0.08, "zy"))
    # The cabin in paint, its windows proud of it: the side windows an inset of the cabin's
    # outline, the windscreen and the rear window on its slopes.
    cabin = [(-1.45, 0.34), (0.75, 0.34), (0.2, 0.9), (-1.05, 0.92)]
    g.extend(prism(paint, cabin, 1.56, 0.05, "zy"))
    g.extend(prism("glass", m.inset(cabin, 0.07), 1.6, 0.0, "zy"))
    for (z0, y0), (z1, y1) in (((0.75, 0.34), (0.2, 0.9)), ((-1.45, 0.34), (-1.05, 0.92))):
        ln = math.hypot(z1 - z0, y1 - y0)
        tilt = math.degrees(math.atan2(z1 - z0, y1 - y0))
        out = 0.012 if z0 > 0 else -0.012
        g.extend(box("glass", (1.4, ln * 0.8, 0.02), ((0, (y0 + y1) / 2, (z0 + z1) / 2 + out)), 0.0,
                     rot=(tilt, 0, 0)))
    # Lamps, grille, bumpers, mirrors.
    for sx in (1, -1):
        g.extend(p.rect_lamp(0.3, 0.1).at((sx * 0.6, 0.15, 2.16)))
        g.extend(p.rect_lamp(0.3, 0.1, "tail_lamp").at((sx * 0.6, 0.18, -2.17), (0, 180, 0)))
        g.extend(p.mirror((sx * 0.82, 0.5, 0.6), (sx * 0.98, 0.5, 0.62), (0.12, 0.1)))
    g.extend(box("black", (0.7, 0.12, 0.03), (0, 0.12, 2.17), 0.0))
    g.extend(box("black", (1.84, 0.14, 0.16), (0, -0.22, 2.16), 0.03))
    g.extend(box("black", (1.84, 0.14, 0.16), (0, -0.22, -2.16), 0.03))
    pipe = m.sub(rig.EXHAUSTS["ai_car"][0], BODY)
    g.extend(m.cylinder("dark_steel", 0.035, 0.16, 6, 0.0, axis="z", pos=m.add(pipe, (0, 0, 0.08))))
    return g


def model():
    root = Node("AICar")
    for name, paint in PAINTS:
        root.add(Node(name, pos=BODY, geo=body_geo(paint)))
    t = p.tyre(rig.CAR_WHEEL_RADIUS, 0.26, rim_mat="steel", nuts=4)
    for i, w in enumerate(rig.CAR_WHEELS):
        root.add(Node("Tyre%d" % i, pos=w, rot=(0, 0, 90), key="Tyre", geo=t))
    return root
