# SPDX-License-Identifier: MIT
"""Pieces every machine is made of: wheels with tyres, cabs with glass and a seat, lamps,
mirrors, grilles, steps, handrails, hoses, exhausts, beacons and the two halves of a
hydraulic ram. Each returns a Geo in its own frame."""

import math

import mesh as m
from mesh import box, cylinder, lathe, merge, prism, quad, tube

YELLOW = "paint_yellow"
GREY = "paint_grey"


# --- wheels ---------------------------------------------------------------------------------

def tyre(radius, width, lugs=0, segments=16, rim_mat=GREY, rim_ratio=0.62, nuts=6):
    """A wheel on its axle along y: a tyre with tread (picture, and `lugs` chevron blocks
    when given), dished rims with nuts on both faces."""
    g = m.Geo()
    w = width / 2
    outer = radius
    if lugs:
        radius *= 0.94  # the lugs' tips on the given radius
    rr = outer * rim_ratio
    sh = min(radius * 0.12, w * 0.35)  # shoulder
    # The tread picture holds eight lugs; about one lug a tyre's width round the tread.
    reps = max(1, round(2 * math.pi * radius / (width * 1.1) / 8))

    band = [(radius - sh * 0.3, -w), (radius, -w + sh), (radius, w - sh), (radius - sh * 0.3, w)]

    def band_uv(th, s, r, total=sum(math.dist(band[i], band[i + 1]) for i in range(3))):
        return (th / (2 * math.pi) * reps, s / total)

    g.extend(lathe("tyre", band, segments, smooth=60, uv=band_uv))
    side = [(rr, -w * 0.82), (radius * 0.86, -w * 0.98), (radius - sh * 0.3, -w)]
    g.extend(lathe("rubber", side, segments, smooth=60))
    g.extend(lathe("rubber", [(radius - sh * 0.3, w), (radius * 0.86, w * 0.98), (rr, w * 0.82)],
                   segments, smooth=60))
    # The rim: a dish on each face with a hub in its middle and nuts round it (the same
    # wheel serves both sides of a machine).
    for s in (-1, 1):
        prof = [(rr, s * w * 0.82), (rr * 0.92, s * w * 0.7), (rr * 0.45, s * w * 0.62),
                (rr * 0.3, s * w * 0.75), (0, s * w * 0.78)]
        g.extend(lathe(rim_mat, prof, segments, smooth=35))
        for k in range(nuts):
            a = 2 * math.pi * k / nuts
            g.extend(box("steel", (rr * 0.12, w * 0.16, rr * 0.12),
                         (rr * 0.38 * math.cos(a), s * w * 0.66, rr * 0.38 * math.sin(a)), 0.0))
    if lugs:
        for k in range(lugs):
            turn = m.Xform((0, 0, 0), quat=m.quat_axis((0, 1, 0), 360.0 * (k + 0.5) / lugs))
            for s in (-1, 1):
                # Blocks about half the pitch long, slanted to meet in a chevron.
                pitch = 2 * math.pi * radius / lugs
                lug = box("tyre", (outer - radius + 0.02, w * 0.5, pitch * 0.42),
                          ((outer + radius) / 2 - 0.01, s * w * 0.27, s * pitch * 0.12), 0.0,
                          rot=(s * 30, 0, 0))
                g.extend(lug, turn)
    return g


# --- cabs -------------------------------------------------------------------------------------

