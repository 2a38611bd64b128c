# SPDX-License-Identifier: MIT
"""A stroke alphabet for the faces of signs and name boards: each glyph is a few
polylines in a box 4 wide and 6 high (y up), drawn with a round pen of any width."""

import math


def _arc(cx, cy, rx, ry, a0, a1, steps=10):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


GLYPHS = {
    "A": [[(0, 0), (2, 6), (4, 0)], [(0.7, 2), (3.3, 2)]],
    "C": [_arc(2, 3, 2, 3, 40, 320, 14)],
    "D": [[(0, 0), (0, 6), (1.6, 6)] + _arc(1.6, 3, 2.4, 3, 90, -90, 10) + [(0, 0)]],
    "E": [[(4, 6), (0, 6), (0, 0), (4, 0)], [(0, 3), (3, 3)]],
    "F": [[(4, 6), (0, 6), (0, 0)], [(0, 3), (3, 3)]],
    "G": [_arc(2, 3, 2, 3, 40, 330, 14) + [(4, 2.6), (2.3, 2.6)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(2, 0), (2, 6)], [(1, 0), (3, 0)], [(1, 6), (3, 6)]],
    "K": [[(0, 0), (0, 6)], [(4, 6), (0, 2.4)], [(1.3, 3.5), (4, 0)]],
    "L": [[(0, 6), (0, 0), (4, 0)]],
    "M": [[(0, 0), (0, 6), (2, 2.4), (4, 6), (4, 0)]],
    "N": [[(0, 0), (0, 6), (4, 0), (4, 6)]],
    "O": [_arc(2, 3, 2, 3, 0, 360, 20)],
    "P": [[(0, 0), (0, 6), (2.5, 6)] + _arc(2.5, 4.5, 1.5, 1.5, 90, -90, 8) + [(0, 3)]],
    "R": [[(0, 0), (0, 6), (2.5, 6)] + _arc(2.5, 4.5, 1.5, 1.5, 90, -90, 8) + [(0, 3)],
          [(1.8, 3), (4, 0)]],
    "S": [_arc(2, 4.5, 2, 1.5, 15, 270, 10) + _arc(2, 1.5, 2, 1.5, 90, -165, 10)],
    "T": [[(0, 6), (4, 6)], [(2, 6), (2, 0)]],
    "U": [[(0, 6), (0, 2)] + _arc(2, 2, 2, 2, 180, 360, 10) + [(4, 6)]],
    "V": [[(0, 6), (2, 0), (4, 6)]],
    "W": [[(0, 6), (1, 0), (2, 4), (3, 0), (4, 6)]],
    "Y": [[(0, 6), (2, 3), (4, 6)], [(2, 3), (2, 0)]],
    "0": [_arc(2, 3, 1.8, 3, 0, 360, 20)],
    "2": [_arc(2, 4.3, 1.8, 1.7, 160, -30, 10) + [(0.1, 0), (4, 0)]],
    "!": [[(2, 6), (2, 1.9)], [(2, 0.25), (2, 0.3)]],
    " ": [],
}


def strokes(text, x, y, height, spacing=1.5):
    """Segments ((x0, y0), (x1, y1)) of `text` set left to right from (x, y), the lower left
    corner of the first glyph, `height` tall (y up), and its width."""
    k = height / 6.0
    segs = []
    pen = x
    for ch in text:
        for line in GLYPHS[ch]:
            for a, b in zip(line, line[1:]):
                segs.append(((pen + a[0] * k, y + a[1] * k), (pen + b[0] * k, y + b[1] * k)))
        pen += (4 + spacing) * k
    return segs, pen - x - spacing * k


def coverage(segs, px, py, pen, pixel):
    """How much of the pixel centred on (px, py), `pixel` across, a round pen of radius
    `pen` covers when it draws the segments (anti-aliased over one pixel)."""
    best = 1e9
    for (x0, y0), (x1, y1) in segs:
        dx, dy = x1 - x0, y1 - y0
        ll = dx * dx + dy * dy
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / ll))
        ex, ey = px - x0 - t * dx, py - y0 - t * dy
        d = ex * ex + ey * ey
        if d < best:
            best = d
    return max(0.0, min(1.0, (pen - math.sqrt(best)) / pixel + 0.5))
