# SPDX-License-Identifier: MIT
"""The road machines: the worker truck (cab-over, covered bed), the delivery truck (the
same chassis with an open stake bed) and the machinery transporter (tractor with a
low-loader trailer, its ramps stowed at the back)."""

import mesh as m
from gltf import Node
from mesh import box, cylinder, merge, prism, tube
from models import parts as p
from models import rigging as rig

Y, G = p.YELLOW, p.GREY


def truck_cab(paint=Y, stripe=None):
    """A cab-over cab, in the truck's frame: grille, lamps and bumper in front, glass all
    round, two seats and a wheel inside, mirrors out wide."""
    g = m.Geo()
    g.extend(p.cab(2.3, 1.55, 1.9, belt=0.42, front_slant=0.1, seat_at=(0.45, -0.15), paint=paint,
                   rear_glass=True).at((0, 0.9, 1.95)))
    g.extend(p.seat((-0.45, 0.9 + 0.65, 1.8)))
    g.extend(p.grille(1.5, 0.36, 4, frame=paint).at((0, 1.22, 2.9)))
    for sx in (1, -1):
        g.extend(p.headlamp(0.1).at((sx * 0.82, 1.22, 2.9)))
        g.extend(p.rect_lamp(0.1, 0.06, "amber_lamp").at((sx * 1.05, 1.05, 2.92)))
        g.extend(p.mirror((sx * 1.15, 2.0, 2.6), (sx * 1.38, 1.95, 2.72), (0.14, 0.3)))
        g.extend(p.steps(1, 0.3, 0.45, 0.16).at((sx * 1.0, 0.55, 2.3), (0, 90 * sx, 0)))
    g.extend(box("dark_steel", (2.35, 0.26, 0.24), (0, 0.8, 3.0), 0.04))
    if stripe:
        for sx in (1, -1):
            g.extend(box(stripe, (0.02, 0.12, 1.85), (sx * 1.155, 1.4, 1.95), 0.0))
    g.extend(p.beacon((0, 2.45, 1.5)))
    return g


def truck_chassis(covered=True, bed=G, rails=False):
    """Frame, bed and (when covered) the canopy on its posts, in the truck's frame."""
    g = m.Geo()
    for sx in (1, -1):
        g.extend(box("dark_steel", (0.12, 0.25, 5.6), (sx * 0.45, 0.72, 0.05), 0.0))
    g.extend(box(bed, (2.3, 0.16, 3.7), (0, 0.98, -1.1), 0.03))
    for sx in (1, -1):
        if rails:
            for z in (-2.8, -1.85, -0.9, 0.05, 0.65):
                g.extend(box("wood", (0.08, 0.55, 0.08), (sx * 1.11, 1.36, z), 0.0))
            for y in (1.2, 1.55):
                g.extend(box("wood", (0.06, 0.12, 3.7), (sx * 1.12, y, -1.1), 0.0))
        else:
            g.extend(box(bed, (0.08, 0.55, 3.7), (sx * 1.11, 1.33, -1.1), 0.0))
            g.extend(box(bed, (0.1, 0.06, 3.7), (sx * 1.11, 1.62, -1.1), 0.0))
        # Fenders over the rear wheels, a tank and a tool box under the bed.
        g.extend(box("black", (0.5, 0.05, 1.2), (sx * 1.02, 1.05, -1.9), 0.0))
        g.extend(p.rect_lamp(0.22, 0.1, "tail_lamp").at((sx * 0.85, 0.85, -2.96), (0, 180, 0)))
    g.extend(box(bed, (2.3, 0.55, 0.08), (0, 1.33, -2.91), 0.0))
    g.extend(box(bed, (2.3, 0.9, 0.08), (0, 1.5, 0.72), 0.0))
    g.extend(cylinder("steel", 0.2, 0.7, 12, 0.03, axis="x", pos=(0.75, 0.62, 0.45)))
    g.extend(box("dark_steel", (0.5, 0.35, 0.6), (-0.8, 0.65, 0.4), 0.03))
    g.extend(box("hazard", (2.0, 0.14, 0.08), (0, 0.62, -2.98), 0.0))
    # The tail pipe, its open end where the smoke leaves (rig.EXHAUSTS).
    pipe = rig.EXHAUSTS["worker_truck"][0]
    g.extend(tube("dark_steel", [(pipe[0], pipe[1] + 0.12, 0.3), (pipe[0], pipe[1] + 0.05, -2.0),
                                 (pipe[0], pipe[1], pipe[2])], 0.05, 6))
    if covered:
        # Benches along both sides for the workers, under a canvas roof on hoops.
        for sx in (1, -1):
            g.extend(box("wood", (0.4, 0.06, 3.2), (sx * 0.75, 1.49, -1.2), 0.0))
            for z in (-2.6, 0.2):
                g.extend(box("dark_steel", (0.05, 0.43, 0.3), (sx * 0.75, 1.27, z), 0.0))
        g.extend(box("canvas", (2.34, 0.08, 3.72), (0, 2.76, -1.1), 0.0))
        for sx in (1, -1):
            g.extend(box("canvas", (0.03, 0.7, 3.72), (sx * 1.16, 2.4, -1.1), 0.0))
            for z in (-2.9, -1.1, 0.7):
                g.extend(box("dark_steel", (0.06, 1.7, 0.06), (sx * 1.12, 1.92, z), 0.0))
        for z in (-2.9, -1.1, 0.7):
            g.extend(box("dark_steel", (2.24, 0.05, 0.05), (0, 2.72, z), 0.0))
    return g