def cab(w, h, d, *, belt=0.45, paint=YELLOW, roof_over=0.06, front_slant=0.0, door=True,
        seat_at=None, wheel=True, rear_glass=True, pillar=0.09, floor=0.1, roof=0.1,
        side_glass=True):
    """A cab w x h x d centred on x and z, its floor at y 0: a painted shell below the belt
    line (`belt` of the height), slim pillars, a roof, glass all round and inside a seat, a
    console and a steering wheel or levers. `front_slant` leans the windscreen back (m)."""
    g = m.Geo()
    hw, hd = w / 2, d / 2
    yb = h * belt
    yr = h - roof
    # The lower shell, the floor and the roof.
    g.extend(box(paint, (w, yb, d), (0, yb / 2, 0), 0.04))
    g.extend(box(paint, (w + roof_over * 2, roof, d + roof_over * 2), (0, h - roof / 2, -0.0), 0.035))
    # Pillars at the corners (the front ones lean with the windscreen) and one mid-side.
    for sx in (-1, 1):
        x = sx * (hw - pillar / 2)
        front = [(x, yb, hd - pillar / 2), (x, yr, hd - pillar / 2 - front_slant)]
        g.extend(_post(paint, front, pillar))
        g.extend(_post(paint, [(x, yb, -hd + pillar / 2), (x, yr, -hd + pillar / 2)], pillar))
        if door:
            g.extend(_post(paint, [(x, yb, -hd * 0.15), (x, yr, -hd * 0.15)], pillar * 0.7))
    # Glass: the windscreen, the sides, the rear.
    gh = yr - yb
    screen_len = math.hypot(gh, front_slant)
    tilt = math.degrees(math.atan2(front_slant, gh))
    g.extend(box("glass", (w - pillar * 1.6, screen_len, 0.03),
                 (0, yb + gh / 2, hd - pillar / 2 - front_slant / 2), 0.0, rot=(-tilt, 0, 0)))
    if side_glass:
        for sx in (-1, 1):
            g.extend(box("glass", (0.03, gh, d - pillar * 1.6 - front_slant),
                         (sx * (hw - pillar / 2), yb + gh / 2, -front_slant / 2), 0.0))
    if rear_glass:
        g.extend(box("glass", (w - pillar * 1.6, gh * 0.8, 0.03), (0, yb + gh * 0.45, -hd + pillar / 2), 0.0))
    # Inside: a dark floor and dash, the seat, the wheel or the levers.
    g.extend(box("black", (w - 0.1, 0.04, d - 0.1), (0, yb - 0.02, 0), 0.0))
    g.extend(box("black", (w - 0.2, 0.18, 0.25), (0, yb + 0.09, hd - 0.2), 0.02))
    sx, sz = seat_at if seat_at else (0.0, -hd * 0.2)
    g.extend(seat((sx, yb, sz)))
    if wheel:
        g.extend(lathe("black", [(0.17, -0.02), (0.19, 0.0), (0.17, 0.02), (0.15, 0.0), (0.17, -0.02)],
                       10, axis="y").at((sx, yb + 0.35, hd - 0.35), (-55, 0, 0)))
        g.extend(cylinder("black", 0.025, 0.35, 6, 0.0, pos=(sx, yb + 0.2, hd - 0.3), rot=(-55, 0, 0)))
    else:
        for side_ in (-1, 1):
            g.extend(cylinder("black", 0.02, 0.22, 6, 0.0, pos=(sx + side_ * 0.28, yb + 0.35, sz + 0.2)))
            g.extend(cylinder("amber_lamp" if side_ > 0 else "black", 0.035, 0.06, 6, 0.01,
                              pos=(sx + side_ * 0.28, yb + 0.48, sz + 0.2)))
    return g


def _post(mat, ends, thick):
    a, b = ends
    length = m.length(m.sub(b, a))
    mid = m.lerp3(a, b, 0.5)
    d = m.norm(m.sub(b, a))
    tilt = math.degrees(math.atan2(d[2], d[1]))
    return box(mat, (thick, length, thick), mid, 0.015, rot=(tilt, 0, 0))


def seat(at):
    """A seat with a cushion, a backrest and arm rests; `at` the middle of its base."""
    x, y, z = at
    return merge(
        box("dark_steel", (0.3, 0.2, 0.3), (x, y + 0.1, z), 0.0),
        box("seat", (0.5, 0.12, 0.48), (x, y + 0.26, z), 0.04),
        box("seat", (0.5, 0.7, 0.12), (x, y + 0.66, z - 0.24), 0.05, rot=(-10, 0, 0)),
        box("black", (0.6, 0.05, 0.3), (x, y + 0.45, z - 0.02), 0.0))


# --- lamps, mirrors, grilles, steps ------------------------------------------------------------

def headlamp(r=0.11, depth=0.1, lens="lamp", housing="black", facing=(0, 0, 0)):
    """A round lamp in a housing, shining along +z."""
    return merge(cylinder(housing, r * 1.25, depth, 10, 0.02, axis="z", pos=(0, 0, -depth / 2)),
                 cylinder(lens, r, 0.02, 10, 0.005, axis="z", pos=(0, 0, 0.005))).at((0, 0, 0), facing)


def rect_lamp(w, h, lens="lamp", housing="black"):
    """A square lamp shining along +z."""
    return merge(box(housing, (w + 0.05, h + 0.05, 0.08), (0, 0, -0.04), 0.015),
                 box(lens, (w, h, 0.02), (0, 0, 0.005), 0.005))


def work_light(facing=(0, 0, 0)):
    """A square work light on a short bracket."""
    return merge(box("black", (0.04, 0.12, 0.04), (0, -0.06, -0.05), 0.0),
                 rect_lamp(0.16, 0.12).at((0, 0.03, 0))).at((0, 0, 0), facing)


def mirror(arm_from, head_at, size=(0.18, 0.3)):
    """A mirror on a tube arm: the back black, the glass towards -z (behind)."""
    g = tube("black", m.curve([arm_from, m.lerp3(arm_from, head_at, 0.5), head_at], 2), 0.015, 6)
    g.extend(box("black", (size[0], size[1], 0.05), head_at, 0.015))
    g.extend(box("chrome", (size[0] - 0.03, size[1] - 0.03, 0.01), m.add(head_at, (0, 0, -0.027)), 0.0))
    return g


