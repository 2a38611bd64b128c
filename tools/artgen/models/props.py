# SPDX-License-Identifier: MIT
"""The world's small things, trees and buildings, each a node of its file:

  props.glb      cones, barrels, fences, barriers, signs, lamp posts, pallets and boxes
  trees.glb      broadleaf trees, pines and bushes
  buildings.glb  huts, offices, workshops, sheds, stores, the factory works and its
                 hopper, shops, city blocks and the market hall

Every piece stands on y 0 at its node's origin, +z its front (a building's door, a
sign's face)."""

import math
import random

import mesh as m
from gltf import Node
from mesh import box, cylinder, lathe, merge, prism, quad, tube
from models import parts as p

# --- small props -----------------------------------------------------------------------------


def cone():
    """A traffic cone, 0.75 m, with two reflective bands."""
    g = box("black", (0.42, 0.04, 0.42), (0, 0.02, 0), 0.0)
    prof = [(0.17, 0.04), (0.14, 0.22)]
    g.extend(lathe("plastic_orange", [(0.0, 0.04), (0.17, 0.04), (0.14, 0.22)], 10))
    g.extend(lathe("reflective", [(0.14, 0.22), (0.11, 0.36)], 10))
    g.extend(lathe("plastic_orange", [(0.11, 0.36), (0.085, 0.48)], 10))
    g.extend(lathe("reflective", [(0.085, 0.48), (0.06, 0.6)], 10))
    g.extend(lathe("plastic_orange", [(0.06, 0.6), (0.025, 0.75), (0.0, 0.75)], 10))
    return g


def barrel(paint):
    """An oil drum, 0.9 m, with rolling hoops and a bung on top."""
    r, h = 0.3, 0.9
    g = lathe(paint, [(0.0, 0.0), (r - 0.01, 0.0), (r, 0.01), (r, 0.28), (r + 0.012, 0.3), (r, 0.32),
                      (r, 0.58), (r + 0.012, 0.6), (r, 0.62), (r, h - 0.01), (r - 0.015, h),
                      (r - 0.03, h - 0.015), (0.0, h - 0.015)], 14, smooth=35)
    g.extend(cylinder("dark_steel", 0.035, 0.02, 6, 0.0, pos=(0.15, h - 0.005, 0.05)))
    return g


def fence4():
    """A wooden rail fence, 4 m along z: posts at its ends and middle, two rails."""
    g = m.Geo()
    for z in (-2.0, 0.0, 2.0):
        g.extend(box("wood", (0.14, 1.4, 0.14), (0, 0.7, z), 0.0))
    for y in (0.6, 1.1):
        g.extend(box("wood", (0.06, 0.14, 4.0), (0.09, y, 0), 0.0))
    return g


def site_fence():
    """A site fence panel, 3.5 m along z: a steel frame with mesh, on concrete feet."""
    g = m.Geo()
    for z in (-1.75, 1.75):
        g.extend(box("concrete", (0.25, 0.14, 0.6), (0, 0.07, z), 0.0))
        g.extend(box("steel", (0.04, 2.0, 0.04), (0, 1.08, z), 0.0))
    for y in (0.1, 2.06):
        g.extend(box("steel", (0.04, 0.04, 3.5), (0, y, 0), 0.0))
    for k in range(12):
        z = -1.6 + k * 0.29
        g.extend(box("steel", (0.012, 1.94, 0.012), (0, 1.08, z), 0.0))
    for k in range(5):
        g.extend(box("steel", (0.012, 0.012, 3.5), (0, 0.45 + k * 0.38, 0), 0.0))
    g.extend(box("hivis", (0.02, 0.4, 1.2), (0.03, 1.5, 0), 0.0))
    return g


def barrier():
    """A concrete road barrier, 3 m along z, with a painted band."""
    outline = [(-0.3, 0.0), (0.3, 0.0), (0.3, 0.08), (0.12, 0.3), (0.08, 0.8), (-0.08, 0.8),
               (-0.12, 0.3), (-0.3, 0.08)]
    g = prism("concrete", outline, 3.0, 0.02, "xy", smooth=30)
    for sx in (1, -1):
        g.extend(box("hazard", (0.01, 0.15, 2.8), (sx * 0.105, 0.6, 0), 0.0, rot=(0, 0, -sx * 5)))
    return g