def truck_model(name, covered, paint, stripe=None, rails=False):
    root = Node(name)
    root.add(Node("Chassis", pos=rig.TRUCK_CHASSIS,
                  geo=truck_chassis(covered, rails=rails).at(m.mul(rig.TRUCK_CHASSIS, -1))))
    root.add(Node("Cab", pos=rig.TRUCK_CAB, geo=truck_cab(paint, stripe).at(m.mul(rig.TRUCK_CAB, -1))))
    t = p.tyre(rig.TRUCK_WHEEL_RADIUS, 0.42, rim_mat="paint_white" if paint != Y else G)
    for i, w in enumerate(rig.TRUCK_WHEELS):
        root.add(Node("Tyre%d" % i, pos=w, rot=(0, 0, 90), key="Tyre", geo=t))
    return root


def worker_truck():
    return truck_model("WorkerTruck", True, Y)


def delivery_truck():
    return truck_model("DeliveryTruck", False, "paint_white", stripe="paint_blue", rails=True)


def transporter_cab():
    """The tractor's cab, in the machine's frame."""
    g = m.Geo()
    g.extend(p.cab(2.5, 1.9, 1.9, belt=0.4, front_slant=0.12, seat_at=(0.5, -0.1)).at((0, 1.1, 5.7)))
    g.extend(p.seat((-0.5, 1.1 + 0.76, 5.6)))
    g.extend(prism(Y, m.rounded([(4.8, 3.0), (6.2, 3.0), (5.2, 3.4), (4.8, 3.4)], 0.08, 1), 2.3, 0.04, "zy"))
    g.extend(p.grille(1.8, 0.62, 6).at((0, 1.48, 6.66)))
    g.extend(box("dark_steel", (2.5, 0.32, 0.26), (0, 0.85, 6.76), 0.04))
    for sx in (1, -1):
        g.extend(p.headlamp(0.11).at((sx * 0.95, 1.3, 6.67)))
        g.extend(p.rect_lamp(0.1, 0.06, "amber_lamp").at((sx * 1.15, 1.12, 6.7)))
        g.extend(p.mirror((sx * 1.25, 2.5, 6.4), (sx * 1.5, 2.45, 6.55), (0.16, 0.34)))
        g.extend(p.steps(2, 0.3, 0.45, 0.16).at((sx * 1.1, 0.5, 5.3), (0, 90 * sx, 0)))
    for sx in (1, -1):
        g.extend(p.work_light().at((sx * 0.6, 3.05, 6.55)))
    g.extend(p.beacon((0, 3.4, 5.0)))
    return g