def grille(w, h, slats=5, mat="black", frame=YELLOW, depth=0.06):
    """A grille facing +z: a frame with horizontal slats."""
    g = m.Geo()
    t = min(w, h) * 0.08
    g.extend(box(frame, (w, t, depth), (0, h / 2 - t / 2, 0), 0.01))
    g.extend(box(frame, (w, t, depth), (0, -h / 2 + t / 2, 0), 0.01))
    g.extend(box(frame, (t, h, depth), (w / 2 - t / 2, 0, 0), 0.01))
    g.extend(box(frame, (t, h, depth), (-w / 2 + t / 2, 0, 0), 0.01))
    g.extend(box("black", (w - 2 * t, h - 2 * t, 0.01), (0, 0, -depth / 2 + 0.005), 0.0))
    inner = h - 2 * t
    for k in range(slats):
        y = -inner / 2 + inner * (k + 0.5) / slats
        g.extend(box(mat if mat != "black" else "dark_steel", (w - 2 * t, inner / slats * 0.45, 0.02),
                     (0, y, 0), 0.0, rot=(30, 0, 0)))
    return g


def louvres(w, h, slats=6, mat=GREY):
    """Cooling louvres in a side panel facing +x."""
    g = m.Geo()
    g.extend(box("dark_steel", (0.01, h, w), (-0.005, 0, 0), 0.0))
    for k in range(slats):
        y = -h / 2 + h * (k + 0.5) / slats
        g.extend(box(mat, (0.04, h / slats * 0.55, w), (0.01, y, 0), 0.0, rot=(0, 0, 35)))
    return g


def steps(n, rise=0.3, width=0.45, depth=0.18, mat="dark_steel"):
    """A ladder of n treads going up from y 0, facing +z, with stringers."""
    g = m.Geo()
    for k in range(n):
        g.extend(box(mat, (width, 0.03, depth), (0, rise * (k + 0.5), 0), 0.005))
    top = rise * n
    for sx in (-1, 1):
        g.extend(box(mat, (0.03, top, depth * 0.9), (sx * width / 2, top / 2, 0), 0.005))
    return g


def handrail(points, mat=YELLOW, r=0.022):
    """A rail along the points with a post at each end."""
    return tube(mat, m.curve(points, 2), r, 5)


def hose(points, r=0.03, mat="rubber"):
    """A hydraulic hose along a smooth path through the points."""
    return tube(mat, m.curve(points, 2), r, 5)


def exhaust(height, r, tip):
    """An exhaust stack `height` tall with a bent cap, its open end at `tip` (the smoke's
    place, rig.EXHAUSTS)."""
    x, y, z = tip[0], tip[1] - height - r * 1.1, tip[2] + r * 1.5
    g = cylinder("dark_steel", r, height, 8, 0.01, pos=(x, y + height / 2, z))
    g.extend(cylinder("dark_steel", r * 1.3, height * 0.25, 8, 0.01, pos=(x, y + height * 0.35, z)))
    g.extend(tube("dark_steel", [(x, y + height - 0.01, z), (x, y + height + r * 0.8, z - r * 0.3),
                                 (x, y + height + r * 1.1, z - r * 1.5)], r * 0.9, 8))
    return g


def beacon(at=(0, 0, 0)):
    """An amber beacon on a base."""
    x, y, z = at
    return merge(cylinder("black", 0.09, 0.05, 10, 0.01, pos=(x, y + 0.025, z)),
                 cylinder("amber_lamp", 0.07, 0.14, 10, 0.03, pos=(x, y + 0.12, z)))


def plate_band(mat, curve, width, thick=0.06):
    """Plate bent along a side-view curve of (z, y) points, `width` across x: a bucket's
    shell."""
    g = m.Geo()
    for a, b in zip(curve, curve[1:]):
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        ang = math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))
        g.extend(box(mat, (width, thick, math.dist(a, b) + thick), (0, mid[1], mid[0]), 0.02,
                     rot=(-ang, 0, 0)))
    return g


# --- rams -------------------------------------------------------------------------------------

def ram_cylinder(length, r, paint=GREY):
    """The barrel of a hydraulic ram, along +y from its pin at the origin: an eye round
    the pin, the barrel, a gland at its open end and a hose port."""
    g = cylinder("dark_steel", r * 1.15, r * 2.2, 8, 0.0, axis="x")  # the eye round the pin
    g.extend(cylinder(paint, r, length - r * 1.2, 10, 0.015, pos=(0, r * 0.6 + (length - r * 1.2) / 2, 0)))
    g.extend(cylinder(paint, r * 1.18, r * 0.8, 10, 0.0, pos=(0, length - r * 0.4, 0)))
    g.extend(box("dark_steel", (r * 0.5, r * 0.5, r * 0.6), (0, length * 0.82, r * 1.1), 0.0))
    return g


def ram_rod(length, r):
    """The rod of a ram, along +y from its pin (eye) at the origin: chrome."""
    g = cylinder("dark_steel", r * 1.5, r * 2.6, 8, 0.0, axis="x")
    g.extend(cylinder("chrome", r, length - r, 8, 0.0, pos=(0, r + (length - r) / 2, 0), open_ends=True))
    return g
