# SPDX-License-Identifier: MIT
"""The excavator: undercarriage with tracks of shoes, idlers and sprockets; the house with
its cab, engine, counterweight and boom foot; the boom, the stick and the claw (the tool
coupler) with their rams and hoses; and the tools that fit the claw: a drill, a blade and a
bucket. Node names and places follow the scene's rig (tools/scenegen/machines.py)."""

import math

import mesh as m
from gltf import Node
from mesh import box, cylinder, lathe, merge, prism, tube
from models import parts as p
from models import rigging as rig

Y, G = p.YELLOW, p.GREY


def undercarriage():
    g = m.Geo()
    for sx in (1, -1):
        x = sx * rig.TRACK_X
        # The track frame inside the loop of shoes, its rollers under it.
        g.extend(box(G, (0.42, 0.42, 3.3), (x, 0.46, 0), 0.05))
        g.extend(box("dark_steel", (0.5, 0.08, 3.5), (x, 0.7, 0), 0.02))
        for k in range(5):
            z = -1.3 + k * 0.65
            g.extend(cylinder("dark_steel", 0.11, 0.5, 8, 0.02, axis="x", pos=(x, 0.15, z)))
        for z in (-0.7, 0.7):
            g.extend(cylinder("dark_steel", 0.08, 0.4, 8, 0.02, axis="x", pos=(x, 0.76, z)))
        # Guards over the idler and sprocket ends.
        g.extend(box(G, (0.12, 0.3, 0.5), (x - sx * 0.3, 0.55, 1.55), 0.02))
        g.extend(box(G, (0.12, 0.3, 0.5), (x - sx * 0.3, 0.55, -1.55), 0.02))
        # The drive motor at the back of the track frame.
        g.extend(cylinder("dark_steel", 0.2, 0.3, 10, 0.03, axis="x", pos=(x - sx * 0.38, 0.43, -1.85)))
    # The car body joining the two frames and the swing ring on it.
    g.extend(prism(G, m.rounded([(-1.2, 0.35), (1.2, 0.35), (0.9, 0.85), (-0.9, 0.85)], 0.1, 1), 1.6,
                   0.04, "zy"))
    g.extend(box(G, (2.0, 0.3, 0.9), (0, 0.55, 0), 0.04))
    g.extend(cylinder("dark_steel", 1.0, 0.16, 24, 0.03, pos=(0, 0.93, -0.2)))
    g.extend(cylinder(G, 0.92, 0.18, 24, 0.03, pos=(0, 1.09, -0.2)))
    return g


def idler():
    """The front wheel of a track, on its axle along y."""
    return merge(lathe("dark_steel", [(0.0, -0.25), (0.3, -0.25), (0.36, -0.2), (0.36, -0.06),
                                      (0.32, -0.05), (0.32, 0.05), (0.36, 0.06), (0.36, 0.2),
                                      (0.3, 0.25), (0.0, 0.25)], 18, smooth=30))


def sprocket():
    """The driving wheel at the back of a track: teeth round a hub, axle along y."""
    star = []
    teeth = 11
    for k in range(teeth * 2):
        a = math.pi * k / teeth
        r = 0.4 if k % 2 == 0 else 0.32
        star.append((r * math.cos(a), r * math.sin(a)))
    g = prism("dark_steel", m.rounded(star, 0.03, 1), 0.12, 0.015, "xz")
    g.extend(cylinder(G, 0.26, 0.42, 14, 0.04))
    g.extend(cylinder("dark_steel", 0.12, 0.48, 8, 0.02))
    return g


def shoe():
    """One track shoe: a plate 0.8 wide with a grouser across it, outward along +y; the
    grouser's tip on the loop the scene runs the shoes round (on the ground below)."""
    g = box("worn_steel", (0.8, 0.05, 0.52), (0, -0.085, 0), 0.0)
    g.extend(box("worn_steel", (0.8, 0.06, 0.07), (0, -0.03, 0.12), 0.0))
    return g


