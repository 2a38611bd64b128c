# SPDX-License-Identifier: MIT
"""The scenery of the shared terrain: the camp, the mining site and its quarry pit, the cave
mountain, the factory, the city market, trees, rocks, lamps, road markings and the river.

Every piece is checked against the levels' roads, the autopilot's routes, the AI traffic
loops and the level objects before it is placed: nothing stands within CLEAR m of a route
(flat road markings aside), and a piece only gets a collider when all of it is at least
SOLID_CLEAR m away, so scenery can never block a level.

Longer than the other files of the generator: one function a place of the world, all on
the one Scenery that keeps them clear of the routes and of each other."""

import math
import random

from dsl import *

CLEAR = 7.0
WET = [(418, 460, -100, 1150), (425, 515, -130, -70)]  # the river and its pond (x0, x1, z0, z1)
SOLID_CLEAR = 15.0

# Palette of the world (game-design.md plus earthy shades that sit with it).
ROCK = "#7A746B"
ROCK_DARK = "#5E574E"
CLIFF = "#8C7456"
CLIFF_DARK = "#6E5A43"
BENCH = ["#BC9664", "#A27B4D", "#86643E"]
PIT_FLOOR = "#735C3C"
GRAVEL = "#A8957A"
WATER = "#3D8FD6"
WATER_DEEP = "#2F74B5"
BANK = "#A88A5E"
LEAF = ["#4F7A3A", "#5E8C3F", "#3F6B34"]
TRUNK = "#6B4A2B"
MARK = "#EDE3C8"
CONCRETE = "#B9B4AA"
STEEL = "#8D99A6"
RUST = "#A0522D"


class SceneryError(Exception):
    pass


def rot_xz(x, z, yaw):
    """Local (x, z) turned by the yaw (degrees) an object's rotation gives it."""
    a = math.radians(yaw)
    return x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a)


class Grid:
    """Items by the square cells (CELL m) their bounding boxes touch, so that a search near
    a point looks at the few items there instead of all of them."""

    CELL = 16.0

    def __init__(self):
        self.cells = {}

    def _span(self, x0, z0, x1, z1):
        c = self.CELL
        for i in range(math.floor(x0 / c), math.floor(x1 / c) + 1):
            for j in range(math.floor(z0 / c), math.floor(z1 / c) + 1):
                yield i, j

    def add(self, item, x0, z0, x1, z1):
        for key in self._span(x0, z0, x1, z1):
            self.cells.setdefault(key, []).append(item)

    def near(self, x0, z0, x1, z1):
        """The items whose boxes may meet the box (each once)."""
        seen = set()
        for key in self._span(x0, z0, x1, z1):
            for item in self.cells.get(key, ()):
                if item not in seen:
                    seen.add(item)
                    yield item


class Keepout:
    """The routes and level objects scenery keeps away from. Distances are exact up to the
    reach a search asks for (`reach`); beyond it, only known to be at least that far."""

    PROP_SLACK = CLEAR - 1.5  # level props: scenery only has to stay 1.5 m off them
    REACH = SOLID_CLEAR + 1.0  # the farthest any decision of the scenery looks

    def __init__(self):
        self.lines = []    # polylines [(x, z), ...] that machines drive along
        self.circles = []  # (x, z, r): machines standing off the routes
        self.rects = []    # (x, z, half w, half d, yaw): level props
        self.ignore_props = False
        self._grids = None

    def add_line(self, pts):
        if len(pts) >= 2:
            self.lines.append([tuple(p) for p in pts])
        elif len(pts) == 1:
            self.add_circle(pts[0][0], pts[0][1], 2.0)
        self._grids = None

    def add_circle(self, x, z, r):
        self.circles.append((x, z, r))
        self._grids = None

    def add_rect(self, rect):
        """rect: (x, z, half width, half depth, yaw)."""
        self.rects.append(rect)
        self._grids = None

    def _index(self):
        """The grids of segments, circles, props and of the points a rectangle must not
        swallow (route vertices, machines' and props' centres), built at the first search."""
        if self._grids is not None:
            return self._grids
        segs, circles, rects, verts, centres = Grid(), Grid(), Grid(), Grid(), Grid()
        for pts in self.lines:
            for a, b in zip(pts, pts[1:]):
                segs.add((a, b), min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1]))
            for p in pts:
                verts.add(p, p[0], p[1], p[0], p[1])
        for c in self.circles:
            r = max(0.0, c[2])
            circles.add(c, c[0] - r, c[1] - r, c[0] + r, c[1] + r)
            centres.add((c[0], c[1], False), c[0], c[1], c[0], c[1])
        for rc in self.rects:
            cx, cz, hw, hd, yaw = rc
            a = math.radians(yaw)
            ex = abs(hw * math.cos(a)) + abs(hd * math.sin(a))
            ez = abs(hw * math.sin(a)) + abs(hd * math.cos(a))
            rects.add(rc, cx - ex, cz - ez, cx + ex, cz + ez)
            centres.add((cx, cz, True), cx, cz, cx, cz)
        self._grids = (segs, circles, rects, verts, centres)
        return self._grids

    def dist(self, x, z, reach=REACH):
        segs, circles, rects, _, _ = self._index()
        box = (x - reach, z - reach, x + reach, z + reach)
        best = 1e9
        for a, b in segs.near(*box):
            best = min(best, _seg_dist(x, z, a, b))
        for cx, cz, r in circles.near(*box):
            best = min(best, math.hypot(x - cx, z - cz) - r)
        if not self.ignore_props:
            for cx, cz, hw, hd, yaw in rects.near(*box):
                lx, lz = rot_xz(x - cx, z - cz, -yaw)
                d = math.hypot(max(0.0, abs(lx) - hw), max(0.0, abs(lz) - hd))
                best = min(best, d + self.PROP_SLACK)
        return best

    def rect_dist(self, cx, cz, hw, hd, yaw):
        """Least distance from a turned rectangle (half sizes hw, hd) to every route."""
        pts = []
        steps_w = max(1, int(2 * hw / 1.5) + 1)
        steps_d = max(1, int(2 * hd / 1.5) + 1)
        for i in range(steps_w + 1):
            lx = -hw + 2 * hw * i / steps_w
            pts += [(lx, -hd), (lx, hd)]
        for i in range(steps_d + 1):
            lz = -hd + 2 * hd * i / steps_d
            pts += [(-hw, lz), (hw, lz)]
        best = 1e9
        for lx, lz in pts:
            ox, oz = rot_xz(lx, lz, yaw)
            best = min(best, self.dist(cx + ox, cz + oz))
        # A route vertex inside the rectangle is inside it, however far its edges are; so is
        # a level object that the rectangle would swallow.
        _, _, _, verts, centres = self._index()
        r = math.hypot(hw, hd)
        box = (cx - r, cz - r, cx + r, cz + r)
        inside = list(verts.near(*box)) + [(c[0], c[1]) for c in centres.near(*box)
                                            if not (c[2] and self.ignore_props)]
        for px, pz in inside:
            lx, lz = rot_xz(px - cx, pz - cz, -yaw)
            if abs(lx) <= hw and abs(lz) <= hd:
                return 0.0
        return best


