# SPDX-License-Identifier: MIT
"""The shared terrain and the helpers the levels are built from."""

import math

from dsl import *

class Road:
    """A road of the world: its name (the name of its objects), its middle line [(x, z)] and
    its width in metres."""

    def __init__(self, name, points, width):
        self.name, self.points, self.width = name, [tuple(p) for p in points], width


# The roads of the world that no level drives along: the service road the worker truck
# takes back from the market (level 9) and the lanes the AI traffic comes back along
# (levels 2 and 8).
SERVICE_ROADS = [
    Road("MarketLane", [(-455, 600), (-455, 200), (-400, 200)], 10),
    Road("HaulReturn", [(690, -760), (-500, -760)], 8),
    Road("CrossingReturn", [(-780, 262), (-420, 262)], 8),
]


def heading(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def road_meshes(roads):
    """One slab a segment, from point to point; a round slab at every bend, so a road turns
    without a notch on its outer side or a square end poking out of the inner one. Where
    two roads meet end to end, a round slab joins them. Each road is one object of its own
    name (its segments Seg0, Seg1, ... and bends Bend1, ...)."""
    out = []
    for road in roads:
        pts, width = road.points, road.width
        kids = []
        for i in range(len(pts) - 1):
            a, b = pts[i], pts[i + 1]
            length = math.hypot(b[0] - a[0], b[1] - a[1])
            mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
            kids.append(obj("Seg%d" % i, pos=(mid[0], 0.02, mid[1]), rot=(0, heading(a, b), 0),
                            comps=[mesh("box", (width, 0.04, length), ROAD),
                                   comp("RoadSurface")]))  # tyres sound of asphalt on it
        joins = [i for i in range(1, len(pts) - 1)] + [
            i for i in (0, len(pts) - 1)
            if any(other is not road and any(math.hypot(pts[i][0] - e[0], pts[i][1] - e[1]) < other.width
                                             for e in (other.points[0], other.points[-1]))
                   for other in roads)]
        for i in joins:
            kids.append(obj("Bend%d" % i, pos=(pts[i][0], 0.02, pts[i][1]),
                            comps=[mesh("cylinder", (width, 0.04, width), ROAD),
                                   comp("RoadSurface")]))
        out.append(obj(road.name, children=kids))
    return out


def _seg_dist(x, z, a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    n = dx * dx + dz * dz
    t = 0.0 if n == 0 else max(0.0, min(1.0, ((x - a[0]) * dx + (z - a[1]) * dz) / n))
    return math.hypot(x - a[0] - t * dx, z - a[1] - t * dz)


def terrain(roads, levels):
    """The ground, the roads (Road each: the levels' and SERVICE_ROADS) and the scenery; `levels` (the level files) tell the scenery where the machines drive and
    stand, so it keeps clear of them."""
    import scenery
    ground = obj("Ground", pos=(0, -1, 0), comps=[box_collider((2400, 2, 2400)),
                                                   mesh("box", (2400, 2, 2400), SAND)])
    return obj("World", children=[ground] + road_meshes(roads) + [scenery.scenery(roads, levels)])


def zone(name, tag, x, z, size=12, active=True, color=None, height=5):
    colors = {"P": "#3FB95066", "H": "#2D7FF966", "DT": "#F28C2866", "CS": "#9B59F566",
              "W": "#2D7FF940", "S": "#E5484D66", "AI": "#FFFFFF22"}
    return obj(name, tag=tag, active=active, pos=(x, height / 2, z), comps=[
        box_collider((size, height, size), trigger=True),
        mesh("cylinder", (size, 0.1, size), color or colors.get(tag, "#FFFFFF44"), (0, -height / 2 + 0.1, 0),
             emissive=True)])


def strip(name, tag, a, b, width, color=None, height=4):
    """A long trigger strip from a to b (a river bank, a cliff edge)."""
    length = math.hypot(b[0] - a[0], b[1] - a[1])
    mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
    return obj(name, tag=tag, pos=(mid[0], height / 2 - 0.5, mid[1]), rot=(0, heading(a, b), 0),
               comps=[box_collider((width, height, length), trigger=True),
                      mesh("box", (width, 0.2, length), color or "#2D7FF9B0", (0, -height / 2 + 0.55, 0))])


def hazard(name, x, z, kind="barrel"):
    looks = {"barrel": mesh("cylinder", (1.0, 1.3, 1.0), DANGER),
             "rock": mesh("sphere", (1.8, 1.4, 1.8), "#6B645B"),
             "fence": mesh("box", (3.0, 1.2, 0.3), "#D9D9D9")}
    size = {"barrel": (1.0, 1.3, 1.0), "rock": (1.8, 1.4, 1.8), "fence": (3.0, 1.2, 0.3)}[kind]
    return obj(name, tag="Health", pos=(x, size[1] / 2, z), comps=[box_collider(size), looks[kind]])


def prop_box(name, x, z, size, color, y=None, collide=True, rot=None):
    comps = [mesh("box", size, color)]
    if collide:
        comps.insert(0, box_collider(size))
    return obj(name, pos=(x, size[1] / 2 if y is None else y, z), rot=rot, comps=comps)


WORK_PANELS = ["/HUD/Excav", "/HUD/RadLoader", "/HUD/Damper"]


def follow_camera(name, target, priority=0):
    return obj(name, pos=(0, 8, -14), comps=[comp("Camera", fieldOfView=60, priority=priority),
                                             comp("FollowCamera", distance=13, height=5,
                                                  target=target, workPanels=WORK_PANELS)])


def vehicle_at(template, name, x, z, head, *, active=True, override=None, children=()):
    return instance(template, name=name, pos=(x, 0.6, z), rot=(0, head, 0), active=active,
                    override=override, children=children)


def controller_override(**fields):
    return {"": {"components": {"GameController": fields}}}