def house_geo():
    """The upper structure in the machine's frame."""
    g = m.Geo()
    # Deck and engine housing: rounded at the back where the counterweight sits.
    g.extend(box(G, (2.7, 0.25, 3.3), (0, 1.3, -0.55), 0.05))
    body = m.rounded([(-0.35, 1.42), (-2.0, 1.42), (-2.0, 2.25), (-1.85, 2.4), (-0.45, 2.4), (-0.35, 2.3)], 0.1, 2)
    g.extend(prism(Y, body, 2.7, 0.06, "zy"))
    # Right front: the tank and tool box beside the boom.
    g.extend(box(Y, (0.75, 0.8, 1.35), (-0.95, 1.82, 0.35), 0.05))
    g.extend(box("dark_steel", (0.6, 0.04, 1.2), (-0.95, 2.23, 0.35), 0.0))
    # Counterweight: rounded in plan, a hazard band on its back.
    cw = [(-1.36, -1.9), (1.36, -1.9)] + [(1.36 * math.cos(a), -1.9 - 0.62 * math.sin(a))
                                          for a in [i * math.pi / 8 for i in range(1, 8)]] + [(-1.36, -1.9)]
    cw = [(x, z) for x, z in cw[:-1]]
    g.extend(prism(Y, cw, 1.0, 0.06, "xz", centre=1.75))
    g.extend(box("hazard", (2.2, 0.16, 0.04), (0, 1.95, -2.53), 0.0))
    # The hood: louvres on both sides, a hatch, the exhaust and the air filter.
    for sx in (1, -1):
        g.extend(p.louvres(0.9, 0.45, 6, G).at((sx * 1.355, 1.95, -1.15), (0, 0 if sx > 0 else 180, 0)))
    g.extend(box(Y, (1.3, 0.06, 1.0), (-0.5, 2.43, -1.2), 0.02))
    g.extend(p.exhaust(0.55, 0.06, rig.EXHAUSTS["excavator"][0]))
    g.extend(cylinder("dark_steel", 0.14, 0.3, 10, 0.03, pos=(0.5, 2.55, -1.4)))
    # Handrails along the top and a beacon.
    g.extend(p.handrail([(-1.25, 2.4, -1.9), (-1.25, 2.75, -1.7), (-1.25, 2.75, -0.6), (-1.25, 2.4, -0.4)]))
    g.extend(p.beacon((0.9, 2.4, -1.6)))
    # The boom foot: two plates up to the pivot and the lug of the boom ram in front.
    for sx in (1, -1):
        plate = m.rounded([(0.2, 1.4), (1.25, 1.4), (1.6, 1.25), (1.65, 1.55), (1.2, 2.25), (0.75, 2.2)], 0.08, 1)
        g.extend(prism(G, plate, 0.1, 0.02, "zy", centre=-0.3 + sx * 0.32))
    g.extend(cylinder("dark_steel", 0.16, 0.78, 12, 0.02, axis="x", pos=(-0.3, 2.0, 1.0)))
    g.extend(cylinder("dark_steel", 0.1, 0.56, 10, 0.02, axis="x", pos=rig.pin("excavator", "BoomRam", 0)))
    # The cab on the left front, its step and mirror.
    g.extend(p.cab(1.0, 1.8, 1.4, belt=0.28, front_slant=0.12, wheel=False, seat_at=(0, -0.1))
             .at((0.8, 1.42, 0.35)))
    g.extend(box("dark_steel", (0.05, 0.3, 0.5), (1.33, 2.0, 0.6), 0.01))
    g.extend(p.steps(2, 0.22, 0.4, 0.16).at((1.38, 0.95, 0.95), (0, 90, 0)))
    g.extend(p.mirror((1.3, 2.6, 1.0), (1.48, 2.8, 1.1), (0.14, 0.24)))
    g.extend(p.work_light().at((0.55, 3.25, 1.0)))
    g.extend(p.work_light().at((1.05, 3.25, 1.0)))
    return g


