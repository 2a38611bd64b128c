# SPDX-License-Identifier: MIT
"""The wheel loader: engine body, cab, front frame and fenders on four lugged tyres; the
lift arm with its rams; the scoop and the coal it carries."""

import math

import mesh as m
from gltf import Node
from mesh import box, cylinder, merge, prism
from models import parts as p
from models import rigging as rig
from models import rocks

Y, G = p.YELLOW, p.GREY


def fender(r, width, a0=15, a1=165, thick=0.05):
    """A curved fender over a wheel on an axle along x: an arc of plate in the zy plane."""
    outer = [(r * math.cos(math.radians(a)), r * math.sin(math.radians(a)))
             for a in range(a0, a1 + 1, 15)]
    inner = [((r - thick) * math.cos(math.radians(a)), (r - thick) * math.sin(math.radians(a)))
             for a in range(a1, a0 - 1, -15)]
    return prism(Y, outer + inner, width, 0.015, "zy", smooth=30)


def body():
    """Everything that does not move, in the machine's frame."""
    g = m.Geo()
    # Rear frame with the engine hood sloping down to the radiator grille at the back.
    hood = m.rounded([(-2.85, 0.85), (-0.85, 0.85), (-0.85, 2.15), (-2.35, 2.15), (-2.85, 1.85)], 0.1, 2)
    g.extend(prism(Y, hood, 2.0, 0.06, "zy"))
    g.extend(prism(Y, m.rounded([(-2.9, 0.55), (-2.45, 0.55), (-2.45, 1.5), (-2.9, 1.5)], 0.08, 1), 2.4, 0.05, "zy"))
    g.extend(p.grille(1.5, 0.55, 6).at((0, 1.65, -2.88), (0, 180, 0)))
    g.extend(box("hazard", (2.2, 0.14, 0.03), (0, 0.75, -2.91), 0.0))
    for sx in (1, -1):
        g.extend(p.louvres(1.0, 0.5, 6, G).at((sx * 1.005, 1.55, -1.8), (0, 0 if sx > 0 else 180, 0)))
        g.extend(p.rect_lamp(0.14, 0.1, "tail_lamp").at((sx * 0.85, 1.25, -2.92), (0, 180, 0)))
    g.extend(box(G, (1.4, 0.35, 4.6), (0, 0.75, -0.5), 0.04))
    g.extend(p.exhaust(0.55, 0.07, rig.EXHAUSTS["wheel_loader"][0]))
    g.extend(cylinder("dark_steel", 0.16, 0.4, 10, 0.03, pos=(-0.55, 2.3, -2.0)))
    # The articulation, the front frame and the towers the arm turns on.
    g.extend(cylinder("dark_steel", 0.28, 0.8, 12, 0.03, pos=(0, 1.15, 0)))
    g.extend(prism(Y, m.rounded([(0.2, 0.7), (2.1, 0.7), (2.1, 1.05), (1.5, 1.6), (0.2, 1.6)], 0.08, 1), 1.3,
                   0.05, "zy"))
    for sx in (1, -1):
        tower = m.rounded([(0.7, 1.3), (1.55, 1.3), (1.45, 2.05), (1.05, 2.15), (0.75, 1.8)], 0.06, 1)
        g.extend(prism(G, tower, 0.14, 0.02, "zy", centre=sx * 0.72))
        lug = rig.pin("wheel_loader", "LiftRamL", 0)
        g.extend(box(G, (0.22, 0.25, 0.3), (sx * abs(lug[0]), lug[1], lug[2]), 0.02))
    g.extend(cylinder("dark_steel", 0.12, 1.9, 10, 0.02, axis="x", pos=rig.LOADER_ARM_PIVOT))
    g.extend(cylinder("dark_steel", 0.08, 1.3, 8, 0.0, axis="x", pos=rig.pin("wheel_loader", "LiftRamL", 0)))
    # Fenders over the four wheels, mud flaps behind the rear ones.
    for w in rig.LOADER_WHEELS:
        g.extend(fender(0.9, 0.66).at((w[0] * 1.0, w[1], w[2])))
    # The cab on the rear frame, its ladder, rails, mirrors, lights and beacon.
    g.extend(box(G, (1.7, 0.1, 1.7), (0, 2.1, -0.35), 0.02))
    g.extend(p.cab(1.5, 1.4, 1.5, belt=0.3, front_slant=0.1, seat_at=(0, -0.15)).at((0, 2.15, -0.35)))
    g.extend(p.steps(4, 0.33, 0.42, 0.16).at((1.05, 0.75, -0.6), (0, 90, 0)))
    g.extend(p.handrail([(0.88, 2.1, -1.05), (0.88, 2.9, -1.05), (0.88, 2.9, -0.6)]))
    for sx in (1, -1):
        g.extend(p.mirror((sx * 0.76, 3.2, 0.35), (sx * 1.05, 3.25, 0.55), (0.14, 0.24)))
        g.extend(p.work_light().at((sx * 0.55, 3.62, 0.45)))
        g.extend(p.work_light((0, 180, 0)).at((sx * 0.55, 3.62, -1.15)))
    g.extend(p.beacon((0, 3.55, -0.6)))
    return g