def transporter_frame():
    """Tractor frame and the low-loader trailer with its ramps, in the machine's frame."""
    g = m.Geo()
    for sx in (1, -1):
        g.extend(box("dark_steel", (0.14, 0.3, 4.6), (sx * 0.5, 0.85, 4.4), 0.0))
        for z in (5.1, 3.5):
            g.extend(box("black", (0.55, 0.05, 1.3), (sx * 1.1, 1.18, z), 0.0))
        g.extend(cylinder("steel", 0.22, 0.8, 12, 0.03, axis="z", pos=(sx * 0.95, 0.75, 4.3)))
    g.extend(box("dark_steel", (1.6, 0.1, 1.2), (0, 1.12, 3.3), 0.0))
    g.extend(p.exhaust(1.3, 0.09, rig.EXHAUSTS["transporter"][0]))
    # The trailer: gooseneck over the tractor, the neck down to the deck.
    g.extend(box(G, (2.6, 0.5, 2.2), (0, 1.55, 3.3), 0.05))
    g.extend(prism(G, [(1.8, 0.85), (2.25, 0.85), (2.35, 1.8), (1.8, 1.8)], 2.6, 0.04, "zy"))
    # The deck: beams under it, rails along it, humps over the trailer's wheels.
    g.extend(box(G, (2.6, 0.25, 7.6), (0, 0.95, -1.6), 0.04))
    for sx in (1, -1):
        g.extend(box(Y, (0.1, 0.22, 7.6), (sx * 1.25, 1.12, -1.6), 0.0))
        g.extend(box("black", (0.7, 0.05, 2.2), (sx * 1.1, 1.11, -4.2), 0.0))
        for z in (-5.0, -3.2, -1.4, 0.4, 2.0):
            g.extend(box("dark_steel", (0.1, 0.14, 0.1), (sx * 1.28, 1.2, z), 0.0))
    for sx in (1, -1):
        g.extend(box("dark_steel", (0.14, 0.35, 7.4), (sx * 0.5, 0.72, -1.6), 0.0))
    g.extend(box("dark_steel", (2.6, 0.4, 0.3), (0, 0.95, -5.5), 0.03))
    g.extend(box("hazard", (2.4, 0.2, 0.02), (0, 0.95, -5.66), 0.0))
    for sx in (1, -1):
        g.extend(p.rect_lamp(0.22, 0.1, "tail_lamp").at((sx * 1.0, 0.95, -5.67), (0, 180, 0)))
    # The ramps, stowed upright behind the deck: a frame with cross bars each.
    for sx in (1, -1):
        ramp = m.Geo()
        for x in (-0.36, 0.36):
            ramp.extend(box(G, (0.08, 1.8, 0.12), (x, 0, 0), 0.0))
        for k in range(6):
            ramp.extend(box("dark_steel", (0.72, 0.06, 0.08), (0, -0.75 + k * 0.3, 0.02), 0.0))
        g.extend(ramp.at((sx * 0.8, 1.95, -5.6), (-15, 0, 0)))
    return g


def transporter():
    root = Node("Transporter")
    root.add(Node("Frame", geo=transporter_frame()))
    root.add(Node("Cab", pos=rig.TRANSPORTER_CAB,
                  geo=transporter_cab().at(m.mul(rig.TRANSPORTER_CAB, -1))))
    t = p.tyre(rig.TRANSPORTER_WHEEL_RADIUS, 0.5)
    for i, w in enumerate(rig.TRANSPORTER_WHEELS):
        root.add(Node("Tyre%d" % i, pos=w, rot=(0, 0, 90), key="Tyre", geo=t))
    return root


def tipper_body():
    """The parked tipper of the bucket level, in its own frame (+z from the tub's rear to the
    tractor): a 12 m open tub 4.4 m wide on a semitrailer, the tractor's cab in front."""
    g = m.Geo()
    g.extend(box(Y, (4.4, 0.15, 12), (0, 1.2, 0), 0.04))
    for sx in (1, -1):
        g.extend(box(Y, (0.12, 1.5, 12), (sx * 2.14, 1.95, 0), 0.02))
        g.extend(box(Y, (0.26, 0.12, 12.1), (sx * 2.2, 2.72, 0), 0.03))
        for z in (-4.5, -1.5, 1.5, 4.5):
            g.extend(box(Y, (0.1, 1.4, 0.16), (sx * 2.23, 1.95, z), 0.0))
        g.extend(box("dark_steel", (0.16, 0.3, 16.0), (sx * 0.55, 0.85, 2.4), 0.0))
        for z in (-3.95, 8.3):
            g.extend(box("black", (0.6, 0.05, 2.3), (sx * 1.25, 1.14, z), 0.0))
    g.extend(box(Y, (4.4, 1.5, 0.14), (0, 1.95, -5.93), 0.03))
    g.extend(box("hazard", (4.0, 0.2, 0.02), (0, 1.5, -6.01), 0.0))
    g.extend(box(Y, (4.4, 1.9, 0.2), (0, 2.15, 5.9), 0.03))
    for sx in (1, -1):
        g.extend(p.rect_lamp(0.22, 0.1, "tail_lamp").at((sx * 1.9, 1.0, -6.02), (0, 180, 0)))
    # The tractor: the transporter's cab, 3.7 m further ahead.
    g.extend(transporter_cab().at((0, -0.05, 3.7)))
    g.extend(box("dark_steel", (1.6, 0.1, 1.2), (0, 1.12, 7.0), 0.0))
    return g


def tipper():
    root = Node("Tipper")
    root.add(Node("Body", geo=tipper_body()))
    t = p.tyre(0.55, 0.5)
    for i, w in enumerate([(sx * 1.25, 0.55, sz) for sz in (-4.6, -3.3, 7.0, 9.6) for sx in (-1, 1)]):
        root.add(Node("Tyre%d" % i, pos=w, rot=(0, 0, 90), key="Tyre", geo=t))
    return root