def boom_geo():
    """The boom in its own frame: from its pivot along +z to the stick's pivot."""
    L = rig.BOOM_LENGTH
    outline = m.rounded([(-0.3, -0.2), (0.3, -0.38), (2.0, -0.12), (L - 0.3, -0.35), (L + 0.25, -0.15),
                         (L + 0.2, 0.25), (2.3, 0.62), (0.5, 0.38), (-0.35, 0.15)], 0.12, 2)
    g = prism(G, outline, 0.52, 0.05, "zy")
    g.extend(cylinder("dark_steel", 0.2, 0.6, 12, 0.02, axis="x"))
    g.extend(cylinder("dark_steel", 0.18, 0.56, 12, 0.02, axis="x", pos=(0, 0, L)))
    # The lugs the rams pin to, and a yellow band to catch the eye.
    rod = rig.pin("excavator", "BoomRam", 1)
    g.extend(box(G, (0.36, 0.3, 0.35), (0, rod[1] + 0.12, rod[2]), 0.03))
    g.extend(cylinder("dark_steel", 0.07, 0.44, 8, 0.01, axis="x", pos=rod))
    base = rig.pin("excavator", "StickRam", 0)
    g.extend(box(G, (0.3, 0.25, 0.4), (0, base[1] - 0.12, base[2]), 0.03))
    g.extend(cylinder("dark_steel", 0.07, 0.38, 8, 0.01, axis="x", pos=base))
    g.extend(box(Y, (0.535, 0.2, 1.2), (0, 0.35, 1.3), 0.02, rot=(-8, 0, 0)))
    # Hoses along the top, a work light on the side.
    for sx in (0.12, -0.12):
        g.extend(p.hose([(sx, 0.25, -0.2), (sx, 0.5, 0.8), (sx, 0.7, 2.3), (sx, 0.4, L - 0.8),
                         (sx, 0.3, L - 0.1)], 0.028))
    g.extend(p.work_light((0, 0, 0)).at((0.3, 0.35, 1.0)))
    return g


def stick_geo():
    """The stick in its own frame: pivot at the origin, down -y to the claw, its lever for
    the stick ram behind (-z)."""
    L = rig.STICK_LENGTH
    lever = rig.pin("excavator", "StickRam", 1)
    outline = m.rounded([(lever[2] - 0.15, lever[1] + 0.1), (lever[2] + 0.1, lever[1] + 0.2), (0.3, 0.2),
                         (0.22, -L + 0.25), (0.05, -L - 0.2), (-0.2, -L - 0.05), (-0.3, -1.2),
                         (lever[2] - 0.05, lever[1] - 0.25)], 0.1, 2)
    g = prism(G, outline, 0.42, 0.045, "zy")
    g.extend(cylinder("dark_steel", 0.17, 0.5, 12, 0.02, axis="x"))
    g.extend(cylinder("dark_steel", 0.09, 0.5, 10, 0.02, axis="x", pos=lever))
    g.extend(cylinder("dark_steel", 0.15, 0.48, 12, 0.02, axis="x", pos=(0, -L, 0)))
    base = rig.pin("excavator", "ClawRam", 0)
    g.extend(cylinder("dark_steel", 0.08, 0.36, 8, 0.01, axis="x", pos=base))
    for sx in (0.1, -0.1):
        g.extend(p.hose([(sx, 0.3, 0.15), (sx, 0.1, -0.3), (sx, -0.6, -0.33), (sx, -L + 0.6, -0.3),
                         (sx, -L + 0.2, -0.2)], 0.025))
    return g


def claw_geo():
    """The claw, the coupler that carries the tool: two side plates, pins and the link the
    claw ram pulls."""
    g = m.Geo()
    for sx in (1, -1):
        plate = m.rounded([(-0.4, 0.35), (0.25, 0.25), (0.3, -0.35), (-0.3, -0.45)], 0.08, 1)
        g.extend(prism(G, plate, 0.08, 0.015, "zy", centre=sx * 0.25))
    g.extend(box(G, (0.55, 0.16, 0.55), (0, -0.42, 0), 0.03))
    g.extend(cylinder("dark_steel", 0.12, 0.6, 10, 0.02, axis="x"))
    pin = rig.pin("excavator", "ClawRam", 1)
    g.extend(cylinder("dark_steel", 0.07, 0.6, 8, 0.01, axis="x", pos=pin))
    g.extend(box("dark_steel", (0.5, 0.1, 0.5), (0, -0.52, 0), 0.02))
    return g


