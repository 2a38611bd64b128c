# SPDX-License-Identifier: MIT
"""The game's textures, each a recipe of tileable fields (noise.py). Every recipe returns
its pictures: a name, width, height, channel count and samples. Grey pictures are detail
maps that the materials table tints; colour pictures carry their own colours. Normal maps
(name ending in _n) are tangent-space, +x along u and +y up the picture."""

import math

import letters
import noise as nz
from noise import clamp01, smooth

RECIPES = []


def recipe(fn):
    RECIPES.append(fn)
    return fn


def grey(name, n, f, levels=256):
    return (name, n, n, 1, nz.to_bytes(f, levels=levels))


def rgb(name, n, r, g, b, levels=256):
    return (name, n, n, 3, nz.to_bytes(r, g, b, levels=levels))


def normals(name, n, h, strength, size=64):
    """A normal map of the height field, averaged down to `size` (normal maps are drawn at
    the high preset only, and their detail is fine: small pictures serve)."""
    while n > size:
        h = _half(h, n)
        n //= 2
    return (name, n, n, 3, nz.normal_map(h, n, strength))


def lerp(a, b, t):
    return a + (b - a) * t


def hexc(s):
    return tuple(int(s[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def shade(palette, t):
    """A colour from a list of hex colours at 0..1 along it."""
    cols = [hexc(c) for c in palette]
    t = clamp01(t) * (len(cols) - 1)
    i = min(int(t), len(cols) - 2)
    f = t - i
    return tuple(lerp(cols[i][k], cols[i + 1][k], f) for k in range(3))


def grain(n, r, amount):
    """Per-pixel speckle around 0 (sand grains, aggregate)."""
    return [(r.random() - 0.5) * amount for _ in range(n * n)]


def pebbles(n, r, count, rmin, rmax, field=None, squash=0.75):
    """Rounded stones laid over a height field: (height, id) per pixel, id the stone's
    index + 1 (0 between stones)."""
    h = field if field is not None else [0.0] * (n * n)
    ids = [0] * (n * n)
    for k in range(count):
        cx, cy = r.random() * n, r.random() * n
        rx = rmin + (rmax - rmin) * r.random() ** 1.5
        ry = rx * (squash + (1 - squash) * r.random())
        ang = r.random() * math.pi
        top = 0.55 + 0.45 * r.random()
        reach = int(rx) + 2
        ca, sa = math.cos(ang), math.sin(ang)
        for y in range(int(cy) - reach, int(cy) + reach + 1):
            dy = y + 0.5 - cy
            base = (y % n) * n
            for x in range(int(cx) - reach, int(cx) + reach + 1):
                dx = x + 0.5 - cx
                u = (dx * ca + dy * sa) / rx
                v = (-dx * sa + dy * ca) / ry
                d = u * u + v * v
                if d >= 1.0:
                    continue
                val = top * math.sqrt(1.0 - d)
                i = base + (x % n)
                if val > h[i]:
                    h[i] = val
                    ids[i] = k + 1
    return h, ids


def _half(f, n):
    """A field at half the size (2 x 2 averages), for a normal map smaller than its
    picture."""
    m = n // 2
    out = []
    for y in range(m):
        a, b = f[2 * y * n:(2 * y + 1) * n], f[(2 * y + 1) * n:(2 * y + 2) * n]
        out += [(a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) * 0.25 for x in range(m)]
    return out


# --- ground ------------------------------------------------------------------------------

@recipe
def sand():
    """Fine grains, wind ripples and soft patches (tinted by the table)."""
    n = 256
    r = nz.rng(11)
    patches = nz.fbm(n, 3, 4, r)
    warp = nz.fbm(n, 2, 3, r)
    g = nz.blur(grain(n, r, 0.5), n, 1)
    ripples = []
    for y in range(n):
        for x in range(n):
            w = warp[y * n + x]
            s = math.sin(2 * math.pi * (x * 3 + y * 9) / n + w * 7.0)
            ripples.append(0.5 + 0.5 * s * abs(s) ** 0.5)
    h, ids = pebbles(n, r, 40, 1.0, 2.4)
    height = [0.35 * rp + 0.25 * p + 0.6 * hp + gg for rp, p, hp, gg in zip(ripples, patches, h, g)]
    base = [0.82 + 0.16 * (p - 0.5) + 0.07 * (rp - 0.5) + gg * 0.5 + 0.08 * hp
            - (0.22 * hp if k % 3 == 0 else 0.0)
            for p, rp, gg, hp, k in zip(patches, ripples, g, h, ids)]
    return [grey("sand", n, base, 48), normals("sand_n", n, height, 3.0)]

@recipe
def earth():
    """Brown soil: damp and dry patches, crumbs and clods, small stones."""
    n = 128
    r = nz.rng(23)
    damp = nz.fbm(n, 4, 5, r)
    lumps = nz.fbm(n, 16, 3, r)
    f1, f2, owner = nz.cells(n, 7, r)
    wx, wy = nz.fbm(n, 4, 2, r), nz.fbm(n, 4, 2, r)
    crumbs = nz.warp([1.0 - min(1.0, a) for a in f1], n, wx, wy, 5)
    h, ids = pebbles(n, r, 25, 0.8, 2.2)
    g = nz.blur(grain(n, r, 0.8), n, 1)
    R, G, B, height = [], [], [], []
    for i in range(n * n):
        d = damp[i]
        c = shade(["#5A4330", "#755840", "#8F7050"], 1.0 - d + (lumps[i] - 0.5) * 0.6)
        lit = 0.86 + 0.22 * crumbs[i] + g[i] * 0.6
        k = ids[i]
        if k:
            stone = shade(["#6E665C", "#9A9083", "#B5A58C"], ((k * 37) % 11) / 10.0)
            t = smooth(0.0, 0.25, h[i])
            c = tuple(lerp(c[j], stone[j] * (0.8 + 0.3 * h[i]), t) for j in range(3))
        R.append(c[0] * lit)
        G.append(c[1] * lit)
        B.append(c[2] * lit)
        height.append(0.5 * crumbs[i] + 0.3 * lumps[i] + 0.8 * h[i] + g[i])
    return [rgb("earth", n, R, G, B, 64), normals("earth_n", n, height, 4.0)]

@recipe
def gravel():
    """Packed stones of every grey with dark gaps between them (tinted by the table)."""
    n = 128
    r = nz.rng(37)
    h, ids = pebbles(n, r, 1500, 1.3, 3.6, squash=0.6)
    dirt = nz.fbm(n, 4, 3, r)
    base = []
    for i in range(n * n):
        k = ids[i]
        if k:
            tone = 0.5 + 0.4 * (((k * 7919) % 101) / 100.0)
            base.append(tone * (0.7 + 0.4 * h[i]) - 0.1 * dirt[i])
        else:
            base.append(0.25 + 0.12 * dirt[i])
    return [grey("gravel", n, base, 48), normals("gravel_n", n, h, 5.0)]

@recipe
def grass():
    """Blades over soil, dry tufts and bare patches (tinted green by the table)."""
    n = 256
    r = nz.rng(41)
    patch = nz.fbm(n, 3, 4, r)
    dry = nz.fbm(n, 2, 3, r)
    height = [0.0] * (n * n)
    tint = [0.0] * (n * n)
    for k in range(2600):
        cx, cy = r.random() * n, r.random() * n
        ang = (r.random() - 0.5) * 1.4 + math.pi / 2
        length = 4 + 7 * r.random()
        t = r.random()
        top = 0.4 + 0.6 * r.random()

        def blade(u, v, top=top, t=t):
            if abs(u) > 1.0 or abs(v) > 1.0:
                return None
            return top * (1 - abs(u)) * (0.5 + 0.5 * (v + 1) / 2) + t * 1e-3

        nz.stamp(height, n, cx, cy, length, 0.9, ang, blade)
        nz.stamp(tint, n, cx, cy, length, 0.9, ang, lambda u, v, t=t: t if abs(u) <= 1 and abs(v) <= 1 else None, "set")
    base = []
    for i in range(n * n):
        hh = height[i]
        t = smooth(0.02, 0.25, hh) * (1.0 - 0.6 * smooth(0.62, 0.85, patch[i]))
        # Soil dark between the blades, the blades lit by their height, dry ones paler.
        leaf = (0.66 + 0.3 * hh) * (1.0 + 0.2 * smooth(0.55, 0.8, dry[i]) + 0.08 * tint[i])
        base.append(lerp(0.46 + 0.08 * patch[i], leaf, t))
    return [grey("grass", n, base, 48)]


@recipe
def rock():
    """Layered rock: bands of tan and grey, bent by folds, split by a few cracks."""
    n = 256
    r = nz.rng(53)
    fold = nz.fbm(n, 2, 3, r)
    bands = nz.fbm(n, 4, 3, r, aspect=(1, 4))
    rough = nz.fbm(n, 8, 4, r)
    f1, f2, owner = nz.cells(n, 5, r)
    wx, wy = nz.fbm(n, 4, 3, r), nz.fbm(n, 4, 3, r)
    mask = nz.fbm(n, 3, 3, r)
    crack = nz.warp([(1.0 - smooth(0.0, 0.035, b - a)) * smooth(0.45, 0.6, m)
                     for a, b, m in zip(f1, f2, mask)], n, wx, wy, 14)
    R, G, B, height = [], [], [], []
    pal = ["#6E5A43", "#8C7456", "#A08A6A", "#7A746B", "#5E574E", "#9A8E7C"]
    for y in range(n):
        for x in range(n):
            i = y * n + x
            s = (y / n) * 7.0 + fold[i] * 2.2 + bands[i] * 0.35
            layer = s - math.floor(s)
            band = int(math.floor(s)) % len(pal)
            c = shade([pal[band], pal[(band + 1) % len(pal)]], smooth(0.8, 1.0, layer))
            lip = 1.0 - 0.3 * smooth(0.88, 1.0, layer) + 0.08 * smooth(0.0, 0.1, layer)
            v = (0.85 + 0.35 * (rough[i] - 0.5)) * (1.0 - 0.55 * crack[i]) * lip
            R.append(c[0] * v)
            G.append(c[1] * v)
            B.append(c[2] * v)
            height.append(0.5 * rough[i] - 0.45 * crack[i] - 0.3 * smooth(0.85, 1.0, layer))
    return [rgb("rock", n, R, G, B, 64), normals("rock_n", n, height, 5.0)]

@recipe
def coal():
    """Black facets that catch the light at their edges, with bright glints (own colours)."""
    n = 128
    r = nz.rng(61)
    f1, f2, owner = nz.cells(n, 9, r, jitter=0.9)
    tilt = [(r.random() - 0.5, r.random() - 0.5, r.random()) for _ in range(81)]
    base, height = [], []
    for y in range(n):
        for x in range(n):
            i = y * n + x
            tx, ty, t0 = tilt[owner[i]]
            facet = 0.5 + tx * ((x % 14) / 14.0 - 0.5) * 1.4 + ty * ((y % 14) / 14.0 - 0.5) * 1.4
            edge = 1.0 - smooth(0.0, 0.06, f2[i] - f1[i])
            v = 0.07 + 0.06 * t0 + 0.05 * facet + 0.16 * edge
            base.append(v)
            height.append(t0 * 0.4 + facet * 0.3 - 0.4 * edge)
    for _ in range(28):
        cx, cy = r.random() * n, r.random() * n
        s = 0.6 + 0.9 * r.random()
        nz.stamp(base, n, cx, cy, s, s, 0.0, lambda u, v: 0.3 + 0.6 * max(0.0, 1 - (u * u + v * v)))
    return [grey("coal", n, base, 64), normals("coal_n", n, height, 4.0)]


# --- made things -------------------------------------------------------------------------

@recipe
def asphalt():
    """Fine aggregate, tar-dark and sun-worn patches, hairline cracks and patched repairs
    (tinted by the table)."""
    n = 128
    r = nz.rng(71)
    wear = nz.fbm(n, 3, 4, r)
    agg = grain(n, r, 0.35)
    agg = [a * 0.6 + b * 0.4 for a, b in zip(agg, nz.blur(agg, n, 1))]
    f1, f2, _ = nz.cells(n, 4, r)
    crackw = nz.fbm(n, 3, 2, r)
    wx, wy = nz.fbm(n, 6, 2, r), nz.fbm(n, 6, 2, r)
    cracks = nz.warp([1.0 - smooth(0.0, 0.04, b - a) for a, b in zip(f1, f2)], n, wx, wy, 9)
    base, height = [], []
    for i in range(n * n):
        crack = cracks[i] * smooth(0.5, 0.65, crackw[i])
        v = 0.62 + 0.22 * (wear[i] - 0.5) + agg[i] * 0.5 - 0.35 * crack
        base.append(v)
        height.append(0.5 + agg[i] * 0.8 - 0.6 * crack)
    for _ in range(1):
        cx, cy = r.random() * n, r.random() * n
        w, h = 10 + 15 * r.random(), 7 + 10 * r.random()
        nz.stamp(base, n, cx, cy, w, h, 0.0,
                 lambda u, v: None if abs(u) > 1 or abs(v) > 1 else
                 -0.1 * smooth(1.0, 0.9, max(abs(u), abs(v))), "add")
    return [grey("asphalt", n, base, 64), normals("asphalt_n", n, height, 3.0)]


@recipe
def concrete():
    """Cast concrete: aggregate specks, pores, water stains and formwork seams."""
    n = 128
    r = nz.rng(79)
    stain = nz.fbm(n, 3, 4, r)
    streak = nz.fbm(n, 3, 3, r, aspect=(6, 1))
    spk = grain(n, r, 0.14)
    base, height = [], []
    for y in range(n):
        for x in range(n):
            i = y * n + x
            seam = 1.0 - smooth(0.0, 1.2, min(abs(y - 0.5), abs(y - n / 2 - 0.5)))
            v = 0.8 + 0.12 * (stain[i] - 0.5) - 0.10 * smooth(0.6, 0.9, streak[i]) + spk[i] - 0.25 * seam
            base.append(v)
            height.append(0.5 + spk[i] - 0.5 * seam)
    for _ in range(90):
        cx, cy = r.random() * n, r.random() * n
        s = 0.5 + 0.9 * r.random()
        nz.stamp(base, n, cx, cy, s, s, 0.0, lambda u, v: -0.25, "add")
        nz.stamp(height, n, cx, cy, s, s, 0.0, lambda u, v: -0.5, "add")
    return [grey("concrete", n, base, 64), normals("concrete_n", n, height, 2.0)]


def _paint(n, r, coat, primer, dirt_col):
    """A painted steel sheet: the coat, chips through to the primer, scratches, grime
    running down and dust; the same wear mask for every coat (one normal map)."""
    mott = nz.fbm(n, 4, 3, nz.rng(83))
    grime = nz.fbm(n, 2, 4, nz.rng(89), aspect=(5, 1))
    dust = nz.fbm(n, 5, 3, nz.rng(97))
    rr = nz.rng(101)
    chip = [0.0] * (n * n)
    for _ in range(22):
        cx, cy = rr.random() * n, rr.random() * n
        s = 0.7 + 2.4 * rr.random() ** 2
        wob = [rr.random() for _ in range(7)]

        def blot(u, v, wob=wob):
            a = math.atan2(v, u)
            rad = 0.7 + 0.3 * wob[int((a + math.pi) / (2 * math.pi) * 7) % 7]
            d = math.sqrt(u * u + v * v) / rad
            return None if d > 1 else 1.0 - d * d
        nz.stamp(chip, n, cx, cy, s, s * (0.6 + 0.4 * rr.random()), rr.random() * 3, blot)
    for _ in range(6):
        cx, cy = rr.random() * n, rr.random() * n
        nz.stamp(chip, n, cx, cy, 5 + 8 * rr.random(), 0.45, rr.random() * math.pi,
                 lambda u, v: None if abs(u) > 1 or abs(v) > 1 else 0.3 * (1 - abs(u)))
    cc, pc, dc = hexc(coat), hexc(primer), hexc(dirt_col)
    R, G, B, height = [], [], [], []
    for i in range(n * n):
        m = 0.94 + 0.08 * (mott[i] - 0.5)
        c = [cc[k] * m for k in range(3)]
        t = smooth(0.05, 0.25, chip[i])
        c = [lerp(c[k], pc[k], t) for k in range(3)]
        g = smooth(0.55, 0.9, grime[i]) * 0.35 + smooth(0.6, 0.9, dust[i]) * 0.2
        c = [lerp(c[k], dc[k], g) for k in range(3)]
        R.append(c[0])
        G.append(c[1])
        B.append(c[2])
        height.append(0.6 - 0.4 * t + 0.1 * mott[i])
    return R, G, B, height


@recipe
def metal_paint():
    """Safety-yellow, dark-grey and light painted steel with chips, scratches, grime and dust
    (own colours; the light one is tinted for other paints), and their normals."""
    n = 128
    r = nz.rng(103)
    y = _paint(n, r, "#F2B705", "#4A4742", "#6B5A3C")
    g = _paint(n, r, "#4A4B4C", "#6A6E72", "#6B5A3C")
    w = _paint(n, r, "#E2E2E0", "#55595D", "#8A7A5C")
    return [rgb("metal_yellow", n, *y[:3], 128), rgb("metal_grey", n, *g[:3], 128),
            rgb("metal_light", n, *w[:3], 128), normals("metal_n", n, y[3], 2.0)]


@recipe
def steel():
    """Bare worn steel: brushed streaks, polish and a little rust (tinted by the table)."""
    n = 128
    r = nz.rng(107)
    brush = nz.fbm(n, 8, 3, r, aspect=(1, 16))
    spots = nz.fbm(n, 4, 4, r)
    base = [0.78 + 0.14 * (b - 0.5) - 0.2 * smooth(0.65, 0.85, s) for b, s in zip(brush, spots)]
    return [grey("steel", n, base, 64)]


@recipe
def rubber():
    """Rubber: fine grain and scuffs (sidewalls, hoses, seals; tinted by the table)."""
    n = 128
    r = nz.rng(109)
    scuff = nz.fbm(n, 4, 4, r)
    g = grain(n, r, 0.08)
    base = [0.7 + 0.2 * smooth(0.6, 0.9, s) + gg for s, gg in zip(scuff, g)]
    return [grey("rubber", n, base, 32)]


@recipe
def tyre_tread():
    """A tyre's tread: chevron lugs across v (the tyre's width), u running round it; one
    picture covers eight lugs a side. Dust sits in the grooves."""
    n = 128
    r = nz.rng(113)
    g = grain(n, r, 0.08)
    base, height = [], []
    for y in range(n):
        for x in range(n):
            u = (x + 0.5) / n * 8
            v = (y + 0.5) / n * 2 - 1
            phase = u + abs(v) * 0.9
            lug = smooth(0.05, 0.12, (phase - math.floor(phase))) * smooth(0.55, 0.48, phase - math.floor(phase))
            centre = smooth(0.1, 0.05, abs(v))
            top = max(lug, centre) * smooth(0.98, 0.9, abs(v))
            height.append(top)
            base.append(0.42 + 0.5 * top + g[y * n + x] - 0.18 * (1 - top))
    return [grey("tyre_tread", n, base, 32), normals("tyre_n", n, height, 6.0, 128)]


@recipe
def glass():
    """Window glass: a little dust and wiper arcs (RGBA; tinted and made clearer by the
    table)."""
    n = 64
    r = nz.rng(127)
    dust = nz.fbm(n, 3, 4, r)
    R, G, B, A = [], [], [], []
    for y in range(n):
        for x in range(n):
            i = y * n + x
            d = smooth(0.45, 0.85, dust[i])
            R.append(0.85 + 0.1 * d)
            G.append(0.9 + 0.05 * d)
            B.append(0.95 - 0.05 * d)
            A.append(0.7 + 0.3 * d)
    return [("glass", n, n, 4, nz.to_bytes(R, G, B, A, levels=32))]


@recipe
def wood():
    """Weathered boards, grain along v, a knot here and there, dark gaps between boards
    (tinted by the table)."""
    n = 128
    r = nz.rng(131)
    grain_f = nz.fbm(n, 4, 4, r, aspect=(12, 1))
    warp = nz.fbm(n, 2, 3, r)
    base, height = [], []
    boards = 4
    tone = [0.85 + 0.15 * r.random() for _ in range(boards)]
    knots = [(r.random() * n, r.random() * n) for _ in range(3)]
    for y in range(n):
        for x in range(n):
            i = y * n + x
            b = x * boards // n
            bx = (x + 0.5) / n * boards - b
            k = 0.0
            for kx, ky in knots:
                d = math.hypot((x - kx + n / 2) % n - n / 2, ((y - ky + n / 2) % n - n / 2) * 0.5)
                k += math.exp(-d * d / 18.0)
            rings = 0.5 + 0.5 * math.sin((bx * 9 + warp[i] * 6 + k * 4) * math.pi)
            gap = smooth(0.0, 0.05, min(bx, 1 - bx))
            v = tone[b] * (0.78 + 0.14 * grain_f[i] + 0.06 * rings - 0.25 * k) * (0.35 + 0.65 * gap)
            base.append(v)
            height.append(0.4 * grain_f[i] + 0.2 * rings + 0.6 * gap - 0.2 * k)
    return [grey("wood", n, base, 64), normals("wood_n", n, height, 3.0)]


@recipe
def water():
    """Ripples: sums of waves that repeat across the picture, as light catching their crests
    (the renderer drifts two copies across each other) and as a normal map."""
    n = 128
    r = nz.rng(137)
    waves = [(int(1 + 4 * r.random()) * (1 if r.random() < 0.5 else -1),
              int(1 + 4 * r.random()), r.random() * 6.283, 0.4 + 0.6 * r.random()) for _ in range(7)]
    chop = nz.fbm(n, 4, 3, r)
    h = []
    for y in range(n):
        for x in range(n):
            s = 0.0
            for kx, ky, ph, a in waves:
                s += a * math.sin(2 * math.pi * (kx * x + ky * y) / n + ph)
            h.append(s * 0.08 + chop[y * n + x] * 0.5)
    lo, hi = min(h), max(h)
    crest = [0.72 + 0.5 * smooth(0.55, 0.95, (v - lo) / (hi - lo)) for v in h]
    return [grey("water", n, crest, 32), normals("water_n", n, h, 4.0, 128)]


@recipe
def bark():
    """Bark: deep furrows along v, ridges between (tinted by the table)."""
    n = 128
    r = nz.rng(139)
    ridge = nz.stretch(nz.fbm(n, 3, 3, r, aspect=(6, 1)))
    moss = nz.fbm(n, 3, 3, r)
    base, height = [], []
    for i in range(n * n):
        f = 1.0 - abs(ridge[i] - 0.5) * 2
        hgt = f ** 0.6
        base.append(0.25 + 0.7 * hgt - 0.12 * smooth(0.6, 0.8, moss[i]))
        height.append(hgt)
    return [grey("bark", n, base, 64), normals("bark_n", n, height, 6.0)]


@recipe
def foliage():
    """Leaves in clumps: several greens, dark gaps, lit tips (own colours)."""
    n = 128
    r = nz.rng(149)
    height = [0.0] * (n * n)
    tint = [0.0] * (n * n)
    for _ in range(900):
        cx, cy = r.random() * n, r.random() * n
        s = 2.0 + 3.0 * r.random()
        t = r.random()
        top = 0.3 + 0.7 * r.random()
        ang = r.random() * math.pi
        nz.stamp(height, n, cx, cy, s, s * 0.5, ang,
                 lambda u, v, top=top: None if u * u + v * v > 1 else top * (1 - (u * u + v * v)) + 0.05)
        nz.stamp(tint, n, cx, cy, s, s * 0.5, ang,
                 lambda u, v, t=t: None if u * u + v * v > 1 else t, "set")
    R, G, B = [], [], []
    for i in range(n * n):
        c = shade(["#2F5424", "#4F7A3A", "#6E9A45", "#8DB050"], tint[i] * 0.6 + height[i] * 0.4)
        lit = 0.25 + 0.85 * smooth(0.0, 0.6, height[i])
        R.append(c[0] * lit)
        G.append(c[1] * lit)
        B.append(c[2] * lit)
    return [rgb("foliage", n, R, G, B, 64)]


@recipe
def brick():
    """Brick courses with mortar joints (own colours)."""
    n = 128
    r = nz.rng(151)
    mott = nz.fbm(n, 8, 3, r)
    rows, cols = 8, 4
    tones = [[r.random() for _ in range(cols)] for _ in range(rows)]
    R, G, B, height = [], [], [], []
    for y in range(n):
        row = y * rows // n
        fy = (y + 0.5) / n * rows - row
        for x in range(n):
            sx = (x + 0.5) / n * cols + (0.5 if row % 2 else 0.0)
            col = int(sx) % cols
            fx = sx - math.floor(sx)
            joint = smooth(0.0, 0.06, min(fx, 1 - fx) * 0.5) * smooth(0.0, 0.08, min(fy, 1 - fy))
            c = shade(["#7E3A26", "#9C4A30", "#B0603E"], tones[row][col] * 0.7 + mott[y * n + x] * 0.3)
            m = hexc("#B7AE9E")
            R.append(lerp(m[0], c[0], joint))
            G.append(lerp(m[1], c[1], joint))
            B.append(lerp(m[2], c[2], joint))
            height.append(joint * (0.8 + 0.2 * mott[y * n + x]))
    return [rgb("brick", n, R, G, B, 64), normals("brick_n", n, height, 3.0)]


@recipe
def corrugated():
    """Corrugated sheet: ribs along v, streaks of weather (tinted by the table)."""
    n = 128
    r = nz.rng(157)
    streak = nz.fbm(n, 4, 3, r, aspect=(8, 1))
    base, height = [], []
    for y in range(n):
        for x in range(n):
            c = 0.5 + 0.5 * math.cos(2 * math.pi * x * 8 / n)
            height.append(c)
            base.append(0.72 + 0.12 * c - 0.2 * smooth(0.55, 0.85, streak[y * n + x]))
    return [grey("corrugated", n, base, 64), normals("corrugated_n", n, height, 3.0)]


@recipe
def hazard():
    """Black and yellow warning stripes at 45 degrees, a little worn (own colours)."""
    n = 64
    r = nz.rng(163)
    wear = nz.fbm(n, 4, 3, r)
    yc, bc = hexc("#F2B705"), hexc("#1E1E1E")
    R, G, B = [], [], []
    for y in range(n):
        for x in range(n):
            s = ((x + y) % (n // 2)) / (n / 2)
            t = smooth(0.47, 0.53, s) * smooth(1.0, 0.97, s) + smooth(0.03, 0.0, s)
            w = smooth(0.72, 0.9, wear[y * n + x]) * 0.5
            c = [lerp(lerp(yc[k], bc[k], t), 0.45, w) for k in range(3)]
            R.append(c[0])
            G.append(c[1])
            B.append(c[2])
    return [rgb("hazard", n, R, G, B, 32)]


@recipe
def window():
    """A window of four panes in a white frame, the glass showing the sky (own colours)."""
    n = 64
    R, G, B = [], [], []
    sky, ground = hexc("#9CC9E8"), hexc("#2E4A5C")
    for y in range(n):
        for x in range(n):
            fx, fy = (x + 0.5) / n, (y + 0.5) / n
            frame = min(fx, 1 - fx, fy, 1 - fy) < 0.07 or abs(fx - 0.5) < 0.03 or abs(fy - 0.5) < 0.03
            if frame:
                c = (0.88, 0.88, 0.86)
            else:
                t = clamp01(fy * 1.2 - fx * 0.35 + 0.1)
                c = tuple(lerp(sky[k], ground[k], t) for k in range(3))
                if 0.2 < (fx + fy * 0.6) % 0.5 < 0.26:
                    c = tuple(min(1.0, v + 0.15) for v in c)
            R.append(c[0])
            G.append(c[1])
            B.append(c[2])
    return [rgb("window", n, R, G, B, 64)]


def _face(n, cells, draw):
    """A picture of cells x cells faces: `draw(cell, u, v)` gives (r, g, b) for a point of
    a cell (u, v in 0..1, v up)."""
    R, G, B = [], [], []
    size = n // cells
    for y in range(n):
        for x in range(n):
            cell = (y // size) * cells + x // size
            u = (x % size + 0.5) / size
            v = 1 - (y % size + 0.5) / size
            c = draw(cell, u, v)
            R.append(c[0])
            G.append(c[1])
            B.append(c[2])
    return R, G, B


def _octagon(u, v):
    """Distance inside an octagon centred in the cell (positive inside), in cell units."""
    x, y = abs(u - 0.5), abs(v - 0.5)
    return 0.46 - max(x, y, (x + y) / math.sqrt(2))


@recipe
def signs():
    """Sign faces, four in a picture: STOP, a warning triangle, a chevron for a bend, a
    speed limit of 20 (own colours)."""
    n = 256
    half = n // 2
    def centred(text, height, cy, spacing=1.3):
        _, width = letters.strokes(text, 0, 0, height, spacing)
        return letters.strokes(text, 0.5 - width / 2, cy - height / 2, height, spacing)[0]

    stop_text = centred("STOP", 0.2, 0.5)
    speed_text = centred("20", 0.32, 0.5, 1.6)
    bang = centred("!", 0.36, 0.4)
    red, white, yellow, black = hexc("#C62828"), (0.95, 0.95, 0.93), hexc("#F2B705"), (0.1, 0.1, 0.1)
    grey_back = (0.55, 0.57, 0.6)

    def mix(a, b, t):
        return tuple(lerp(a[k], b[k], t) for k in range(3))

    def draw(cell, u, v):
        px = 1.0 / half
        if cell == 0:
            d = _octagon(u, v)
            if d < 0:
                return grey_back
            c = mix(white, red, clamp01((d - 0.035) / px))
            t = letters.coverage(stop_text, u, v, 0.026, px) if abs(v - 0.5) < 0.16 else 0.0
            return mix(c, white, t)
        if cell == 1:
            # Point up: inside when below both slanted sides and above the base.
            y = v - 0.12
            side = (0.5 - abs(u - 0.5)) * math.sqrt(3) - y
            d = min(side * 0.5, y)
            if d < 0:
                return grey_back
            c = mix(red, yellow, clamp01((d - 0.05) / px))
            t = letters.coverage(bang, u, v, 0.035, px)
            return mix(c, black, t)
        if cell == 2:
            c = black
            if abs(u - 0.5) < 0.45 and abs(v - 0.5) < 0.3:
                s = (u * 3 + abs(v - 0.5) * 3) % 1.0
                c = yellow if s < 0.5 else black
            else:
                c = grey_back
            return c
        d = 0.45 - math.hypot(u - 0.5, v - 0.5)
        if d < 0:
            return grey_back
        c = mix(red, white, clamp01((d - 0.07) / px))
        t = letters.coverage(speed_text, u, v, 0.03, px) if d > 0.07 else 0.0
        return mix(c, black, t)

    R, G, B = _face(n, 2, draw)
    return [rgb("signs", n, R, G, B)]


@recipe
def boards():
    """Name boards for the buildings, one a row: MARKET, FACTORY, DEPOT, CAMP (own colours,
    white on blue)."""
    w, h = 256, 256
    names = ["MARKET", "FACTORY", "DEPOT", "CAMP"]
    rows = len(names)
    texts = []
    for name in names:
        # In the row's own units: u across 0..1, y up 0..0.25 (the row is four times wider
        # than it is high).
        _, width = letters.strokes(name, 0, 0, 1)
        k = min(0.13, 0.84 / width)
        _, width = letters.strokes(name, 0, 0, k)
        texts.append(letters.strokes(name, (1 - width) / 2, (0.25 - k) / 2, k)[0])
    blue, white = hexc("#1E4E8C"), (0.96, 0.96, 0.94)
    R, G, B = [], [], []
    for y in range(h):
        row = y * rows // h
        v = 1 - ((y % (h // rows)) + 0.5) / (h // rows)
        for x in range(w):
            u = (x + 0.5) / w
            edge = min(u, 1 - u, v * 0.25, (1 - v) * 0.25)
            c = white if edge < 0.012 else blue
            t = letters.coverage(texts[row], u, v * 0.25, 0.011, 1.0 / w) if edge >= 0.012 else 0.0
            c = tuple(lerp(c[k], white[k], t) for k in range(3))
            R.append(c[0])
            G.append(c[1])
            B.append(c[2])
    return [("boards", w, h, 3, nz.to_bytes(R, G, B))]


# --- particles ---------------------------------------------------------------------------

def _sprite(name, n, alpha, levels=32):
    return (name, n, n, 2, nz.to_bytes([1.0] * (n * n), alpha, levels=levels))


@recipe
def particles():
    """White sprites with alpha, tinted by the emitter: a dust puff, smoke, a rock chip and
    a spark."""
    out = []
    n = 64
    r = nz.rng(167)
    cloud = nz.fbm(n, 4, 4, r)
    puff, smoke = [], []
    for y in range(n):
        for x in range(n):
            d = math.hypot((x + 0.5) / n - 0.5, (y + 0.5) / n - 0.5) * 2
            c = cloud[y * n + x]
            puff.append(smooth(1.0, 0.35, d + (c - 0.5) * 0.5) * (0.6 + 0.5 * c))
            smoke.append(smooth(1.0, 0.1, d + (c - 0.5) * 0.8) * (0.35 + 0.65 * c) * 0.85)
    out.append(_sprite("particle_dust", n, puff))
    out.append(_sprite("particle_smoke", n, smoke))
    m = 32
    pts = [(0.5 + 0.42 * math.cos(a) * k, 0.5 + 0.42 * math.sin(a) * k)
           for a, k in [(0.2, 1.0), (1.4, 0.7), (2.3, 0.95), (3.5, 0.6), (4.4, 1.0), (5.5, 0.75)]]
    chip = []
    for y in range(m):
        for x in range(m):
            px, py = (x + 0.5) / m, (y + 0.5) / m
            inside = 1.0
            for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
                e = ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / math.hypot(bx - ax, by - ay)
                inside = min(inside, clamp01(e * m + 0.5))
            chip.append(inside)
    out.append(_sprite("particle_chip", m, chip))
    spark = []
    for y in range(m):
        for x in range(m):
            dx, dy = (x + 0.5) / m - 0.5, (y + 0.5) / m - 0.5
            core = math.exp(-(dx * dx + dy * dy) / 0.004)
            streak = math.exp(-(dx * dx) / 0.0015 - (dy * dy) / 0.05)
            spark.append(clamp01(core + 0.7 * streak))
    out.append(_sprite("particle_spark", m, spark))
    return out