def arm_geo():
    """The lift arm in its own frame: two arms from the pivot to the scoop's pins, a cross
    tube between them."""
    g = m.Geo()
    L = rig.LOADER_SCOOP_PIVOT[2]
    outline = m.rounded([(-0.22, -0.2), (0.4, -0.5), (L - 0.6, -0.35), (L + 0.15, -0.12), (L + 0.12, 0.18),
                         (L - 0.7, 0.05), (0.5, 0.02), (-0.2, 0.22)], 0.1, 2)
    for sx in (1, -1):
        g.extend(prism(G, outline, 0.26, 0.04, "zy", centre=sx * 0.9))
        g.extend(cylinder("dark_steel", 0.15, 0.32, 10, 0.02, axis="x", pos=(sx * 0.9, 0, 0)))
        g.extend(cylinder("dark_steel", 0.13, 0.3, 10, 0.02, axis="x", pos=(sx * 0.9, 0, L)))
        rod = rig.pin("wheel_loader", "LiftRamL", 1)
        g.extend(box(G, (0.3, 0.2, 0.3), (sx * abs(rod[0]), rod[1] + 0.08, rod[2]), 0.02))
        g.extend(cylinder("dark_steel", 0.06, 0.5, 8, 0.0, axis="x", pos=(sx * abs(rod[0]), rod[1], rod[2])))
    g.extend(cylinder(G, 0.16, 1.65, 12, 0.02, axis="x", pos=(0, -0.2, 1.45)))
    base = rig.pin("wheel_loader", "TiltRam", 0)
    g.extend(box(G, (0.5, 0.35, 0.35), (0, base[1] - 0.2, base[2]), 0.03))
    g.extend(cylinder("dark_steel", 0.07, 0.56, 8, 0.0, axis="x", pos=base))
    for sx in (0.35, -0.35):
        g.extend(p.hose([(sx, 0.15, -0.1), (sx, 0.2, 0.8), (sx * 2.4, 0.08, 1.5), (sx * 2.4, -0.05, L - 0.4)], 0.03))
    return g


def scoop_geo():
    """The scoop in its own frame (its pivot at the origin, the body ahead of it): a curled
    shell between side plates, a bolt-on edge, the lugs the arm and the tilt ram pin to."""
    g = m.Geo()
    cz, cy = rig.LOADER_SCOOP_BODY[2], rig.LOADER_SCOOP_BODY[1]
    side = [(-0.1, 0.15), (-0.15, -0.35), (0.05, -0.78), (0.55, -0.88), (1.25, -0.86), (1.2, -0.72),
            (0.45, -0.6), (0.2, -0.2), (0.25, 0.12)]
    shell = [(0.25, 0.15), (-0.1, 0.13), (-0.15, -0.35), (0.05, -0.78), (0.55, -0.88), (1.25, -0.86)]
    g.extend(p.plate_band(G, shell, 2.5, 0.07))
    for sx in (1, -1):
        g.extend(prism(G, side, 0.07, 0.015, "zy", centre=sx * 1.27))
    g.extend(box("steel", (2.62, 0.06, 0.2), (0, -0.86, 1.3), 0.02))
    for sx in (1, -1):
        g.extend(box(G, (0.12, 0.4, 0.35), (sx * 0.9, 0.0, 0.0), 0.02))
    tilt = rig.pin("wheel_loader", "TiltRam", 1)
    for sx in (1, -1):
        g.extend(box(G, (0.07, 0.4, 0.3), (sx * 0.12, tilt[1] - 0.15, tilt[2] + 0.1), 0.0))
    g.extend(cylinder("dark_steel", 0.06, 0.36, 8, 0.0, axis="x", pos=tilt))
    g.extend(box(G, (2.4, 0.18, 0.1), (0, 0.12, 0.2), 0.02))
    return g


def model():
    root = Node("WheelLoader")
    rear = rig.LOADER_REAR
    root.add(Node("Rear", pos=rear, geo=body().at(m.mul(rear, -1))))
    t = p.tyre(rig.LOADER_WHEEL_RADIUS, 0.62, lugs=12, rim_mat=Y, nuts=8)
    for i, w in enumerate(rig.LOADER_WHEELS):
        root.add(Node("Tyre%d" % i, pos=w, rot=(0, 0, 90), key="Tyre", geo=t))
    pose = {j: rig.travel_pose("wheel_loader", j) for j in ("LiftArm", "LiftArm/Scoop")}
    arm = Node("LiftArm", pos=rig.LOADER_ARM_PIVOT, rot=(pose["LiftArm"], 0, 0))
    arm.add(Node("LiftArmMesh", geo=arm_geo(), ground=False))
    scoop = Node("Scoop", pos=rig.LOADER_SCOOP_PIVOT, rot=(pose["LiftArm/Scoop"], 0, 0))
    scoop.add(Node("ScoopMesh", geo=scoop_geo(), ground=False))
    scoop.add(Node("ScoopLoad", pos=(0, -0.2, 0.55), geo=rocks.coal_heap(1.1, 0.5, 0.4, seed=5, lumps=7),
                   ground=False))
    arm.add(scoop)
    root.add(arm)
    rig.add_rams(root, "wheel_loader", pose)
    return root