def drill_geo():
    """The drill: a motor block on the coupler, the shank and an auger bit with its spiral
    flight, along -y, its point 1.05 m below the tool's origin. Spins about y as a whole."""
    g = m.Geo()
    g.extend(cylinder(Y, 0.3, 0.5, 14, 0.05, pos=(0, 0.55, 0)))
    g.extend(cylinder("dark_steel", 0.32, 0.08, 14, 0.02, pos=(0, 0.32, 0)))
    g.extend(p.hose([(0.2, 0.75, 0), (0.3, 1.0, 0.1), (0.15, 1.3, 0.2)], 0.03))
    g.extend(cylinder("steel", 0.11, 0.5, 10, 0.02, pos=(0, 0.05, 0)))
    g.extend(cylinder("steel", 0.08, 1.1, 10, 0.02, pos=(0, -0.55, 0)))
    # The flight: a thick ribbon winding down the shaft, two turns and a bit.
    turns, steps = 2.2, 36
    top, bottom = -0.15, -0.95
    inner, outer, thick = 0.08, 0.26, 0.035
    flight = m.Geo()
    rows = []
    for k in range(steps + 1):
        t = k / steps
        a = 2 * math.pi * turns * t
        y = top + (bottom - top) * t
        r_out = outer * (1 - 0.55 * max(0.0, (t - 0.8) / 0.2))
        c, s = math.cos(a), math.sin(a)
        rows.append([(inner * c, y + thick, inner * s), (r_out * c, y + thick * 0.4, r_out * s),
                     (r_out * c, y - thick * 0.4, r_out * s), (inner * c, y - thick, inner * s)])
    for k in range(steps):
        for e in range(3):
            a, b = rows[k][e], rows[k][e + 1]
            c2, d = rows[k + 1][e + 1], rows[k + 1][e]
            nrm = m.norm(m.cross(m.sub(b, a), m.sub(d, a)))
            out = (0, 1, 0) if e == 0 else ((0, -1, 0) if e == 2 else m.norm((a[0] + b[0], 0, a[2] + b[2])))
            ids = [flight.vertex("steel", q, out, (q[0] * 2, q[1] * 2)) for q in (a, b, c2, d)]
            flight.tri("steel", ids[0], ids[1], ids[2], out)
            flight.tri("steel", ids[0], ids[2], ids[3], out)
    g.extend(flight)
    # The tip: a hardened point.
    g.extend(lathe("dark_steel", [(0.0, -1.05), (0.1, -0.96), (0.12, -0.86), (0.0, -0.84)], 8))
    return g


def blade_geo():
    """The cutting blade: a curved plate with a hardened edge and teeth, braced to the
    coupler."""
    g = m.Geo()
    curve = [(0.05, -0.7), (0.2, -0.6), (0.28, -0.25), (0.25, 0.1), (0.1, 0.42), (0.0, 0.45),
             (0.14, 0.1), (0.16, -0.22), (0.08, -0.52), (-0.05, -0.62)]
    g.extend(prism(G, curve, 1.9, 0.02, "zy", smooth=40).at((0, 0, 0.1)))
    g.extend(box("steel", (1.95, 0.12, 0.16), (0, -0.72, 0.18), 0.02))
    for k in range(7):
        x = -0.81 + k * 0.27
        g.extend(lathe("dark_steel", [(0.0, -0.95), (0.06, -0.85), (0.07, -0.76), (0.0, -0.74)],
                       6, flat_around=True).at((x, 0.0, 0.2)))
    for sx in (1, -1):
        g.extend(prism(G, [(-0.15, 0.45), (0.15, 0.35), (0.22, -0.3), (0.0, -0.5), (-0.2, 0.1)], 0.1, 0.015,
                       "zy", centre=sx * 0.3))
    g.extend(box("hazard", (1.2, 0.12, 0.02), (0, 0.2, 0.28), 0.0, rot=(-15, 0, 0)))
    return g


