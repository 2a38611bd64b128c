# SPDX-License-Identifier: MIT
"""The workers: a figure in a helmet, a high-visibility vest, jeans and boots, standing
("WorkerStanding", 1.8 m, feet on y 0) or seated ("WorkerSeated", its seat on y 0.45 below
the hips, feet ahead on y 0)."""

import mesh as m
from gltf import Node
from mesh import box, cylinder, lathe, merge, tube


def _limb(mat, a, b, r):
    return tube(mat, [a, b], r, 6).extend(cylinder(mat, r, 0.001, 6, 0.0, pos=a))


def head(at):
    x, y, z = at
    g = lathe("skin", [(0.0, -0.12), (0.07, -0.1), (0.1, -0.02), (0.1, 0.05), (0.07, 0.11), (0.0, 0.13)], 8)
    g.extend(lathe("helmet", [(0.0, 0.02), (0.15, 0.02), (0.125, 0.06), (0.11, 0.13), (0.06, 0.18),
                              (0.0, 0.19)], 10))
    return g.at((x, y, z))


def figure(seated=False):
    g = m.Geo()
    hip = 0.95 if not seated else 0.5
    # Torso: a vest over a shirt, with reflective bands.
    g.extend(box("hivis", (0.42, 0.55, 0.24), (0, hip + 0.33, 0), 0.06))
    g.extend(box("reflective", (0.43, 0.05, 0.25), (0, hip + 0.25, 0), 0.0))
    g.extend(box("reflective", (0.43, 0.05, 0.25), (0, hip + 0.42, 0), 0.0))
    g.extend(box("denim", (0.38, 0.16, 0.22), (0, hip + 0.02, 0), 0.04))
    g.extend(head((0, hip + 0.78, 0)))
    # Arms hanging (standing) or forward to the knees (seated).
    for sx in (1, -1):
        sh = (sx * 0.25, hip + 0.55, 0)
        hand = (sx * 0.3, hip - 0.02, 0.05) if not seated else (sx * 0.24, hip + 0.12, 0.38)
        g.extend(_limb("hivis", sh, m.lerp3(sh, hand, 0.5), 0.055))
        g.extend(_limb("skin", m.lerp3(sh, hand, 0.5), hand, 0.045))
        # Legs: straight down, or thighs forward and shins down.
        top = (sx * 0.11, hip, 0)
        if seated:
            knee = (sx * 0.12, hip + 0.03, 0.45)
            foot = (sx * 0.12, 0.06, 0.5)
        else:
            knee = (sx * 0.11, hip * 0.5, 0.02)
            foot = (sx * 0.11, 0.06, 0)
        g.extend(_limb("denim", top, knee, 0.075))
        g.extend(_limb("denim", knee, foot, 0.065))
        g.extend(box("boots", (0.13, 0.1, 0.26), (foot[0], 0.05, foot[2] + 0.06), 0.03))
    return g


def model():
    root = Node("People")
    root.add(Node("WorkerStanding", geo=figure(False)))
    root.add(Node("WorkerSeated", pos=(1.0, 0, 0), geo=figure(True)))
    return root
