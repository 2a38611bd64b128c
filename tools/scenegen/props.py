# SPDX-License-Identifier: MIT
"""Props the levels place near the work and along their roads: workers, cones, signs,
barriers, parked vehicles. None of them has a collider (they stand clear of the routes, so
nothing a machine does can touch them): they are there to be seen. Each returns one object
(its parts as the meshes of that object, so a crowd of props costs few objects)."""

import math

from dsl import *

VEST = "#F28C28"
VEST_STRIPE = "#E8E8E0"
SKIN = ["#E0B48C", "#B98A63", "#8A5E3F"]
TROUSERS = ["#2F3B4C", "#3B3F45", "#4A4238"]
CONE = "#F26A1B"


def _turn(x, z, yaw):
    a = math.radians(yaw)
    return x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a)


def worker_parts(dx=0.0, dz=0.0, yaw=0.0, kind=0, pose="stand"):
    """A worker in a hard hat and a high-visibility vest, about 1.8 m tall, standing at (dx,
    dz) of the object and facing `yaw`: "stand", "wave" (one arm up) or "point" (an arm out
    towards the machine)."""
    def at(x, y, z):
        ox, oz = _turn(x, z, yaw)
        return (round(dx + ox, 3), y, round(dz + oz, 3))
    skin, legs = SKIN[kind % 3], TROUSERS[kind % 3]
    parts = [
        mesh("box", (0.17, 0.85, 0.2), legs, at(-0.12, 0.43, 0)),
        mesh("box", (0.17, 0.85, 0.2), legs, at(0.12, 0.43, 0)),
        mesh("box", (0.14, 0.1, 0.3), "#2A2520", at(-0.12, 0.05, 0.05)),
        mesh("box", (0.14, 0.1, 0.3), "#2A2520", at(0.12, 0.05, 0.05)),
        mesh("box", (0.5, 0.62, 0.28), VEST, at(0, 1.18, 0)),
        mesh("box", (0.52, 0.06, 0.3), VEST_STRIPE, at(0, 1.05, 0)),
        mesh("box", (0.52, 0.06, 0.3), VEST_STRIPE, at(0, 1.3, 0)),
        mesh("sphere", (0.24, 0.27, 0.25), skin, at(0, 1.65, 0)),
        mesh("sphere", (0.31, 0.18, 0.33), ACCENT if kind % 2 == 0 else WHITE, at(0, 1.76, 0)),
        mesh("box", (0.34, 0.03, 0.14), ACCENT if kind % 2 == 0 else WHITE, at(0, 1.71, 0.14)),
    ]
    arm = (0.12, 0.6, 0.13)
    if pose == "wave":
        parts += [mesh("box", arm, VEST, at(-0.32, 1.15, 0)),
                  mesh("box", arm, VEST, at(0.34, 1.7, 0)),
                  mesh("sphere", (0.12, 0.12, 0.12), skin, at(0.34, 2.05, 0))]
    elif pose == "point":
        parts += [mesh("box", arm, VEST, at(-0.32, 1.15, 0)),
                  mesh("box", (0.13, 0.13, 0.62), VEST, at(0.32, 1.38, 0.32)),
                  mesh("sphere", (0.11, 0.11, 0.11), skin, at(0.32, 1.38, 0.66))]
    else:
        parts += [mesh("box", arm, VEST, at(-0.32, 1.15, 0)),
                  mesh("box", arm, VEST, at(0.32, 1.15, 0))]
    return parts


def workers(name, spots):
    """A group of workers: spots [(x, z, facing, pose)] in world metres (the first one is
    the object's place)."""
    x0, z0 = spots[0][0], spots[0][1]
    parts = []
    for k, (x, z, yaw, pose) in enumerate(spots):
        parts += worker_parts(x - x0, z - z0, yaw, k, pose)
    return obj(name, pos=(x0, 0, z0), comps=parts)


def cone_parts(dx, dz):
    return [mesh("box", (0.42, 0.04, 0.42), "#2A2A2A", (dx, 0.02, dz)),
            mesh("cone", (0.36, 0.7, 0.36), CONE, (dx, 0.39, dz)),
            mesh("cylinder", (0.25, 0.1, 0.25), VEST_STRIPE, (dx, 0.44, dz))]


