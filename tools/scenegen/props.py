# SPDX-License-Identifier: MIT
"""Props the levels place near the work and along their roads: workers, cones, signs,
barriers, parked vehicles (the models of people.glb and props.glb). None of them has a
collider (they stand clear of the routes, so nothing a machine does can touch them): they
are there to be seen. Each returns one object (a row of cones is one object)."""

import math

from dsl import *


def workers(name, spots):
    """A group of workers (people.glb): spots [(x, z, facing, pose)] in world metres (the
    first one is the object's place); the pose is the model's own for now."""
    x0, z0 = spots[0][0], spots[0][1]
    return obj(name, pos=(x0, 0, z0), children=[
        obj("Worker%d" % k, pos=(round(x - x0, 3), 0, round(z - z0, 3)), rot=(0, yaw, 0),
            comps=[model("people", "WorkerStanding", size=(0.6, 1.9, 0.4))])
        for k, (x, z, yaw, pose) in enumerate(spots)])


def cones(name, a, b, every=2.5):
    """A row of traffic cones from a to b."""
    n = max(1, int(math.hypot(b[0] - a[0], b[1] - a[1]) // every))
    return obj(name, pos=(a[0], 0, a[1]), comps=[
        model("props", "Cone", offset=((b[0] - a[0]) * k / n, 0, (b[1] - a[1]) * k / n),
              size=(0.4, 0.8, 0.4)) for k in range(n + 1)])


SIGNS = {"diamond": "SignWarning", "round": "SignStop", "square": "SignChevron",
         "speed": "SignSpeed20"}


def sign(name, x, z, facing, shape="diamond"):
    """A road sign on its post (props.glb), its face towards `facing` (degrees, like a
    heading): "diamond" a warning, "round" stop, "square" a chevron, "speed" a limit."""
    return obj(name, pos=(x, 0, z), rot=(0, facing, 0),
               comps=[model("props", SIGNS[shape], size=(0.8, 2.5, 0.2))])


def barrier(name, x, z, facing, length=3.0):
    """A concrete road barrier (props.glb, 3 m along its z) across the way at `facing`."""
    return obj(name, pos=(x, 0, z), rot=(0, facing, 0),
               comps=[model("props", "Barrier", size=(0.6, 0.8, length))])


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
