# SPDX-License-Identifier: MIT
"""Tileable fields for the texture recipes: every field is a flat list of n * n floats
(row by row), and every operation wraps around the edges, so that a picture made from
them repeats without a seam. Randomness comes from random.Random with a fixed seed a
recipe: the same recipe, the same picture."""

import math
import random


def rng(seed):
    return random.Random(seed)


def _axis(n, period):
    """For each pixel along an axis: the lattice cells either side and the smooth weight."""
    out = []
    for x in range(n):
        f = x * period / n
        i = int(f)
        t = f - i
        out.append((i % period, (i + 1) % period, t * t * (3 - 2 * t)))
    return out


def value(n, px, py, r):
    """Value noise in 0..1 with px cells across and py cells down (whole numbers, so that
    it tiles)."""
    lat = [[r.random() for _ in range(px)] for _ in range(py)]
    ax, ay = _axis(n, px), _axis(n, py)
    rows = [[row[i0] + (row[i1] - row[i0]) * w for i0, i1, w in ax] for row in lat]
    out = []
    for j0, j1, w in ay:
        a, b = rows[j0], rows[j1]
        out += [p + (q - p) * w for p, q in zip(a, b)]
    return out


def fbm(n, period, octaves, r, gain=0.5, aspect=(1, 1)):
    """Octaves of value noise, each twice as fine and `gain` as strong, scaled to 0..1.
    `aspect` stretches the cells: (4, 1) makes streaks along y four times as long."""
    total = [0.0] * (n * n)
    amp, norm = 1.0, 0.0
    p = period
    for _ in range(octaves):
        px = max(1, min(n, p * aspect[0]))
        py = max(1, min(n, p * aspect[1]))
        layer = value(n, px, py, r)
        total = [t + amp * v for t, v in zip(total, layer)]
        norm += amp
        amp *= gain
        p *= 2
    return [t / norm for t in total]