def sign(face, width, height, post=2.1, double=False):
    """A sign board on a post; `face` the (u0, v0, u1, v1) of the signs picture."""
    g = cylinder("steel", 0.035, post + height / 2, 6, 0.0, pos=(0, (post + height / 2) / 2, -0.04))
    g.extend(box("steel", (width, height, 0.03), (0, post, -0.02), 0.0))
    g.extend(quad("signs", width, height, face, pos=(0, post, 0.0)))
    return g


SIGN_FACES = {"SignStop": (0.0, 0.0, 0.5, 0.5), "SignWarning": (0.5, 0.0, 1.0, 0.5),
              "SignChevron": (0.0, 0.5, 0.5, 1.0), "SignSpeed20": (0.5, 0.5, 1.0, 1.0)}


def lamp_post():
    """A street lamp, 7 m, its arm and lamp reaching towards +x (the road)."""
    g = lathe("paint_grey", [(0.0, 0.0), (0.16, 0.0), (0.16, 0.5), (0.1, 0.6), (0.07, 7.0), (0.0, 7.05)], 8)
    g.extend(tube("paint_grey", m.curve([(0, 6.6, 0), (0.1, 7.0, 0), (0.6, 7.12, 0), (1.45, 7.05, 0)], 3), 0.045, 6))
    g.extend(box("paint_grey", (0.7, 0.16, 0.32), (1.5, 6.95, 0), 0.03))
    g.extend(box("lamp", (0.6, 0.03, 0.26), (1.5, 6.86, 0), 0.0))
    return g


def pallet():
    """A wooden pallet, 1.2 x 0.8 m."""
    g = m.Geo()
    for x in (-0.5, 0.0, 0.5):
        g.extend(box("wood", (0.1, 0.1, 0.8), (x, 0.05, 0), 0.0))
    for z in (-0.34, -0.12, 0.12, 0.34):
        g.extend(box("wood", (1.2, 0.03, 0.12), (0, 0.115, z), 0.0))
    return g


def crate(size=0.78):
    """A cardboard box with tape and a diamond mark on its sides."""
    s = size
    g = box("cardboard", (s, s, s), (0, s / 2, 0), 0.02)
    g.extend(box("plastic_white", (s + 0.004, 0.01, 0.1), (0, s, 0), 0.0))
    for ang in (0, 90, 180, 270):
        g.extend(lathe("diamond", [(0.0, -0.06), (0.08, 0.0), (0.0, 0.09)], 4, axis="z", flat_around=True)
                 .at((0, 0, s / 2 + 0.005)).at((0, s * 0.55, 0), (0, ang, 0)))
    return g


def tyre_stack():
    """Three old tyres stacked."""
    t = p.tyre(0.5, 0.4, nuts=0)
    g = m.Geo()
    for k in range(3):
        g.extend(t.at((0.05 * k, 0.2 + 0.4 * k, 0.03 * k), (90, 0, 0)))
    return g