def cones(name, a, b, every=2.5):
    """A row of traffic cones from a to b."""
    n = max(1, int(math.hypot(b[0] - a[0], b[1] - a[1]) // every))
    parts = []
    for k in range(n + 1):
        f = k / n
        parts += cone_parts(round((b[0] - a[0]) * f, 3), round((b[1] - a[1]) * f, 3))
    return obj(name, pos=(a[0], 0, a[1]), comps=parts)


def sign(name, x, z, facing, face=ACCENT, border=DARK, shape="diamond", post=2.2):
    """A road sign on a post, its face towards `facing` (degrees, like a heading): a warning
    diamond, a round order or a square notice, each with a bar across it."""
    fy = post + 0.35
    if shape == "round":
        # A disc stands up: its cylinder turned to face along z.
        face_obj = obj("Face", pos=(0, fy, 0), rot=(90, 0, 0), comps=[
            mesh("cylinder", (0.8, 0.04, 0.8), border),
            mesh("cylinder", (0.7, 0.05, 0.7), face, (0, -0.005, 0)),
            mesh("box", (0.42, 0.06, 0.1), WHITE, (0, -0.035, 0))])
    elif shape == "diamond":
        face_obj = obj("Face", pos=(0, fy, 0), rot=(0, 0, 45), comps=[
            mesh("box", (0.62, 0.62, 0.04), border),
            mesh("box", (0.54, 0.54, 0.05), face, (0, 0, 0.005)),
            mesh("box", (0.08, 0.3, 0.06), border, (0, 0, 0.03))])
    else:
        face_obj = obj("Face", pos=(0, fy + 0.1, 0), comps=[
            mesh("box", (1.2, 0.8, 0.04), border),
            mesh("box", (1.1, 0.7, 0.05), face, (0, 0, 0.005)),
            mesh("box", (0.7, 0.08, 0.06), border, (0, 0.12, 0.03)),
            mesh("box", (0.5, 0.08, 0.06), border, (0, -0.08, 0.03))])
    return obj(name, pos=(x, 0, z), rot=(0, facing, 0),
               comps=[mesh("cylinder", (0.09, post, 0.09), "#8D949B", (0, post / 2, 0))],
               children=[face_obj])


def barrier(name, x, z, facing, length=3.0):
    """A striped road barrier on two trestles."""
    parts = [mesh("box", (0.08, 1.0, 0.5), "#D9D9D9", (-length / 2 + 0.2, 0.5, 0)),
             mesh("box", (0.08, 1.0, 0.5), "#D9D9D9", (length / 2 - 0.2, 0.5, 0))]
    for k in range(int(length / 0.5)):
        parts.append(mesh("box", (0.5, 0.25, 0.06), DANGER if k % 2 else WHITE,
                          (-length / 2 + 0.25 + 0.5 * k, 0.85, 0)))
    return obj(name, pos=(x, 0, z), rot=(0, facing, 0), comps=parts)


def parked_car(name, x, z, heading, color="#3C78D8"):
    """A car standing by the road (no physics: it never moves)."""
    wheels = [obj("Wheel%d" % k, pos=(wx, 0.38, wz), rot=(0, 0, 90),
                  comps=[mesh("cylinder", (0.75, 0.3, 0.75), "#151515")])
              for k, (wx, wz) in enumerate(((-0.85, 1.35), (0.85, 1.35), (-0.85, -1.35), (0.85, -1.35)))]
    return obj(name, pos=(x, 0, z), rot=(0, heading, 0), comps=[
        mesh("box", (1.8, 0.7, 4.3), color, (0, 0.75, 0)),
        mesh("box", (1.6, 0.6, 2.1), color, (0, 1.4, -0.3)),
        mesh("box", (1.64, 0.42, 1.8), "#9CC9E8", (0, 1.42, -0.3)),
        mesh("box", (0.3, 0.15, 0.05), "#FFF1B8", (0.6, 0.85, 2.16), emissive=True),
        mesh("box", (0.3, 0.15, 0.05), "#FFF1B8", (-0.6, 0.85, 2.16), emissive=True)],
        children=wheels)
