# SPDX-License-Identifier: MIT
"""The shared terrain and the helpers the levels are built from."""

import math

from dsl import *

class Road:
    """A road of the world: its name (the name of its objects), its middle line [(x, z)], its
    width in metres and its surface ("earth" or "asphalt")."""

    def __init__(self, name, points, width, surface="earth"):
        self.name, self.points, self.width = name, [tuple(p) for p in points], width
        self.surface = surface


# The roads of the world that no level drives along: the service road the worker truck
# takes back from the market (level 9) and the lanes the AI traffic comes back along
# (levels 2 and 8).
SERVICE_ROADS = [
    Road("MarketLane", [(-455, 600), (-455, 200), (-400, 200)], 10, "asphalt"),
    Road("HaulReturn", [(690, -760), (-500, -760)], 8),
    Road("CrossingReturn", [(-780, 262), (-420, 262)], 8, "asphalt"),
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
    """The world outside the level roots: the physics ground, the terrain, the roads (Road
    each: the levels' and SERVICE_ROADS), the water and the scenery; `levels` (the level
    files) tell the scenery where the machines drive and stand, so it keeps clear of them.
    Returns the object and the models it draws ({path under assets/: bytes})."""
    import ground
    import scenery
    s = scenery.scenery(roads, levels)
    land = ground.Terrain(ground.Ground(s.k, s.pads))
    s.settle(land.height)
    models = {}
    kids = [obj("Ground", pos=(0, -1, 0), comps=[box_collider((2400, 2, 2400))])]

    def drawn(group, path, made):
        """One object a node of the model (each drawn and culled on its own)."""
        data, names = made
        models[path] = data
        # The size tells the minimap that these are ground, not things to mark on it.
        kids.append(obj(group, children=[
            obj(n, comps=[comp("MeshRenderer", model=path, node=n, size=[400, 1, 400])])
            for n in names]))

    drawn("Terrain", "models/terrain.glb", land.model())
    drawn("Roads", "models/roads.glb", ground.RoadMesh(roads, land).model(drive_tracks(levels)))
    drawn("Water", "models/water.glb", ground.water_model(land))
    kids.append(obj("Bridges", children=ground.bridges(roads)))
    kids.append(obj("Scenery", children=s.objects))
    return obj("World", children=kids), models


def drive_tracks(levels):
    """Where each level's walkthrough drives its machines, from the first machine's place
    ([(polyline, the wheels' gauge)]): the tracks they leave on the ground."""
    import scenery
    out = []
    for data in levels:
        objs = []
        scenery._walk(data["root"], (0, 0), 0.0, objs)
        start = next((p for o, p, _ in objs if "machines/" in o.get("template", "")), None)
        steps = data.get("walkthrough", [])
        for run in (steps.values() if isinstance(steps, dict) else [steps]):
            pts = [start] if start else []
            for st in run:
                if st.get("do") == "drive" and not st.get("reverse"):
                    pts += [tuple(q) for q in st["path"]]
            if len(pts) > 1 and (pts, 2.4) not in out:
                out.append((pts, 2.4))
    return out


def zone(name, tag, x, z, size=12, active=True, color=None, height=5):
    colors = {"P": "#3FB95066", "H": "#2D7FF966", "DT": "#F28C2866", "CS": "#9B59F566",
              "W": "#2D7FF940", "S": "#E5484D66", "AI": "#FFFFFF22"}
    return obj(name, tag=tag, active=active, pos=(x, height / 2, z), comps=[
        box_collider((size, height, size), trigger=True),
        mesh("cylinder", (size, 0.1, size), color or colors.get(tag, "#FFFFFF44"), (0, -height / 2 + 0.1, 0),
             emissive=True)])


def strip(name, tag, a, b, width, height=4):
    """A long trigger strip from a to b (a river bank, a cliff edge): what it guards is the
    world's own (the river's water, the cliff's drop), so it draws nothing itself."""
    length = math.hypot(b[0] - a[0], b[1] - a[1])
    mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
    return obj(name, tag=tag, pos=(mid[0], height / 2 - 0.5, mid[1]), rot=(0, heading(a, b), 0),
               comps=[box_collider((width, height, length), trigger=True)])


# What a hazard looks like: (file, node, its look's scale, turned) over its collider box.
HAZARD_LOOKS = {"barrel": ("props", "BarrelRed", (1.5, 1.45, 1.5), 0),
                "rock": ("rocks", "Boulder1", (0.9, 1.4, 0.9), 0),
                "fence": ("props", "SiteFence", (1.0, 0.6, 0.75), 90)}


def hazard(name, x, z, kind="barrel"):
    """A hazard (tag "Health"): its collider the box it always had, its look a model (in a
    child, scaled to the box)."""
    size = {"barrel": (1.0, 1.3, 1.0), "rock": (1.8, 1.4, 1.8), "fence": (3.0, 1.2, 0.3)}[kind]
    file, node, scale, turn = HAZARD_LOOKS[kind]
    look = obj("Look", pos=(0, -size[1] / 2, 0), rot=(0, turn, 0) if turn else None, scale=scale,
               comps=[model(file, node, size=size)])
    return obj(name, tag="Health", pos=(x, size[1] / 2, z), comps=[box_collider(size)],
               children=[look])


def prop_box(name, x, z, size, color, y=None, collide=True, rot=None, material=None):
    comps = [mesh("box", size, color, material=material)]
    if collide:
        comps.insert(0, box_collider(size))
    return obj(name, pos=(x, size[1] / 2 if y is None else y, z), rot=rot, comps=comps)


WORK_PANELS = ["/HUD/Excav", "/HUD/RadLoader", "/HUD/Damper"]


def follow_camera(name, target, priority=0):
    return obj(name, pos=(0, 8, -14), comps=[comp("Camera", fieldOfView=60, priority=priority),
                                             comp("FollowCamera", distance=13, height=5,
                                                  target=target, workPanels=WORK_PANELS)])


def vehicle_at(template, name, x, z, head, *, active=True, override=None, children=()):
    """A machine of the template where the level puts it, with its exhaust and dust."""
    import life
    return instance(template, name=name, pos=(x, 0.6, z), rot=(0, head, 0), active=active,
                    override=override, children=list(children) + life.machine_life(template))


def controller_override(**fields):
    return {"": {"components": {"GameController": fields}}}