def _walk(o, base, yaw, out):
    pos = o.get("position", [0, 0, 0])
    ox, oz = rot_xz(pos[0], pos[2], yaw)
    p = (base[0] + ox, base[1] + oz)
    y = yaw + (o.get("rotation") or [0, 0, 0])[1]
    out.append((o, p, y))
    for c in o.get("children", []):
        _walk(c, p, y, out)


def keepout_from(roads, levels):
    k = Keepout()
    for road in roads:
        k.add_line(road.points)
    for data in levels:
        objs = []
        _walk(data["root"], (0, 0), 0.0, objs)
        start = None
        for o, p, yaw in objs:
            name = o.get("name", "")
            comps = o.get("components", [])
            if name == "Map" or o.get("position") is None:
                continue
            if "template" in o:
                if "machines/" in o["template"] and start is None:
                    start = p
                k.add_circle(p[0], p[1], 4.0)
            if name.endswith("Path") and o.get("children"):
                loop = [(c["position"][0], c["position"][2]) for c in o["children"]]
                k.add_line(loop + loop[:1])
            if any(c.get("type") == "Collider" and c.get("isTrigger") for c in comps):
                continue  # zones and strips: on the routes, or meant to have scenery beside
            if o["position"][1] > 40:
                continue  # high cameras leave the ground free
            s = o.get("scale", [1, 1, 1])
            for c in comps:
                if c.get("type") == "MeshRenderer":
                    off = c.get("offset") or [0, 0, 0]
                    dx, dz = rot_xz(off[0], off[2], yaw)
                    k.add_rect((p[0] + dx, p[1] + dz, c["size"][0] * s[0] / 2,
                                c["size"][2] * s[2] / 2, yaw))
        steps = data.get("walkthrough", [])
        runs = steps.values() if isinstance(steps, dict) else [steps]
        for run in runs:
            pts = [start] if start else []
            for st in run:
                if st.get("do") == "drive":
                    pts += [tuple(q) for q in st["path"]]
            k.add_line(pts)
    return k


class Scenery:
    def __init__(self, keepout):
        self.k = keepout
        self.objects = []
        self.taken = []  # (x, z, r) occupied by placed pieces
        self.dropped = []

    def dry(self, x, z, r):
        """Not in the river or its pond."""
        return not any(x0 - r < x < x1 + r and z0 - r < z < z1 + r for x0, x1, z0, z1 in WET)

    def free(self, x, z, r):
        return self.dry(x, z, r) and all(math.hypot(x - tx, z - tz) >= r + tr for tx, tz, tr in self.taken)

    def clearance(self, x, z, yaw, parts):
        """parts: [(shape, size, offset)] in the object's frame."""
        best = 1e9
        for shape, size, off in parts:
            ox, oz = rot_xz(off[0], off[2], yaw)
            if shape in ("box", "plane"):
                d = self.k.rect_dist(x + ox, z + oz, size[0] / 2, size[2] / 2, yaw)
            else:
                r = max(size[0], size[2]) / 2
                d = self.k.dist(x + ox, z + oz, Keepout.REACH + r) - r
            best = min(best, d)
        return best

    def add(self, name, x, z, parts, yaw=0, y=0, collider=None, children=(), tag=None,
            optional=False, reserve=None, around_props=False, footprint=(), detail=0):
        """parts: [(shape, size, offset, color[, emissive])]. collider: (size, centre) given
        only when clear enough; `detail` marks a piece the lower quality presets leave out
        (1: not at low, 2: at high only). Returns False when the piece would stand too near
        a route."""
        geo = [(p[0], p[1], p[2]) for p in parts] + list(footprint)
        self.k.ignore_props = around_props
        c = self.clearance(x, z, yaw, geo)
        self.k.ignore_props = False
        if c < CLEAR:
            if not optional:
                self.dropped.append((name, round(c, 1)))
            return False
        comps = []
        if collider and c >= SOLID_CLEAR:
            comps.append(box_collider(collider[0], collider[1]))
        for p in parts:
            comps.append(mesh(p[0], p[1], p[3], p[2], emissive=p[4] if len(p) > 4 else None,
                              detail=detail))
        self.objects.append(obj(name, tag=tag, pos=(x, y, z), rot=(0, yaw, 0) if yaw else None,
                                comps=comps, children=children))
        if reserve:
            self.taken.append((x, z, reserve))
        return True


# --- pieces ---------------------------------------------------------------------------