def bucket_geo():
    """A digging bucket: a curled shell between two side plates, a lip with five teeth,
    the hinge lugs on its back. Opens towards +z."""
    g = m.Geo()
    side = [(-0.5, 0.45), (-0.55, 0.0), (-0.4, -0.35), (-0.05, -0.5), (0.55, -0.48), (0.6, -0.38),
            (0.1, -0.3), (-0.2, -0.05), (-0.25, 0.35)]
    shell_out = [(-0.5, 0.45), (-0.55, 0.0), (-0.4, -0.35), (-0.05, -0.5), (0.55, -0.48)]
    g.extend(p.plate_band(G, shell_out, 1.3))
    for sx in (1, -1):
        g.extend(prism(G, side, 0.06, 0.015, "zy", centre=sx * 0.68))
    g.extend(box("steel", (1.42, 0.05, 0.22), (0, -0.47, 0.55), 0.01))
    for k in range(5):
        x = -0.56 + k * 0.28
        g.extend(box("dark_steel", (0.1, 0.07, 0.25), (x, -0.47, 0.72), 0.02))
    for sx in (1, -1):
        g.extend(box(G, (0.06, 0.35, 0.4), (sx * 0.2, 0.55, -0.2), 0.02))
    g.extend(cylinder("dark_steel", 0.06, 0.5, 8, 0.01, axis="x", pos=(0, 0.6, -0.25)))
    g.extend(box("hazard", (0.8, 0.1, 0.02), (0, 0.05, -0.57), 0.0, rot=(-70, 0, 0)))
    return g


def model():
    """The excavator's node tree in its travel pose (the pose the scenes start it in)."""
    root = Node("Excavator")
    root.add(Node("Undercarriage", geo=undercarriage()))
    hx = rig.EXC_HOUSE
    root.add(Node("House", pos=hx, geo=house_geo().at(m.mul(hx, -1))))
    for i, w in enumerate(rig.EXC_ROLLERS):
        front = w[2] > 0
        root.add(Node("Roller%d" % i, pos=w, rot=(0, 0, 90), key="Idler" if front else "Sprocket",
                      geo=idler() if front else sprocket()))
    for side, x in (("TreadL", rig.TRACK_X), ("TreadR", -rig.TRACK_X)):
        tread = Node(side, pos=(x, rig.TRACK_Y, 0))
        for i, (y, z, tilt) in enumerate(rig.tread_bars()):
            tread.add(Node("Bar%d" % i, pos=(0, y, z), rot=(tilt, 0, 0), key="Shoe", geo=shoe(),
                           ground=False))
        root.add(tread)
    pose = {j: rig.travel_pose("excavator", j) for j in ("Boom", "Boom/Stick", "Boom/Stick/Claw")}
    boom_rot, stick_rot, claw_rot = pose["Boom"], pose["Boom/Stick"], pose["Boom/Stick/Claw"]
    boom = Node("Boom", pos=rig.BOOM_PIVOT, rot=(boom_rot, 0, 0))
    stick = Node("Stick", pos=(0, 0, rig.BOOM_LENGTH), rot=(stick_rot, 0, 0))
    claw = Node("Claw", pos=(0, -rig.STICK_LENGTH, 0), rot=(claw_rot, 0, 0))
    boom.add(Node("BoomMesh", geo=boom_geo(), ground=False))
    stick.add(Node("StickMesh", geo=stick_geo(), ground=False))
    claw.add(Node("ClawMesh", geo=claw_geo(), ground=False))
    claw.add(Node("Drill", pos=rig.EXC_TOOL["Drill"], geo=drill_geo(), ground=False))
    claw.add(Node("Blade", pos=rig.EXC_TOOL["Blade"], geo=blade_geo(), ground=False))
    claw.add(Node("Bucket", pos=rig.EXC_TOOL["Bucket"], geo=bucket_geo(), ground=False))
    boom.add(stick)
    stick.add(claw)
    root.add(boom)
    rig.add_rams(root, "excavator", pose)
    return root