def model():
    root = Node("Props")
    items = [("Cone", cone()), ("BarrelBlue", barrel("paint_blue")), ("BarrelRed", barrel("paint_red")),
             ("BarrelYellow", barrel(p.YELLOW)), ("Fence4", fence4()), ("SiteFence", site_fence()),
             ("Barrier", barrier()), ("LampPost", lamp_post()), ("Pallet", pallet()), ("Crate", crate()),
             ("TyreStack", tyre_stack())]
    items += [(name, sign(face, 0.75 if name != "SignChevron" else 1.0, 0.75 if name != "SignChevron" else 0.5))
              for name, face in SIGN_FACES.items()]
    for i, (name, geo) in enumerate(items):
        root.add(Node(name, pos=((i % 6) * 3.0, 0, (i // 6) * 4.0), geo=geo))
    return root


# --- trees -------------------------------------------------------------------------------------

def blob(r, centre, seed, mat="foliage", squash=0.8):
    """A lump of foliage: a faceted hull."""
    rng = random.Random(seed)
    pts = []
    n = 14
    golden = math.pi * (3 - math.sqrt(5))
    for i in range(n):
        y = 1 - 2 * (i + 0.5) / n
        rad = math.sqrt(1 - y * y)
        a = i * golden
        k = 0.8 + 0.35 * rng.random()
        pts.append((centre[0] + math.cos(a) * rad * r * k, centre[1] + y * r * squash * k,
                    centre[2] + math.sin(a) * rad * r * k))
    return m.hull(mat, pts, 0.8, smooth=True)


def broadleaf(h, seed):
    rng = random.Random(seed)
    g = lathe("bark", [(0.0, 0.0), (h * 0.05, 0.0), (h * 0.04, h * 0.2), (h * 0.028, h * 0.55), (0.0, h * 0.6)], 7)
    for k in range(3):
        a = k * 2.1 + rng.random()
        end = (math.cos(a) * h * 0.18, h * (0.55 + 0.1 * rng.random()), math.sin(a) * h * 0.18)
        g.extend(tube("bark", [(0, h * 0.35, 0), m.lerp3((0, h * 0.35, 0), end, 0.5), end], h * 0.015, 5))
    crowns = [(0, h * 0.72, 0, h * 0.26)]
    for k in range(5):
        a = k * 1.26 + rng.random() * 0.5
        d = h * (0.14 + 0.06 * rng.random())
        crowns.append((math.cos(a) * d, h * (0.58 + 0.12 * rng.random()), math.sin(a) * d, h * (0.17 + 0.05 * rng.random())))
    for k, (x, y, z, r) in enumerate(crowns):
        g.extend(blob(r, (x, y, z), seed * 10 + k, "foliage" if k % 2 == 0 else "foliage_dark"))
    return g


def pine(h, seed):
    rng = random.Random(seed)
    g = lathe("bark", [(0.0, 0.0), (h * 0.035, 0.0), (h * 0.02, h * 0.5), (0.0, h * 0.55)], 6)
    tiers = 4
    for k in range(tiers):
        y0 = h * (0.18 + 0.19 * k)
        r = h * (0.25 - 0.045 * k)
        top = y0 + h * 0.32
        prof = [(0.0, y0 - 0.05), (r, y0), (r * 0.55, y0 + (top - y0) * 0.35), (0.0, top)]
        g.extend(lathe("foliage_dark", prof, 8, start=rng.random()))
    return g


def bush(seed):
    g = m.Geo()
    rng = random.Random(seed)
    for k in range(3):
        a = k * 2.1
        g.extend(blob(0.6 + 0.2 * rng.random(), (math.cos(a) * 0.4, 0.45, math.sin(a) * 0.4), seed + k,
                      "foliage" if k % 2 else "foliage_dark"))
    return g


def trees():
    root = Node("Trees")
    items = [("TreeBroadleaf", broadleaf(10, 1)), ("TreeBroadleafSmall", broadleaf(6.5, 2)),
             ("TreePine", pine(12, 3)), ("TreePineSmall", pine(7.5, 4)), ("Bush", bush(5))]
    for i, (name, geo) in enumerate(items):
        root.add(Node(name, pos=(i * 10.0, 0, 0), geo=geo))
    return root


# --- buildings -----------------------------------------------------------------------------------

def _windows(g, w, d, h, floors, front_only=False, door_gap=0.0):
    """Windows on the walls of a w x d box, rows of them a floor."""
    for f in range(floors):
        y = 1.6 + f * 3.3 if floors > 1 else max(1.5, h * 0.5)
        if y + 0.7 > h - 0.3:
            break
        for face in ((0, 1), (0, -1), (1, 0), (-1, 0)):
            if front_only and face != (0, 1):
                continue
            span = w if face[1] else d
            count = max(1, int(span / 4.0))
            for k in range(count):
                s = -span / 2 + span * (k + 0.5) / count
                if face == (0, 1) and abs(s) < door_gap:
                    continue
                if face[1]:
                    pos, rot = (s, y, face[1] * (d / 2 + 0.015)), (0, 0 if face[1] > 0 else 180, 0)
                else:
                    pos, rot = (face[0] * (w / 2 + 0.015), y, s), (0, 90 * face[0], 0)
                g.extend(quad("window", 1.2, 1.3, pos=pos, rot=rot))


def building(w, d, h, wall="concrete", roof="corrugated_red", gable=True, door="wood",
             board=None, chimney=False, awning=None):
    """A house or hall: walls of `wall`, a plinth, windows, a door in front (+z), a gabled
    roof (ridge along z) or a flat one with a parapet, a name board when given."""
    g = box(wall, (w, h, d), (0, h / 2, 0), 0.05)
    g.extend(box("concrete_dark", (w + 0.1, 0.35, d + 0.1), (0, 0.175, 0), 0.0))
    door_w = min(3.2, w * 0.3) if h > 5 else 1.1
    door_h = min(3.0, h * 0.65) if h > 5 else 2.1
    door_mat = "corrugated" if h > 5 else door
    g.extend(quad(door_mat, door_w, door_h, (0, 0, door_w / 1.6, door_h / 1.6) if door_mat == "corrugated" else
                  (0, 0, door_w, door_h), pos=(0, door_h / 2 + 0.02, d / 2 + 0.02)))
    g.extend(box("dark_steel", (door_w + 0.2, 0.15, 0.1), (0, door_h + 0.1, d / 2 + 0.04), 0.0))
    _windows(g, w, d, h, max(1, int(h // 3.3)), door_gap=door_w / 2 + 0.9)
    if gable:
        rise = w * 0.28
        tri = [(-w / 2 - 0.4, h - 0.1), (w / 2 + 0.4, h - 0.1), (0, h + rise)]
        g.extend(prism(roof, tri, d + 0.6, 0.04, "xy", smooth=20, turn_uv=True))
        g.extend(prism(wall, [(-w / 2, h - 0.1), (w / 2, h - 0.1), (0, h + rise - 0.3)], d - 0.02, 0.0, "xy"))
    else:
        g.extend(box("concrete_dark", (w + 0.3, 0.5, d + 0.3), (0, h + 0.15, 0), 0.03))
        g.extend(box(roof, (w - 0.2, 0.05, d - 0.2), (0, h + 0.02, 0), 0.0))
        g.extend(box("steel", (1.2, 0.8, 1.0), (w * 0.25, h + 0.6, -d * 0.2), 0.03))
    if board:
        rows = {"MARKET": 0, "FACTORY": 1, "DEPOT": 2, "CAMP": 3}
        r = rows[board]
        # Under the eaves, over the door and clear of the windows.
        bw = min(w * 0.35, 8.0)
        g.extend(quad("boards", bw, bw / 4, (0, r / 4, 1, (r + 1) / 4),
                      pos=(0, h - 0.1 - bw / 8, d / 2 + 0.06)))
    if chimney:
        g.extend(lathe("brick", [(0.0, h), (1.0, h), (0.8, h + 9), (0.9, h + 9.3), (0.0, h + 9.3)], 10)
                 .at((-w * 0.3, 0, -d * 0.25)))
    if awning:
        g.extend(box(awning, (w * 0.9, 0.12, 2.6), (0, 3.2, d / 2 + 1.3), 0.02, rot=(-8, 0, 0)))
        for sx in (-1, 1):
            g.extend(box("steel", (0.08, 3.1, 0.08), (sx * w * 0.42, 1.55, d / 2 + 2.5), 0.0))
    return g


def shed(w, d, h, wall="corrugated", roof="corrugated_blue"):
    """An open-fronted shed (open towards +z): back and side walls, columns, a roof."""
    t = 0.3
    g = box(wall, (w, h, t), (0, h / 2, -d / 2 + t / 2), 0.0)
    for sx in (1, -1):
        g.extend(box(wall, (t, h, d), (sx * (w / 2 - t / 2), h / 2, 0), 0.0))
        g.extend(box("paint_grey", (0.35, h, 0.35), (sx * (w / 2 - 0.2), h / 2, d / 2 - 0.2), 0.0))
    g.extend(box(roof, (w + 1, 0.35, d + 1.5), (0, h + 0.18, 0.25), 0.0, rot=(3, 0, 0)))
    g.extend(box("paint_grey", (w, 0.5, 0.35), (0, h - 0.25, d / 2 - 0.2), 0.0))
    g.extend(box("concrete", (w, 0.05, d), (0, 0.025, 0), 0.0))
    return g


def hopper():
    """The factory's hopper: a square funnel on four legs with a chute, a ladder and a
    walkway round its rim. About 6 x 6 m, 8 m high; its mouth 5 m up."""
    g = m.Geo()
    g.extend(lathe(p.YELLOW, [(0.5, 3.0), (4.2, 6.0), (4.2, 8.0), (4.0, 8.0), (4.0, 6.1), (0.3, 3.2)], 4,
                   start=math.pi / 4, flat_around=True))
    g.extend(box("dark_steel", (1.0, 1.2, 1.0), (0, 2.4, 0), 0.03))
    g.extend(box(p.YELLOW, (0.8, 0.1, 2.5), (0, 1.6, 1.4), 0.0, rot=(20, 0, 0)))
    for sx in (1, -1):
        for sz in (1, -1):
            g.extend(box("paint_grey", (0.3, 6.3, 0.3), (sx * 2.6, 3.15, sz * 2.6), 0.0))
        g.extend(box("paint_grey", (5.4, 0.2, 0.2), (0, 4.0, sx * 2.6), 0.0))
        g.extend(box("paint_grey", (0.2, 0.2, 5.4), (sx * 2.6, 4.0, 0), 0.0))
    g.extend(p.steps(20, 0.4, 0.6, 0.2).at((3.3, 0, -2.0), (0, 90, 0)))
    g.extend(p.handrail([(-3.1, 9.0, -3.1), (3.1, 9.0, -3.1), (3.1, 9.0, 3.1), (-3.1, 9.0, 3.1), (-3.1, 9.0, -3.1)]))
    g.extend(box("hazard", (5.6, 0.3, 0.02), (0, 7.4, 3.0), 0.0, rot=(-34, 0, 0)))
    return g


# The buildings of the world at the sizes the places use (w, d, h in metres).
BUILDINGS = [
    ("CampHut", lambda: building(7, 6, 3.2, "wood", "corrugated_red")),
    ("CampOffice", lambda: building(12, 8, 3.6, "brick", "corrugated_blue", board="CAMP")),
    ("Garage", lambda: shed(10, 8, 4.5, "corrugated", "corrugated_red")),
    ("DepotShed", lambda: shed(18, 24, 9)),
    ("DepotOffice", lambda: building(12, 8, 4, "concrete", "corrugated_blue", board="DEPOT")),
    ("Workshop", lambda: building(16, 12, 7, "corrugated", "corrugated", gable=False)),
    ("FactoryStore", lambda: building(26, 18, 9, "corrugated", "corrugated", gable=False)),
    ("FactoryOffice", lambda: building(16, 10, 7, "concrete", "corrugated", gable=False, board="FACTORY")),
    ("FactoryShed", lambda: building(30, 16, 10, "brick", "corrugated_red")),
    ("FactoryWorks", lambda: building(22, 18, 12, "concrete_dark", "corrugated", gable=False, chimney=True)),
    ("Hopper", hopper),
    ("Shop", lambda: building(16, 12, 6, "brick", "concrete", gable=False, awning="paint_red")),
    ("ShopTall", lambda: building(16, 12, 10, "concrete", "concrete", gable=False, awning="paint_blue")),
    ("CityBlock", lambda: building(18, 16, 14, "concrete", "concrete", gable=False)),
    ("MarketHall", lambda: building(40, 16, 10, "concrete", "corrugated_blue", gable=False, board="MARKET",
                                    awning="paint_green")),
]


def buildings():
    root = Node("Buildings")
    x = 0.0
    for name, make in BUILDINGS:
        g = make()
        lo, hi = g.bounds()
        root.add(Node(name, pos=(x - lo[0], 0, 0), geo=g))
        x += hi[0] - lo[0] + 5
    return root