def stretch(f, lo=None, hi=None):
    """The field scaled so that its least value is 0 and its greatest 1."""
    lo = min(f) if lo is None else lo
    hi = max(f) if hi is None else hi
    k = 1.0 / (hi - lo) if hi > lo else 0.0
    return [(v - lo) * k for v in f]


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def smooth(e0, e1, v):
    t = clamp01((v - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def blur(f, n, radius):
    """Box blur of the given radius in pixels, twice (close to a Gaussian), wrapping."""
    if radius <= 0:
        return list(f)
    k = 2 * radius + 1
    for _ in range(2):
        g = [0.0] * (n * n)
        for y in range(n):
            row = f[y * n:(y + 1) * n]
            s = sum(row[i % n] for i in range(-radius, radius + 1))
            base = y * n
            for x in range(n):
                g[base + x] = s / k
                s += row[(x + radius + 1) % n] - row[(x - radius) % n]
        f = [0.0] * (n * n)
        for x in range(n):
            col = g[x::n]
            s = sum(col[i % n] for i in range(-radius, radius + 1))
            for y in range(n):
                f[y * n + x] = s / k
                s += col[(y + radius + 1) % n] - col[(y - radius) % n]
    return f


def sample(f, n, x, y):
    """Bilinear sample at pixel coordinates (wrapping)."""
    xi, yi = math.floor(x), math.floor(y)
    tx, ty = x - xi, y - yi
    x0, y0 = xi % n, yi % n
    x1, y1 = (x0 + 1) % n, (y0 + 1) % n
    a = f[y0 * n + x0] + (f[y0 * n + x1] - f[y0 * n + x0]) * tx
    b = f[y1 * n + x0] + (f[y1 * n + x1] - f[y1 * n + x0]) * tx
    return a + (b - a) * ty


def warp(f, n, wx, wy, amount):
    """The field read at each pixel moved by (wx, wy) - 0.5 times `amount` pixels."""
    out = []
    for y in range(n):
        base = y * n
        for x in range(n):
            i = base + x
            out.append(sample(f, n, x + (wx[i] - 0.5) * amount, y + (wy[i] - 0.5) * amount))
    return out


def cells(n, count, r, jitter=1.0):
    """Worley noise over `count` x `count` cells, one point a cell: for each pixel the
    distance to the nearest point (F1) and to the second nearest (F2), in cell units, and
    the index of the nearest point's cell."""
    pts = [[((i + 0.5 + (r.random() - 0.5) * jitter) / count,
             (j + 0.5 + (r.random() - 0.5) * jitter) / count)
            for i in range(count)] for j in range(count)]
    f1, f2, owner = [0.0] * (n * n), [0.0] * (n * n), [0] * (n * n)
    for y in range(n):
        v = (y + 0.5) / n
        cj = int(v * count)
        for x in range(n):
            u = (x + 0.5) / n
            ci = int(u * count)
            d1 = d2 = 9.0
            own = 0
            for dj in (-1, 0, 1):
                jj = cj + dj
                row = pts[jj % count]
                oy = math.floor(jj / count)
                for di in (-1, 0, 1):
                    ii = ci + di
                    px, py = row[ii % count]
                    dx = (px + math.floor(ii / count) - u) * count
                    dy = (py + oy - v) * count
                    d = dx * dx + dy * dy
                    if d < d1:
                        d2, d1, own = d1, d, (jj % count) * count + (ii % count)
                    elif d < d2:
                        d2 = d
            i = y * n + x
            f1[i], f2[i], owner[i] = math.sqrt(d1), math.sqrt(d2), own
    return f1, f2, owner


def stamp(f, n, cx, cy, rx, ry, angle, shape, mode="max"):
    """Lays a shape over the field around (cx, cy) (pixels), wrapping: `shape(u, v)` gets
    the pixel's place in the shape's own frame (-1..1 across its radii rx, ry, turned by
    `angle` radians) and returns a value or None outside. `mode`: "max" keeps the larger,
    "set" replaces, "add" adds."""
    reach = int(max(rx, ry)) + 2
    ca, sa = math.cos(angle), math.sin(angle)
    for y in range(int(cy) - reach, int(cy) + reach + 1):
        dy = y + 0.5 - cy
        base = (y % n) * n
        for x in range(int(cx) - reach, int(cx) + reach + 1):
            dx = x + 0.5 - cx
            u = (dx * ca + dy * sa) / rx
            v = (-dx * sa + dy * ca) / ry
            if u * u + v * v > 2.5:
                continue
            val = shape(u, v)
            if val is None:
                continue
            i = base + (x % n)
            if mode == "max":
                if val > f[i]:
                    f[i] = val
            elif mode == "add":
                f[i] += val
            else:
                f[i] = val


def normal_map(h, n, strength):
    """RGB bytes of the tangent-space normals of a height field (0..1 over `strength`
    pixels of slope), +y of the picture pointing down the v axis as glTF wants."""
    out = bytearray(n * n * 3)
    for y in range(n):
        up, down = ((y - 1) % n) * n, ((y + 1) % n) * n
        row = y * n
        for x in range(n):
            dx = (h[row + (x + 1) % n] - h[row + (x - 1) % n]) * strength
            dy = (h[down + x] - h[up + x]) * strength
            inv = 1.0 / math.sqrt(dx * dx + dy * dy + 1.0)
            i = (row + x) * 3
            out[i] = int((-dx * inv * 0.5 + 0.5) * 255 + 0.5)
            out[i + 1] = int((dy * inv * 0.5 + 0.5) * 255 + 0.5)
            out[i + 2] = int((inv * 0.5 + 0.5) * 255 + 0.5)
    return out


def to_bytes(*channels, levels=256):
    """Interleaved bytes from fields in 0..1 (clamped), optionally reduced to `levels`
    steps (fewer distinct values: a smaller file)."""
    step = 255.0 / (levels - 1)
    q = [[int(clamp01(v) * (levels - 1) + 0.5) * step for v in c] for c in channels]
    out = bytearray(len(channels[0]) * len(channels))
    k = len(channels)
    for c, vals in enumerate(q):
        out[c::k] = bytes(int(v + 0.5) for v in vals)
    return out
