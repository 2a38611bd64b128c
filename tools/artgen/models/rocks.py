# SPDX-License-Identifier: MIT
"""Stones, boulders, coal lumps and heaps: faceted hulls of scattered points, each from a
seed, so that every variant keeps its shape from one run to the next."""

import math
import random

import mesh as m


def _scatter(r, count, sx, sy, sz, flat_bottom=True, jitter=0.25):
    pts = []
    golden = math.pi * (3 - math.sqrt(5))
    for i in range(count):
        y = 1 - 2 * (i + 0.5) / count
        rad = math.sqrt(max(0.0, 1 - y * y))
        a = i * golden + r.random() * 0.6
        k = 1 - jitter + 2 * jitter * r.random()
        p = (math.cos(a) * rad * k * sx, y * k * sy, math.sin(a) * rad * k * sz)
        if flat_bottom and p[1] < -sy * 0.55:
            p = (p[0], -sy * 0.55, p[2])
        pts.append(p)
    return pts


def stone(size, seed, mat="rock_grey", points=16, squash=0.65):
    """A faceted stone about `size` across, resting on y 0."""
    r = random.Random(seed)
    sx, sz = size / 2 * (0.8 + 0.4 * r.random()), size / 2 * (0.8 + 0.4 * r.random())
    sy = size / 2 * squash
    pts = _scatter(r, points, sx, sy, sz)
    g = m.hull(mat, pts, 1.0)
    lo, _ = g.bounds()
    return g.at((0, -lo[1], 0))


def lump(size, seed, mat="coal", points=9):
    """A coal lump: sharper facets, centred on the origin."""
    r = random.Random(seed)
    pts = _scatter(r, points, size / 2, size * 0.36, size * 0.45, flat_bottom=False, jitter=0.35)
    return m.hull(mat, pts, 1.5)


def coal_heap(half_x, half_z, top, seed, lumps=8, base=-0.4, mat="coal"):
    """A heap of coal: a faceted mound from `base` up to `top` over half sizes half_x,
    half_z, with lumps lying on it."""
    r = random.Random(seed)
    pts = []
    ring = 12
    for i in range(ring):
        a = 2 * math.pi * (i + r.random() * 0.3) / ring
        pts.append((half_x * math.cos(a), base, half_z * math.sin(a)))
    for i in range(ring):
        a = 2 * math.pi * (i + 0.5 + r.random() * 0.3) / ring
        k = 0.55 + 0.15 * r.random()
        pts.append((half_x * k * math.cos(a), base + (top - base) * (0.55 + 0.2 * r.random()),
                    half_z * k * math.sin(a)))
    pts.append((r.uniform(-0.1, 0.1) * half_x, top, r.uniform(-0.1, 0.1) * half_z))
    g = m.hull(mat, pts, 1.5)
    for k in range(lumps):
        rr = math.sqrt((k + 0.5) / lumps) * 0.75
        a = k * 2.39996 + r.random()
        x, z = rr * math.cos(a) * half_x, rr * math.sin(a) * half_z
        h = base + (top - base) * (1 - rr * rr) ** 0.5 * 0.9
        s = min(half_x, half_z) * (0.28 + 0.2 * r.random())
        g.extend(lump(s, seed * 31 + k).at((x, h, z), (r.uniform(-20, 20), r.uniform(0, 360), 0)))
    return g


def model():
    """rocks.glb: stones to lift or drill ("Stone0".."Stone3", about 0.9 m), boulders
    ("Boulder0".."Boulder2", about 2.5 m), a large stone to cut ("BigStone", 3 m), pieces
    of a broken stone ("Piece0".."Piece2"), coal lumps ("CoalLump0".."CoalLump3"), a coal
    pile ("CoalPile", 4 m across, 1.8 m high) and a coal face ("CoalFace", 6 x 4 m)."""
    from gltf import Node
    root = Node("Rocks")
    items = [("Stone%d" % k, stone(0.9, 100 + k, "rock_grey" if k % 2 else "rock")) for k in range(4)]
    items += [("Boulder%d" % k, stone(2.5, 200 + k, "rock", points=20, squash=0.55)) for k in range(3)]
    items += [("BigStone", stone(3.0, 300, "rock", points=24, squash=0.7))]
    items += [("Piece%d" % k, stone(0.45, 400 + k, "rock_grey", points=9, squash=0.6)) for k in range(3)]
    items += [("CoalLump%d" % k, lump(0.45, 500 + k)) for k in range(4)]
    items += [("CoalPile", coal_heap(2.0, 2.0, 1.8, 600, lumps=9, base=0.0))]
    face = m.Geo()
    r = random.Random(700)
    for k in range(9):
        x = -2.4 + (k % 3) * 2.4 + r.uniform(-0.4, 0.4)
        y = 0.6 + (k // 3) * 1.3
        face.extend(m.hull("coal", _scatter(random.Random(710 + k), 11, 1.5, 0.9, 0.7, False, 0.3), 1.5)
                    .at((x, y, r.uniform(-0.2, 0.2))))
    items += [("CoalFace", face)]
    for i, (name, geo) in enumerate(items):
        root.add(Node(name, pos=((i % 6) * 3.5, 0, (i // 6) * 4.0), geo=geo))
    return root