def tree_parts(dx, dz, h, kind=0):
    trunk = (h * 0.09, h * 0.35, h * 0.09)
    crown = (h * 0.45, h * 0.75, h * 0.45)
    # A square trunk: at a tree's size it reads as round and costs a tenth of the triangles.
    return [("box", trunk, (dx, trunk[1] / 2, dz), TRUNK),
            ("cone", crown, (dx, h * 0.25 + crown[1] / 2, dz), LEAF[kind % len(LEAF)])]


def building(s, name, x, z, w, d, h, wall, roof, yaw=0, gable=True, door="#4A3B2E",
             windows=True, awning=None, solid=True):
    """A box with a roof: gabled (ridge along its depth) or flat with a parapet."""
    parts = [("box", (w, h, d), (0, h / 2, 0), wall),
             ("box", (min(3.2, w * 0.35), min(3.0, h * 0.7), 0.15), (0, min(3.0, h * 0.7) / 2, d / 2 + 0.05), door)]
    if windows:
        floors = max(1, int(h // 3.5))
        for f in range(floors):
            wy = 2.0 + f * 3.5 if floors > 1 else h * 0.55
            for side in (-1, 1):
                parts.append(("box", (min(1.4, w * 0.15), 1.0, 0.12),
                              (side * w * 0.3, wy, d / 2 + 0.04), "#2E4A5C"))
    kids = []
    if gable:
        # A square turned on its edge: its lower half stays inside the walls (flush with
        # the gable walls), so only the eaves reach past them, at the sides.
        side = w * 1.1 / math.sqrt(2)
        kids.append(obj("Roof", pos=(0, h, 0), rot=(0, 0, 45),
                        comps=[mesh("box", (side, side, d + 0.02), roof)]))
    else:
        parts += [("box", (w + 0.4, 0.5, d + 0.4), (0, h + 0.25, 0), roof)]
    if awning:
        parts += [("box", (w * 0.9, 0.15, 2.6), (0, 3.2, d / 2 + 1.3), awning),
                  ("box", (w * 0.9, 0.5, 0.1), (0, 2.95, d / 2 + 2.6), awning)]
    # The roof overhangs the walls: it counts towards the distance from the roads.
    eaves = [("box", (w * 1.1 + 0.4, h, d + 0.8), (0, h, 0))]
    return s.add(name, x, z, parts, yaw=yaw, children=kids, footprint=eaves,
                 collider=((w, h, d), (0, h / 2, 0)) if solid else None,
                 reserve=math.hypot(w, d) / 2)


def shed(s, name, x, z, w, d, h, color, roof, yaw=0):
    """An open-fronted shed: back and side walls, a roof on top (opens towards +z)."""
    t = 0.5
    parts = [("box", (w, h, t), (0, h / 2, -d / 2 + t / 2), color),
             ("box", (t, h, d), (-w / 2 + t / 2, h / 2, 0), color),
             ("box", (t, h, d), (w / 2 - t / 2, h / 2, 0), color),
             ("box", (w + 1, 0.4, d + 1.5), (0, h + 0.2, 0.25), roof),
             ("box", (w, 0.05, d), (0, 0.025, 0), GRAVEL)]
    return s.add(name, x, z, parts, yaw=yaw, reserve=math.hypot(w, d) / 2)


def fence(s, name, a, b, color="#B9A78A", post_every=4.0):
    """A rail fence from a to b (posts and two rails), no collider."""
    length = math.hypot(b[0] - a[0], b[1] - a[1])
    yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
    mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
    parts = [("box", (0.12, 0.12, length), (0, 0.6, 0), color),
             ("box", (0.12, 0.12, length), (0, 1.1, 0), color)]
    n = max(1, int(length / post_every))
    for i in range(n + 1):
        parts.append(("box", (0.2, 1.4, 0.2), (0, 0.7, -length / 2 + length * i / n), "#8E7B5E"))
    return s.add(name, mid[0], mid[1], parts, yaw=yaw)


def lamp(s, name, x, z, yaw):
    """A lamp post; its arm reaches towards local +x (the road)."""
    parts = [("cylinder", (0.25, 7.0, 0.25), (0, 3.5, 0), "#555B61"),
             ("box", (1.6, 0.15, 0.15), (0.8, 7.0, 0), "#555B61"),
             ("box", (0.6, 0.2, 0.35), (1.5, 6.85, 0), "#FFF2B0", True)]
    # Never through a building's roof or into another piece.
    if not s.free(x, z, 2.0):
        return False
    return s.add(name, x, z, parts, yaw=yaw, optional=True, reserve=1.0)


def stockpile(s, name, x, z, r, h, color):
    return s.add(name, x, z, [("cone", (2 * r, h, 2 * r), (0, h / 2, 0), color)],
                 collider=((1.4 * r, h * 0.8, 1.4 * r), (0, h * 0.4, 0)), reserve=r)


def rock_cluster(s, name, x, z, rng, count=4, size=2.5, optional=True):
    parts = []
    for i in range(count):
        a = rng.uniform(0, 2 * math.pi)
        dist = rng.uniform(0, size * 1.2)
        sx = size * rng.uniform(0.6, 1.3)
        sy = sx * rng.uniform(0.5, 0.9)
        parts.append(("sphere", (sx, sy, sx * rng.uniform(0.7, 1.1)),
                      (math.cos(a) * dist, sy * 0.35, math.sin(a) * dist),
                      ROCK if i % 2 else ROCK_DARK))
    return s.add(name, x, z, parts, optional=optional, reserve=size * 2, detail=1)


def grove(s, name, x, z, rng, count=6, spread=14, hmin=7, hmax=13, detail=0):
    parts = []
    for i in range(count):
        a = rng.uniform(0, 2 * math.pi)
        d = spread * math.sqrt(rng.uniform(0, 1))
        dx, dz = math.cos(a) * d, math.sin(a) * d
        h = rng.uniform(hmin, hmax)
        cand = tree_parts(dx, dz, h, rng.randint(0, 2))
        if s.dry(x + dx, z + dz, 3) and s.clearance(x, z, 0, [(p[0], p[1], p[2]) for p in cand]) >= CLEAR:
            parts += cand
    if parts:
        s.add(name, x, z, parts, optional=True, reserve=spread, detail=detail)


def flat(s, name, x, z, w, d, color, yaw=0, y=0.015, h=0.03):
    return s.add(name, x, z, [("box", (w, h, d), (0, 0, 0), color)], yaw=yaw, y=y)


# --- areas ----------------------------------------------------------------------------

def workers_camp(s):
    # The garage the worker truck leaves from, open to the south towards the road.
    s.add("CampGarage", 400, 421, [
        ("box", (13, 6, 0.5), (0, 3, 6), "#C9B79C"),
        ("box", (0.5, 6, 12), (-6.3, 3, 0), "#C9B79C"),
        ("box", (0.5, 6, 12), (6.3, 3, 0), "#C9B79C"),
        ("box", (14, 0.5, 13.5), (0, 6.25, -0.5), "#8A4B32"),
        ("box", (12.4, 0.05, 12), (0, 0.03, 0), CONCRETE),
        ("box", (13, 0.6, 0.2), (0, 5.5, -6.05), ACCENT)])
    flat(s, "CampYard", 370, 440, 56, 50, "#B89A6A")
    huts = [(352, 420, 0, "#D8C3A0"), (366, 420, 0, "#CDB08A"), (352, 445, 180, "#D8C3A0"),
            (366, 445, 180, "#CDB08A"), (380, 445, 180, "#C7A987"), (338, 432, 90, "#CDB08A")]
    for i, (x, z, yaw, c) in enumerate(huts):
        building(s, "CampHut%d" % i, x, z, 7, 6, 3.2, c, "#7A3E2B", yaw=yaw)
    building(s, "CampOffice", 420, 460, 12, 8, 3.6, "#E0D6C2", "#355C7D", yaw=180)
    # Water tank on legs and a flag pole.
    s.add("CampWaterTank", 388, 470, [
        ("cylinder", (4, 3, 4), (0, 7.5, 0), "#9AA5AE"),
        ("cone", (4.4, 1.2, 4.4), (0, 9.6, 0), "#7C8790")] + [
        ("box", (0.3, 6, 0.3), (dx, 3, dz), "#6F6A62") for dx, dz in ((-1.4, -1.4), (1.4, -1.4), (-1.4, 1.4), (1.4, 1.4))],
        collider=((3.5, 9, 3.5), (0, 4.5, 0)))
    s.add("CampFlag", 392, 412, [("cylinder", (0.15, 9, 0.15), (0, 4.5, 0), "#D0D0D0"),
                                 ("box", (0.05, 1.2, 2), (0, 8.2, 1), ACCENT)], optional=True)
    fence(s, "CampFenceW", (328, 405), (328, 468))
    fence(s, "CampFenceN", (328, 478), (392, 478))
    fence(s, "CampFenceS", (328, 405), (390, 405))
    s.add("CampBench", 358, 432, [("box", (3, 0.45, 0.8), (0, 0.45, 0), "#8E6B45"),
                                  ("cylinder", (2.4, 0.2, 2.4), (5, 0.1, 0), "#3A3A3A"),
                                  ("sphere", (1.4, 0.9, 1.4), (5, 0.4, 0), "#E87A2A", True)])


def mining_site(s, rng):
    # The depot the excavator comes out of (level 1 starts at 300, -300 heading east).
    shed(s, "DepotShed", 272, -300, 18, 24, 9, "#B8BEC4", "#5B6770", yaw=90)
    building(s, "DepotOffice", 330, -268, 12, 8, 4, "#E3DDCF", "#2F5D8A", yaw=180)
    building(s, "DepotWorkshop", 356, -264, 16, 12, 7, "#C2C8CE", "#4C5A66", yaw=180, gable=False)
    for i, c in enumerate(("#C0392B", "#2D7FF9", "#3FB950", "#E67E22")):
        s.add("Container%d" % i, 300 + i * 7, -262 - (i % 2) * 1.5,
              [("box", (2.5, 2.6, 6.1), (0, 1.3, 0), c)], yaw=90 if i % 2 else 0,
              collider=((2.5, 2.6, 6.1), (0, 1.3, 0)))
    s.add("FuelTanks", 300, -334, [
        ("cylinder", (4, 5, 4), (-3, 2.5, 0), "#D9D9D9"), ("cylinder", (4, 5, 4), (3, 2.5, 0), "#D9D9D9"),
        ("box", (10, 0.4, 0.4), (0, 4.0, 0), "#777777")], collider=((10, 5, 4), (0, 2.5, 0)))
    for i, (x, z, r, h, c) in enumerate([(340, -336, 7, 6, GRAVEL), (360, -342, 6, 5, "#9E8A6E"),
                                         (378, -334, 4, 3.5, COAL), (326, -352, 5, 4, "#B09A7C")]):
        stockpile(s, "DepotPile%d" % i, x, z, r, h, c)
    fence(s, "DepotFence", (250, -320), (250, -280))

    # The open pit south of the site road: benches stepping up to the rim around a floor
    # that opens east to the pit entrance (level 2 ends at 700, -650).
    x0, x1, z0, z1 = 418.0, 686.0, -744.0, -536.0
    flat(s, "PitFloor", (x0 + x1) / 2 + 6, (z0 + z1) / 2, x1 - x0 - 8, z1 - z0 - 6, PIT_FLOOR)
    tiers = [(0, 24, 10), (24, 18, 6), (42, 14, 3)]  # (inset, depth, height) outer to inner
    for t, (inset, depth, height) in enumerate(tiers):
        color = BENCH[t]
        # West wall, full depth of the pit.
        s.add("PitWallW%d" % t, x0 + inset + depth / 2, (z0 + z1) / 2,
              [("box", (depth, height, z1 - z0 - 2 * inset), (0, height / 2, 0), color)],
              collider=((depth, height, z1 - z0 - 2 * inset), (0, height / 2, 0)))
        # North and south walls stop short of the entrance side.
        east = x1 - 40 + inset * 0.5
        length = east - (x0 + inset + depth)
        for side, zc in (("N", z1 - inset - depth / 2), ("S", z0 + inset + depth / 2)):
            s.add("PitWall%s%d" % (side, t), x0 + inset + depth + length / 2, zc,
                  [("box", (length, height, depth), (0, height / 2, 0), color)],
                  collider=((length, height, depth), (0, height / 2, 0)))
    # A machine and its spoil inside the pit, stockpiles near the entrance.
    for i, (x, z, r, h, c) in enumerate([(560, -600, 9, 7, "#9E8A6E"), (590, -700, 7, 5, GRAVEL),
                                         (640, -560, 6, 5, COAL), (520, -690, 8, 6, "#B09A7C"),
                                         (620, -610, 5, 4, "#A88452")]):
        stockpile(s, "PitPile%d" % i, x, z, r, h, c)
    for i, (x, z) in enumerate([(505, -580), (540, -650), (600, -660), (575, -565)]):
        rock_cluster(s, "PitRocks%d" % i, x, z, rng, 5, 2.2, optional=False)
    s.add("PitConveyor", 650, -600, [("box", (1.4, 0.4, 40), (0, 5, 0), "#555555"),
                                     ("box", (0.3, 5, 0.3), (0, 2.5, -15), "#444444"),
                                     ("box", (0.3, 5, 0.3), (0, 2.5, 15), "#444444")], yaw=20)
    s.add("PitSign", 690, -625, [("box", (0.2, 3, 0.2), (0, 1.5, 0), "#555555"),
                                 ("box", (0.15, 1.4, 3), (0, 3.2, 0), ACCENT)], optional=True)


def cave_mountain(s, rng):
    """The mountain the cave (z = -300, from x = -400 west) and the long tunnel (z = -420)
    run through: rock masses either side of them, with cliff faces at the cave mouths."""
    masses = [
        # (name, x from, x to, z from, z to, height, colour)
        ("North", -700, -400, -288, -210, 34, CLIFF),
        ("NorthTop", -680, -430, -280, -225, 46, CLIFF_DARK),
        ("Between", -900, -405, -409, -311, 30, CLIFF),
        ("BetweenTop", -880, -440, -400, -320, 40, CLIFF_DARK),
        ("BetweenEast", -392, -12, -409, -352, 18, CLIFF),
        ("South", -900, -12, -520, -431, 24, CLIFF),
        ("SouthTop", -860, -60, -505, -445, 32, CLIFF_DARK),
        ("EastRidgeN", 12, 56, -409, -372, 16, CLIFF),
        ("EastRidgeS", 12, 56, -470, -431, 16, CLIFF),
    ]
    for name, xa, xb, za, zb, h, c in masses:
        s.add("Mountain" + name, (xa + xb) / 2, (za + zb) / 2,
              [("box", (xb - xa, h, zb - za), (0, h / 2, 0), c)],
              collider=((xb - xa, h, zb - za), (0, h / 2, 0)))
    # Rounded crowns on the blocks, so the skyline reads as a mountain, not a wall.
    for i, (x, z, top, w, h, d) in enumerate([
            (-620, -250, 46, 70, 26, 40), (-500, -252, 46, 60, 20, 40), (-800, -360, 40, 70, 30, 56),
            (-650, -362, 40, 80, 24, 56), (-520, -358, 40, 60, 20, 50), (-700, -478, 32, 90, 28, 50),
            (-420, -476, 32, 70, 22, 50), (-200, -480, 24, 80, 20, 50), (-250, -375, 18, 60, 14, 36),
            (-120, -380, 18, 50, 12, 36)]):
        s.add("MountainCrown%d" % i, x, z, [("sphere", (w, h, d), (0, top, 0),
                                              CLIFF if i % 2 else CLIFF_DARK)], optional=False)
    # Boulders on the slopes and at the foot of the cliffs.
    for i, (x, z) in enumerate([(-390, -280), (-392, -322), (-370, -346), (-300, -345),
                                (-200, -347), (-100, -345), (-395, -230), (-20, -348),
                                (30, -365), (30, -478), (-150, -528), (-500, -528)]):
        rock_cluster(s, "FootRocks%d" % i, x, z, rng, 4, 3.0, optional=False)
    # The cave mouth: a dark arch face over the entrance, timber props beside it.
    s.add("CaveMouthN", -397.5, -290, [("box", (2, 20, 3), (0, 10, 0), CLIFF_DARK)], optional=False)
    s.add("CaveMouthS", -397.5, -310, [("box", (2, 20, 3), (0, 10, 0), CLIFF_DARK)], optional=False)


def factory_area(s):
    # The hall the hopper and the plant door sit in front of (its face at z = 320).
    s.add("FactoryHall", -400, 330.5, [
        ("box", (42, 15, 21), (0, 7.5, 0), "#8D99A6"),
        ("box", (43, 0.6, 22), (0, 15.3, 0), "#5B6770"),
        ("box", (14, 2.0, 0.3), (0, 13, -10.6), ACCENT),
        ("box", (42.2, 1.0, 21.2), (0, 0.5, 0), "#6B7680")], around_props=True)
    s.add("FactoryChimneys", -412, 352, [
        ("cylinder", (3.2, 38, 3.2), (0, 19, 0), "#9A9A9A"),
        ("cylinder", (3.4, 2.5, 3.4), (0, 34, 0), DANGER),
        ("cylinder", (3.4, 1.0, 3.4), (0, 38.3, 0), "#333333"),
        ("cylinder", (2.6, 30, 2.6), (10, 15, 2), "#9A9A9A"),
        ("cylinder", (2.8, 2.0, 2.8), (10, 26, 2), DANGER),
        ("sphere", (6, 4, 6), (1, 42, 0), "#E6E6E6A0"),
        ("sphere", (8, 5, 8), (3, 46, 1), "#EEEEEE80"),
        ("sphere", (5, 3.5, 5), (11, 32.5, 2), "#E6E6E6A0")],
        collider=((16, 38, 6), (5, 19, 1)))
    building(s, "FactoryStore", -355, 330, 26, 18, 9, "#A7B0B8", "#4C5A66", gable=False)
    building(s, "FactoryOffice", -355, 300, 16, 10, 7, "#D6D2C4", "#2F5D8A", gable=False)
    building(s, "FactoryShed", -430, 372, 30, 16, 10, "#B4A48C", "#6E4B35", yaw=0)
    building(s, "FactoryWorks", -375, 380, 22, 18, 12, "#9BA6AF", "#4C5A66", gable=False)
    s.add("FactorySilos", -442, 335, [
        ("cylinder", (6, 16, 6), (0, 8, -4), "#C9CED3"), ("cone", (6.2, 3, 6.2), (0, 17.5, -4), "#8D99A6"),
        ("cylinder", (6, 16, 6), (0, 8, 4), "#C9CED3"), ("cone", (6.2, 3, 6.2), (0, 17.5, 4), "#8D99A6")],
        collider=((6, 16, 14), (0, 8, 0)))
    s.add("FactoryYard", -360, 245, [("box", (50, 0.03, 60), (0, 0, 0), CONCRETE)], y=0.015)
    for i in range(3):
        s.add("FactoryCrates%d" % i, -375 + i * 12, 262, [
            ("box", (3, 2.4, 6), (0, 1.2, 0), ["#B07A3C", "#C0392B", "#2D7FF9"][i]),
            ("cylinder", (1.0, 1.3, 1.0), (3, 0.65, -1), DANGER),
            ("cylinder", (1.0, 1.3, 1.0), (3, 0.65, 1), "#2D7FF9")],
            collider=((3, 2.4, 6), (0, 1.2, 0)))
    fence(s, "FactoryFenceE", (-335, 215), (-335, 285), "#9AA5AE")
    fence(s, "FactoryFenceN", (-385, 216), (-335, 216), "#9AA5AE")


def city_market(s):
    # The market hall (level 8's truck stops at 455, 600 in front of it).
    s.add("MarketHall", -440, 630, [
        ("box", (42, 11, 17), (0, 5.5, 0), "#D5DBE1"),
        ("box", (43, 0.6, 18), (0, 11.3, 0), "#7C8790"),
        ("box", (20, 2.2, 0.3), (0, 9, -8.6), DANGER)], around_props=True)
    for i, c in zip((-1, 0, 1), ("#E5484D", ACCENT, "#3FB950")):
        s.add("MarketAwning%d" % i, -440 + 14 * i, 619.7, [
            ("box", (10, 0.15, 3.4), (0, 3.6, -1.7), c),
            ("box", (10, 0.6, 0.1), (0, 3.3, -3.4), c),
            ("box", (0.15, 3.4, 0.15), (-4.8, 1.7, -3.3), "#555555"),
            ("box", (0.15, 3.4, 0.15), (4.8, 1.7, -3.3), "#555555")], optional=True)
    walls = ["#D9A066", "#C97B63", "#9FB8C8", "#E3D5B8", "#B8C99F", "#D7B9D5"]
    awnings = [DANGER, "#2D7FF9", SUCCESS, ACCENT, "#9B59F5", "#E67E22"]
    i = 0
    for x in range(-585, -470, 19):  # shops along the north side of the highway's end
        h = 7 + (i % 3) * 3
        building(s, "ShopN%d" % i, x, 624, 16, 12, h, walls[i % 6], "#6B6F73", yaw=180, gable=False,
                 awning=awnings[i % 6])
        i += 1
    for x in range(-582, -472, 20):  # and along its south side
        h = 6 + (i % 3) * 4
        building(s, "ShopS%d" % i, x, 575, 16, 12, h, walls[i % 6], "#6B6F73", gable=False,
                 awning=awnings[i % 6])
        i += 1
    for k, (x, z, h) in enumerate([(-395, 635, 22), (-370, 610, 16), (-400, 580, 12),
                                   (-420, 665, 18), (-470, 668, 26), (-520, 660, 14)]):
        building(s, "CityBlock%d" % k, x, z, 18, 16, h, walls[(k + 2) % 6], "#5F656B", gable=False)
    s.add("MarketPlaza", -440, 611, [("box", (60, 0.03, 8), (0, 0, 0), "#C9C2B4")], y=0.015,
          optional=True)
    s.add("MarketStalls", -415, 590, [
        ("box", (3, 1, 2), (0, 0.5, 0), "#8E6B45"), ("box", (3.4, 0.1, 2.4), (0, 2.4, 0), DANGER),
        ("box", (3, 1, 2), (5, 0.5, 0), "#8E6B45"), ("box", (3.4, 0.1, 2.4), (5, 2.4, 0), "#2D7FF9"),
        ("box", (3, 1, 2), (10, 0.5, 0), "#8E6B45"), ("box", (3.4, 0.1, 2.4), (10, 2.4, 0), ACCENT),
        ("sphere", (0.9, 0.7, 0.9), (0, 1.3, 0), "#E67E22"), ("sphere", (0.9, 0.7, 0.9), (5, 1.3, 0), "#3FB950")],
        optional=True)


def haul_road(s, rng):
    """Level 2's haul road (z = -800): the cliff drops away south of it, hills to the north."""
    for name, xa, xb in (("CliffDropW", -555, 390), ("CliffDropE", 410, 735)):
        s.add(name, (xa + xb) / 2, -845, [("box", (xb - xa, 0.05, 50), (0, 0, 0), "#5A4630"),
                                          ("box", (xb - xa, 0.05, 10), (0, 0.01, 22), "#6E5A43")],
              y=0.02)
    for i, x in enumerate(range(-500, 700, 60)):
        rock_cluster(s, "CliffRocks%d" % i, x + rng.uniform(-10, 10), -873, rng, 4, 3.5)
    for i, x in enumerate(range(-440, 700, 160)):
        s.add("CliffSign%d" % i, x, -810.5, [("box", (0.2, 2.4, 0.2), (0, 1.2, 0), "#555555"),
                                             ("box", (1.6, 1.2, 0.1), (0, 2.4, 0), DANGER)],
              optional=True)
    for i, (x, z, w, d, h) in enumerate([(-350, -705, 90, 50, 14), (-160, -712, 70, 40, 10),
                                         (150, -712, 80, 50, 18), (300, -690, 60, 60, 12),
                                         (-430, -640, 60, 60, 20), (200, -600, 90, 60, 8)]):
        s.add("HaulHill%d" % i, x, z, [("sphere", (w, h * 2, d), (0, 0, 0), "#B8925E")],
              collider=((w * 0.7, h, d * 0.7), (0, h / 2, 0)), reserve=max(w, d) / 2)


def river(s):
    """The river east of level 0's road: water beside the "W" strip, banks and reeds."""
    s.add("RiverWater", 436, 530, [("box", (36, 0.06, 1240), (0, 0, 0), WATER),
                                   ("box", (14, 0.06, 1240), (4, 0.005, 0), WATER_DEEP)], y=0.03)
    s.add("RiverBankE", 457, 530, [("box", (6, 0.04, 1240), (0, 0, 0), BANK)], y=0.02)
    s.add("RiverPond", 470, -100, [("cylinder", (90, 0.06, 60), (0, 0, 0), WATER),
                                   ("cylinder", (60, 0.06, 36), (0, 0.005, 0), WATER_DEEP)], y=0.03)
    reeds = []
    for i in range(40):
        z = 380 - i * 11.5
        reeds.append(("box", (0.3, 1.6, 0.3), (0, 0.8, z - 150), "#6E8B3D"))
    s.add("RiverReeds", 452, 150, reeds, optional=True, detail=1)


def road_markings(s, roads):
    """Pale edge lines on every road, cut where another road crosses."""
    k = 0
    for r, road in enumerate(roads):
        pts, width = road.points, road.width
        for i in range(len(pts) - 1):
            a, b = pts[i], pts[i + 1]
            length = math.hypot(b[0] - a[0], b[1] - a[1])
            yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
            parts = []
            for side in (-1, 1):
                lx = side * (width / 2 - 0.7)
                runs, start = [], None
                n = int(length)
                for j in range(n + 1):
                    t = j - length / 2
                    ox, oz = rot_xz(lx, t, yaw)
                    px, pz = (a[0] + b[0]) / 2 + ox, (a[1] + b[1]) / 2 + oz
                    inside = False
                    for r2, other in enumerate(roads):
                        pts2, w2 = other.points, other.width
                        for q in range(len(pts2) - 1):
                            if r2 == r and abs(q - i) <= 0:
                                continue
                            if _seg_dist(px, pz, pts2[q], pts2[q + 1]) < w2 / 2 + 0.2:
                                inside = True
                                break
                        if inside:
                            break
                    if not inside and start is None:
                        start = t
                    if inside and start is not None:
                        runs.append((start, t - 1))
                        start = None
                if start is not None:
                    runs.append((start, length / 2))
                for t0, t1 in runs:
                    if t1 - t0 > 2:
                        parts.append(("box", (0.3, 0.03, t1 - t0), (lx, 0, (t0 + t1) / 2), MARK))
            if parts:
                mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
                s.objects.append(obj("%sMarks%d" % (road.name, i), pos=(mid[0], 0.062, mid[1]),
                                     rot=(0, yaw, 0),
                                     comps=[mesh(p[0], p[1], p[3], p[2]) for p in parts]))
                k += 1
    return k


def _seg_dist(x, z, a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    n2 = dx * dx + dz * dz
    t = 0.0 if n2 == 0 else max(0.0, min(1.0, ((x - a[0]) * dx + (z - a[1]) * dz) / n2))
    return math.hypot(x - a[0] - t * dx, z - a[1] - t * dz)


def lamps_along(s, prefix, pts, offset, every, sides=(-1,)):
    n = 0
    for i in range(len(pts) - 1):
        a, b = pts[i], pts[i + 1]
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
        for j in range(int(length // every)):
            t = every * (j + 0.5) - length / 2
            for side in sides:
                ox, oz = rot_xz(side * offset, t, yaw)
                # The arm reaches to local +x: turn the post so +x points at the road.
                lamp_yaw = yaw + (180 if side > 0 else 0)
                if lamp(s, "%s%d" % (prefix, n), (a[0] + b[0]) / 2 + ox, (a[1] + b[1]) / 2 + oz,
                        lamp_yaw):
                    n += 1
    return n


def forests(s, rng):
    # Groves where the map is open: around the camp, along the river, the hills and the edges.
    spots = [(300, 470, 16), (300, 380, 14), (492, 420, 18), (494, 300, 16), (492, 180, 16),
             (492, 60, 14), (500, -20, 12), (520, 520, 20), (350, 560, 18), (120, 420, 18),
             (90, 620, 20), (270, 700, 18), (130, 820, 16), (300, 880, 18), (560, 700, 22),
             (780, 400, 22), (620, 250, 18), (820, 120, 20), (600, 80, 14), (800, -250, 20),
             (860, -650, 20), (-100, 300, 18), (-150, 120, 20), (-250, 420, 18), (-100, 520, 20),
             (-700, 420, 20), (-760, 120, 18), (-850, -100, 20), (-700, -150, 18), (-250, -60, 18),
             (200, 0, 16), (150, -260, 16), (-180, -620, 18), (60, -620, 16), (-650, -650, 20),
             (-1000, -300, 22), (-1000, 500, 20), (-300, 800, 20), (-650, 780, 20), (0, 900, 20),
             (950, -900, 22), (1000, 0, 22), (-50, -950, 20), (-700, -950, 20), (250, -1000, 20),
             (790, -100, 18), (790, -450, 18), (800, -560, 16), (770, 250, 16),
             (-280, 120, 14), (-520, 120, 16), (-520, 450, 16), (-300, 560, 14), (100, 100, 16)]
    for i, (x, z, spread) in enumerate(spots):
        # Half the groves at the medium quality preset, none at the low one.
        grove(s, "Grove%d" % i, x, z, rng, count=7, spread=spread, detail=1 + i % 2)
    for i in range(16):
        x, z = rng.uniform(-1100, 1100), rng.uniform(-1100, 1100)
        rock_cluster(s, "Rocks%d" % i, x, z, rng, rng.randint(2, 3), rng.uniform(1.5, 3.5))


def roadside_trees(s, rng, prefix, pts, every=34, offset=(15, 22)):
    """Single trees along both sides of a road, one object per side of each stretch."""
    for i in range(len(pts) - 1):
        a, b = pts[i], pts[i + 1]
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        for side in (-1, 1):
            parts = []
            for j in range(int(length // every)):
                t = every * (j + 0.5) - length / 2 + rng.uniform(-6, 6)
                lx = side * rng.uniform(*offset)
                ox, oz = rot_xz(lx, t, yaw)
                if not s.free(mid[0] + ox, mid[1] + oz, 3):
                    continue
                cand = tree_parts(ox, oz, rng.uniform(7, 12), rng.randint(0, 2))
                if s.clearance(mid[0], mid[1], 0, [(p[0], p[1], p[2]) for p in cand]) >= CLEAR:
                    parts += cand
            if parts:
                # One row of trees stays at the low quality preset.
                s.add("%s%d_%s" % (prefix, i, "L" if side < 0 else "R"), mid[0], mid[1], parts,
                      optional=True, detail=1 if side > 0 else 0)


def new_mine(s, rng):
    """Where level 14 ends: the gate of the new mine, its first sheds and spoil heaps."""
    shed(s, "NewMineShed", 230, 935, 16, 12, 7, "#B8BEC4", "#5B6770", yaw=180)
    building(s, "NewMineOffice", 168, 930, 10, 7, 3.6, "#E3DDCF", "#2F5D8A", yaw=180)
    for i, (x, z, r, h, c) in enumerate([(250, 960, 8, 7, "#9E8A6E"), (175, 965, 7, 5, COAL),
                                         (215, 985, 10, 8, GRAVEL)]):
        stockpile(s, "NewMinePile%d" % i, x, z, r, h, c)
    s.add("NewMineRig", 150, 960, [("box", (4, 1.2, 6), (0, 0.6, 0), ACCENT),
                                   ("box", (0.8, 16, 0.8), (0, 9, 1.5), GREY),
                                   ("box", (1.6, 1.6, 1.6), (0, 16, 1.5), ACCENT)],
          collider=((4, 16, 6), (0, 8, 0)))
    s.add("NewMineFace", 200, 1030, [("box", (160, 22, 30), (0, 11, 0), CLIFF),
                                     ("box", (120, 32, 20), (0, 16, 10), CLIFF_DARK)],
          collider=((160, 22, 30), (0, 11, 0)))
    fence(s, "NewMineFenceW", (120, 912), (186, 912), "#9AA5AE")
    fence(s, "NewMineFenceE", (214, 912), (280, 912), "#9AA5AE")
    for i, (x, z) in enumerate([(140, 990), (265, 1000), (185, 1005)]):
        rock_cluster(s, "NewMineRocks%d" % i, x, z, rng, 5, 2.6)


def scenery(roads, levels):
    rng = random.Random(7)
    s = Scenery(keepout_from(roads, levels))
    river(s)
    workers_camp(s)
    mining_site(s, rng)
    cave_mountain(s, rng)
    factory_area(s)
    city_market(s)
    haul_road(s, rng)
    new_mine(s, rng)
    for i, (x, z) in enumerate([(412, -560), (413, -610), (412, -665), (413, -720)]):
        rock_cluster(s, "PitFootRocks%d" % i, x, z, rng, 3, 1.6)
    forests(s, rng)
    named = {road.name: road for road in roads}
    for road in roads:
        if road.name in ("Highway", "NewMineRoad", "FactoryRoad", "CampRoad", "Crossing"):
            roadside_trees(s, rng, road.name + "Trees", road.points)
    lamps_along(s, "CampLamp", named["CampRoad"].points[:2], 9.4, 70, sides=(1,))  # river east
    lamps_along(s, "FactoryLamp", named["FactoryRoad"].points, 9.4, 80)
    lamps_along(s, "HighwayLamp", named["Highway"].points, 9.4, 55, sides=(-1, 1))
    road_markings(s, roads)
    if s.dropped:
        # A piece that must stand stands clear of the routes, or is moved until it does.
        raise SceneryError("scenery too near a route (the least distance, %g m wanted): %s" % (
            CLEAR, ", ".join("%s (%s m)" % d for d in s.dropped)))
    return obj("Scenery", children=s.objects)
