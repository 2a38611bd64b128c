# SPDX-License-Identifier: MIT
"""Triangle meshes for the models, built from a few shapes: bevelled prisms (boxes, beams,
plates cut to any outline), lathed solids (wheels, tyres, rams, cones, barrels), tubes
along a path (hoses, rails) and faceted hulls (stones, coal).

A Geo holds triangles by material name; every vertex has a position, a normal and texture
coordinates in metres (the exporter divides them by the material's tile). Shapes are made
in their own frame and placed with `at` (a translation and Euler degrees applied about z,
then x, then y, as the scenes turn objects)."""

import math

# --- small vector helpers -----------------------------------------------------------------


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, k):
    return (a[0] * k, a[1] * k, a[2] * k)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def norm(a):
    l = length(a)
    return (a[0] / l, a[1] / l, a[2] / l) if l > 1e-12 else (0.0, 1.0, 0.0)


def lerp3(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


# --- rotations ----------------------------------------------------------------------------

def quat_axis(axis, deg):
    h = math.radians(deg) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def quat_euler(rot):
    """The rotation of Euler degrees (x, y, z) applied about z, then x, then y."""
    if not rot:
        return (0.0, 0.0, 0.0, 1.0)
    qx = quat_axis((1, 0, 0), rot[0])
    qy = quat_axis((0, 1, 0), rot[1])
    qz = quat_axis((0, 0, 1), rot[2])
    return quat_mul(quat_mul(qy, qx), qz)


def quat_rotate(q, v):
    x, y, z, w = q
    t = cross((x, y, z), v)
    t = (2 * t[0], 2 * t[1], 2 * t[2])
    c = cross((x, y, z), t)
    return (v[0] + w * t[0] + c[0], v[1] + w * t[1] + c[1], v[2] + w * t[2] + c[2])


def quat_between(a, b):
    """The shortest rotation taking unit vector a to unit vector b."""
    c = cross(a, b)
    d = dot(a, b)
    if d < -0.999999:
        axis = cross((1, 0, 0), a)
        if length(axis) < 1e-6:
            axis = cross((0, 0, 1), a)
        axis = norm(axis)
        return (axis[0], axis[1], axis[2], 0.0)
    s = math.sqrt((1 + d) * 2)
    return (c[0] / s, c[1] / s, c[2] / s, s / 2)


class Xform:
    """A rotation (quaternion), then a translation."""

    def __init__(self, pos=(0, 0, 0), rot=None, quat=None):
        self.q = quat if quat is not None else quat_euler(rot)
        self.t = tuple(float(v) for v in pos)

    def point(self, p):
        return add(quat_rotate(self.q, p), self.t)

    def vector(self, v):
        return quat_rotate(self.q, v)

    def then(self, outer):
        """This transform followed by `outer`."""
        return Xform(outer.point(self.t), quat=quat_mul(outer.q, self.q))

    def inverse(self):
        qi = (-self.q[0], -self.q[1], -self.q[2], self.q[3])
        return Xform(mul(quat_rotate(qi, self.t), -1), quat=qi)


# --- the mesh -----------------------------------------------------------------------------

class Geo:
    def __init__(self):
        self.parts = {}  # material -> [positions, normals, uvs, triangles]

    def _part(self, mat):
        if mat not in self.parts:
            self.parts[mat] = [[], [], [], []]
        return self.parts[mat]

    def vertex(self, mat, p, n, uv):
        part = self._part(mat)
        part[0].append(p)
        part[1].append(n)
        part[2].append(uv)
        return len(part[0]) - 1

    def tri(self, mat, a, b, c, facing=None):
        """A triangle of vertex indices; turned so that it faces `facing` when given,
        otherwise the way its vertices' normals point."""
        part = self.parts[mat]
        P, N = part[0], part[1]
        f = cross(sub(P[b], P[a]), sub(P[c], P[a]))
        want = facing if facing is not None else add(add(N[a], N[b]), N[c])
        if dot(f, want) < 0:
            b, c = c, b
        part[3].append((a, b, c))

    def extend(self, other, xf=None):
        for mat, (P, N, U, T) in other.parts.items():
            part = self._part(mat)
            base = len(part[0])
            if xf is None:
                part[0].extend(P)
                part[1].extend(N)
            else:
                part[0].extend(xf.point(p) for p in P)
                part[1].extend(xf.vector(n) for n in N)
            part[2].extend(U)
            part[3].extend((a + base, b + base, c + base) for a, b, c in T)
        return self

    def at(self, pos=(0, 0, 0), rot=None):
        """A copy placed by a translation and Euler degrees."""
        return Geo().extend(self, Xform(pos, rot))

    def transformed(self, xf):
        return Geo().extend(self, xf)

    def recolour(self, mat):
        """The same triangles, all of material `mat`."""
        g = Geo()
        for m in self.parts:
            one = Geo()
            one.parts[mat] = self.parts[m]
            g.extend(one)
        return g

    def mirrored_x(self):
        """The mirror image across x = 0 (triangles turned to face out again)."""
        g = Geo()
        for mat, (P, N, U, T) in self.parts.items():
            g.parts[mat] = [[(-p[0], p[1], p[2]) for p in P], [(-n[0], n[1], n[2]) for n in N],
                            list(U), [(a, c, b) for a, b, c in T]]
        return g

    def triangles(self):
        return sum(len(p[3]) for p in self.parts.values())

    def vertices(self):
        return sum(len(p[0]) for p in self.parts.values())

    def bounds(self):
        pts = [p for part in self.parts.values() for p in part[0]]
        if not pts:
            return (0, 0, 0), (0, 0, 0)
        return (tuple(min(p[i] for p in pts) for i in range(3)),
                tuple(max(p[i] for p in pts) for i in range(3)))


def merge(*geos):
    g = Geo()
    for x in geos:
        if x is not None:
            g.extend(x)
    return g


# --- 2-D outlines -------------------------------------------------------------------------

def area2(poly):
    return sum(poly[i][0] * poly[(i + 1) % len(poly)][1] - poly[(i + 1) % len(poly)][0] * poly[i][1]
               for i in range(len(poly))) / 2


def ccw(poly):
    return list(poly) if area2(poly) > 0 else list(reversed(poly))


def rounded(poly, radius, steps=2):
    """An outline with its corners cut round (`steps` segments a corner)."""
    poly = ccw(poly)
    out = []
    n = len(poly)
    for i in range(n):
        p0, p1, p2 = poly[i - 1], poly[i], poly[(i + 1) % n]
        d0 = (p1[0] - p0[0], p1[1] - p0[1])
        d1 = (p2[0] - p1[0], p2[1] - p1[1])
        l0, l1 = math.hypot(*d0), math.hypot(*d1)
        r = min(radius, l0 * 0.45, l1 * 0.45)
        if r <= 1e-6 or steps == 0:
            out.append(p1)
            continue
        a = (p1[0] - d0[0] / l0 * r, p1[1] - d0[1] / l0 * r)
        b = (p1[0] + d1[0] / l1 * r, p1[1] + d1[1] / l1 * r)
        for k in range(steps + 1):
            t = k / steps
            # A quadratic curve from a to b with p1 as its control point.
            out.append(((1 - t) ** 2 * a[0] + 2 * (1 - t) * t * p1[0] + t * t * b[0],
                        (1 - t) ** 2 * a[1] + 2 * (1 - t) * t * p1[1] + t * t * b[1]))
    return out


def rect(w, h, cx=0.0, cy=0.0):
    return [(cx - w / 2, cy - h / 2), (cx + w / 2, cy - h / 2), (cx + w / 2, cy + h / 2),
            (cx - w / 2, cy + h / 2)]


def circle(r, n, cx=0.0, cy=0.0, start=0.0):
    return [(cx + r * math.cos(start + 2 * math.pi * i / n), cy + r * math.sin(start + 2 * math.pi * i / n))
            for i in range(n)]


def triangulate(poly):
    """Ear clipping of a simple counter-clockwise outline: triangles of indices."""
    idx = list(range(len(poly)))
    tris = []

    def inside(p, a, b, c):
        def s(p1, p2, p3):
            return (p1[0] - p3[0]) * (p2[1] - p3[1]) - (p2[0] - p3[0]) * (p1[1] - p3[1])
        d1, d2, d3 = s(p, a, b), s(p, b, c), s(p, c, a)
        return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))

    guard = 0
    while len(idx) > 3 and guard < 10000:
        guard += 1
        n = len(idx)
        for k in range(n):
            i0, i1, i2 = idx[k - 1], idx[k], idx[(k + 1) % n]
            a, b, c = poly[i0], poly[i1], poly[i2]
            if (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) <= 1e-12:
                continue
            if any(inside(poly[j], a, b, c) for j in idx if j not in (i0, i1, i2)):
                continue
            tris.append((i0, i1, i2))
            idx.pop(k)
            break
        else:
            break
    if len(idx) == 3:
        tris.append(tuple(idx))
    return tris


def inset(poly, d):
    """The outline moved inwards by d (mitred corners, limited at sharp ones)."""
    poly = ccw(poly)
    n = len(poly)
    normals = []
    for i in range(n):
        a, b = poly[i], poly[(i + 1) % n]
        dx, dy = b[0] - a[0], b[1] - a[1]
        l = math.hypot(dx, dy) or 1.0
        normals.append((dy / l, -dx / l))
    out = []
    for i in range(n):
        n0, n1 = normals[i - 1], normals[i]
        c = 1 + n0[0] * n1[0] + n0[1] * n1[1]
        m = ((n0[0] + n1[0]) / max(c, 0.3), (n0[1] + n1[1]) / max(c, 0.3))
        out.append((poly[i][0] - m[0] * d, poly[i][1] - m[1] * d))
    return out


# --- shapes -------------------------------------------------------------------------------

PLANES = {
    # outline axes (a, b) and the axis it is extruded along: (a, b, e) -> (x, y, z)
    "zy": lambda a, b, e: (e, b, a),   # a side view: z ahead, y up, extruded across x
    "xy": lambda a, b, e: (a, b, e),   # a front view: x across, y up, extruded along z
    "xz": lambda a, b, e: (a, e, b),   # a plan: x across, z ahead, extruded up y
}


def prism(mat, outline, width, bevel=0.03, plane="zy", smooth=50.0, centre=0.0, turn_uv=False):
    """A solid of the outline extruded `width` along the plane's third axis (centred on
    `centre`), its edges bevelled by `bevel` (edges round the outline and those of the
    two faces). Outline corners sharper than `smooth` degrees keep a hard edge. The side
    walls' texture runs v along the extrusion, or round the outline with `turn_uv` (a
    roof's ribs down its slopes)."""
    g = Geo()
    to3 = PLANES[plane]
    P = ccw(outline)
    n = len(P)
    b = min(bevel, width * 0.3)
    Q = inset(P, b) if b > 0 else P
    e0, e1 = centre - width / 2, centre + width / 2
    s0, s1 = e0 + b, e1 - b
    axis = norm(to3(0, 0, 1))
    # Outward normals of the edges, and the hard corners.
    en = []
    for i in range(n):
        a_, b_ = P[i], P[(i + 1) % n]
        dx, dy = b_[0] - a_[0], b_[1] - a_[1]
        l = math.hypot(dx, dy) or 1.0
        en.append((dy / l, -dx / l))
    hard = []
    for i in range(n):
        c = en[i - 1][0] * en[i][0] + en[i - 1][1] * en[i][1]
        hard.append(c < math.cos(math.radians(smooth)))
    # Length round the outline, for the side walls' texture coordinates.
    run = [0.0]
    for i in range(n):
        run.append(run[-1] + math.hypot(P[(i + 1) % n][0] - P[i][0], P[(i + 1) % n][1] - P[i][1]))

    def side_vertex(i, e, edge):
        """The side-wall vertex at outline corner i for edge `edge` (i-1 or i)."""
        if hard[i]:
            nn = en[edge]
        else:
            nn = (en[i - 1][0] + en[i][0], en[i - 1][1] + en[i][1])
        nv = norm(to3(nn[0], nn[1], 0))
        u = run[i] if not (edge == n - 1 and i == 0) else run[n]
        return g.vertex(mat, to3(P[i][0], P[i][1], e), nv, (e, u) if turn_uv else (u, e))

    ring = {}
    for e in (s0, s1):
        for i in range(n):
            start = side_vertex(i, e, i)
            end = start if not hard[i] else side_vertex(i, e, i - 1)
            if not hard[i] and i == 0:
                end = side_vertex(i, e, n - 1)  # the seam of the texture round the outline
            ring[(e, i, "start")] = start
            ring[(e, i, "end")] = end
    for i in range(n):
        j = (i + 1) % n
        a, b2 = ring[(s0, i, "start")], ring[(s0, j, "end")]
        c, d = ring[(s1, j, "end")], ring[(s1, i, "start")]
        out = norm(to3(en[i][0], en[i][1], 0))
        g.tri(mat, a, b2, c, out)
        g.tri(mat, a, c, d, out)
    tris = triangulate(Q)
    for e, sign, se in ((e1, 1, s1), (e0, -1, s0)):
        nv = mul(axis, sign)
        cap = [g.vertex(mat, to3(q[0], q[1], e), nv, (q[0], q[1])) for q in Q]
        for t in tris:
            g.tri(mat, cap[t[0]], cap[t[1]], cap[t[2]], nv)
        if b > 0:
            for i in range(n):
                j = (i + 1) % n
                a, b2 = cap[i], cap[j]
                c, d = ring[(se, j, "end")], ring[(se, i, "start")]
                out = norm(add(mul(nv, 0.7), norm(to3(en[i][0], en[i][1], 0))))
                g.tri(mat, a, b2, c, out)
                g.tri(mat, a, c, d, out)
    return g


def box(mat, size, pos=(0, 0, 0), bevel=0.03, rot=None):
    """A bevelled box of size (x, y, z) centred on pos."""
    sx, sy, sz = size
    # Thin plates and small parts keep sharp edges: a bevel there would not show.
    b = min(bevel, sx * 0.3, sy * 0.3, sz * 0.3) if min(size) >= 0.1 else 0.0
    outline = rect(sz, sy)
    if b > 0:
        outline = rounded(outline, b, 1)
    g = prism(mat, outline, sx, b, "zy")
    return g.at(pos, rot) if (pos != (0, 0, 0) or rot) else g


def lathe(mat, profile, segments=16, axis="y", smooth=40.0, uv=None, flat_around=False,
          start=0.0):
    """A solid of revolution: `profile` is (radius, height) pairs from one end to the
    other (radius 0 closes an end). Profile corners sharper than `smooth` degrees keep a
    hard edge; `flat_around` makes each segment a flat facet (posts, bolts). `uv(theta,
    s, radius)` gives texture coordinates (default: metres round and along)."""
    g = Geo()
    m = len(profile)
    run = [0.0]
    for j in range(m - 1):
        run.append(run[-1] + math.hypot(profile[j + 1][0] - profile[j][0], profile[j + 1][1] - profile[j][1]))
    rmax = max(r for r, _ in profile) or 1.0

    def to3(r, h, th):
        x, z = r * math.cos(th), r * math.sin(th)
        if axis == "y":
            return (x, h, z)
        if axis == "x":
            return (h, x, z)
        return (x, z, h)

    # Outward normals of the profile's segments in the (r, h) plane.
    seg_n = []
    for j in range(m - 1):
        dr = profile[j + 1][0] - profile[j][0]
        dh = profile[j + 1][1] - profile[j][1]
        l = math.hypot(dr, dh) or 1.0
        seg_n.append((dh / l, -dr / l))
    # Make them point away from the axis on average (the profile may run either way).
    if sum(n[0] for n in seg_n) < 0:
        seg_n = [(-a, -b) for a, b in seg_n]

    shared = {}
    for j in range(m - 1):
        r0, h0 = profile[j]
        r1, h1 = profile[j + 1]
        if r0 < 1e-9 and r1 < 1e-9:
            continue
        nrm = seg_n[j]
        # Smooth across profile corners that are shallow enough.
        def corner(k, own):
            if k <= 0 or k >= m - 1:
                return own
            a, b = seg_n[k - 1], seg_n[k]
            if a[0] * b[0] + a[1] * b[1] >= math.cos(math.radians(smooth)):
                return (a[0] + b[0], a[1] + b[1])
            return own
        n0, n1 = corner(j, nrm), corner(j + 1, nrm)
        rows = []
        for (r, h, nn, s) in ((r0, h0, n0, run[j]), (r1, h1, n1, run[j + 1])):
            if not rows and shared.get(j) is not None and nn != nrm:
                rows.append(shared[j])  # a smooth corner: the row the last segment ended on
                continue
            row = []
            for i in range(segments + 1):
                th = start + 2 * math.pi * i / segments
                if flat_around:
                    row.append(None)
                    continue
                p = to3(r, h, th)
                nv = norm(add(to3(nn[0], 0, th), to3(0, nn[1], th)))
                if r < 1e-9:
                    th = start + 2 * math.pi * (i + 0.5) / segments
                    nv = norm(add(to3(nn[0], 0, th), to3(0, nn[1], th)))
                t = uv(th, s, r) if uv else (th * rmax, s)
                row.append(g.vertex(mat, p, nv, t))
            rows.append(row)
        if not flat_around and n1 != nrm:
            shared[j + 1] = rows[1]
        for i in range(segments):
            th0 = start + 2 * math.pi * i / segments
            th1 = start + 2 * math.pi * (i + 1) / segments
            if flat_around:
                mid = (th0 + th1) / 2
                nv = norm(add(to3(nrm[0], 0, mid), to3(0, nrm[1], mid)))
                quad = [(r0, h0, th0, run[j]), (r0, h0, th1, run[j]), (r1, h1, th1, run[j + 1]),
                        (r1, h1, th0, run[j + 1])]
                ids = [g.vertex(mat, to3(r, h, th), nv, uv(th, s, r) if uv else (th * rmax, s))
                       for r, h, th, s in quad]
                if r0 > 1e-9:
                    g.tri(mat, ids[0], ids[1], ids[2], nv)
                if r1 > 1e-9:
                    g.tri(mat, ids[0], ids[2], ids[3], nv)
                continue
            a, b = rows[0][i], rows[0][i + 1]
            c, d = rows[1][i + 1], rows[1][i]
            mid = (th0 + th1) / 2
            out = norm(add(to3(nrm[0], 0, mid), to3(0, nrm[1], mid)))
            if r0 > 1e-9:
                g.tri(mat, a, b, c, out)
            if r1 > 1e-9:
                g.tri(mat, a, c, d, out)
    return g


def cylinder(mat, radius, height, segments=10, bevel=0.02, axis="y", pos=(0, 0, 0), rot=None,
             open_ends=False, smooth=50.0):
    """A cylinder along `axis` centred on pos, its rims bevelled."""
    h = height / 2
    b = min(bevel, radius * 0.4, height * 0.3) if radius >= 0.12 else 0.0
    if open_ends:
        prof = [(radius, -h), (radius, h)]
    elif b > 0:
        prof = [(0, -h), (radius - b, -h), (radius, -h + b), (radius, h - b), (radius - b, h), (0, h)]
    else:
        prof = [(0, -h), (radius, -h), (radius, h), (0, h)]
    g = lathe(mat, prof, segments, axis, smooth=smooth)
    return g.at(pos, rot) if (pos != (0, 0, 0) or rot) else g


def tube(mat, path, radius, segments=8, closed=False):
    """A smooth tube of `radius` along a path of points (hoses, rails, handles), open at
    its ends."""
    g = Geo()
    pts = list(path)
    if len(pts) < 2:
        return g
    tangents = []
    for i in range(len(pts)):
        a = pts[max(i - 1, 0)]
        b = pts[min(i + 1, len(pts) - 1)]
        tangents.append(norm(sub(b, a)))
    ref = (0, 1, 0) if abs(tangents[0][1]) < 0.9 else (1, 0, 0)
    side = norm(cross(tangents[0], ref))
    run = 0.0
    prev_row = None
    for i, p in enumerate(pts):
        if i:
            run += length(sub(p, pts[i - 1]))
            # Carry the frame along (parallel transport).
            q = quat_between(tangents[i - 1], tangents[i])
            side = norm(quat_rotate(q, side))
        up = cross(tangents[i], side)
        row = []
        for k in range(segments + 1):
            th = 2 * math.pi * k / segments
            nv = add(mul(side, math.cos(th)), mul(up, math.sin(th)))
            row.append(g.vertex(mat, add(p, mul(nv, radius)), nv, (th * radius, run)))
        if prev_row:
            for k in range(segments):
                a, b, c, d = prev_row[k], prev_row[k + 1], row[k + 1], row[k]
                g.tri(mat, a, b, c)
                g.tri(mat, a, c, d)
        prev_row = row
    return g


def curve(points, steps=4):
    """A smooth path through the points (Catmull-Rom), `steps` pieces between two."""
    out = []
    pts = [points[0]] + list(points) + [points[-1]]
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * p1[k] + (-p0[k] + p2[k]) * t +
                                    (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2 +
                                    (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3) for k in range(3)))
    out.append(tuple(points[-1]))
    return out


def hull(mat, points, uv_scale=1.0, smooth=False):
    """The convex hull of the points, flat-shaded (a faceted stone or lump) or, `smooth`,
    with its corners shared and their normals averaged (a crown of leaves)."""
    g = Geo()
    pts = list(points)
    n = len(pts)
    centre = mul((sum(p[0] for p in pts), sum(p[1] for p in pts), sum(p[2] for p in pts)), 1.0 / n)
    faces = []
    for i in range(n):
        for j in range(i + 1, n):
            for k in range(j + 1, n):
                nv = cross(sub(pts[j], pts[i]), sub(pts[k], pts[i]))
                if length(nv) < 1e-9:
                    continue
                d = dot(nv, pts[i])
                above = below = False
                for m in range(n):
                    if m in (i, j, k):
                        continue
                    s = dot(nv, pts[m]) - d
                    if s > 1e-9:
                        above = True
                    elif s < -1e-9:
                        below = True
                    if above and below:
                        break
                if above and below:
                    continue
                if above:
                    nv = mul(nv, -1)
                faces.append((i, j, k, norm(nv)))
    if smooth:
        sums = {}
        for i, j, k, nv in faces:
            area = length(cross(sub(pts[j], pts[i]), sub(pts[k], pts[i])))
            for q in (i, j, k):
                sums[q] = add(sums.get(q, (0.0, 0.0, 0.0)), mul(nv, area))
        # A skewed projection: no side of a round crown lies along it.
        ids = {q: g.vertex(mat, pts[q], norm(s), ((pts[q][0] + 0.5 * pts[q][2]) * uv_scale,
                                                  (pts[q][1] + 0.8 * pts[q][2] - 0.3 * pts[q][0]) * uv_scale))
               for q, s in sorted(sums.items())}
        for i, j, k, nv in faces:
            g.tri(mat, ids[i], ids[j], ids[k], nv)
        return g
    for i, j, k, nv in faces:
        # Texture coordinates projected on the facet's plane.
        t = norm(cross(nv, (0, 1, 0) if abs(nv[1]) < 0.9 else (1, 0, 0)))
        bt = cross(nv, t)
        ids = [g.vertex(mat, pts[m], nv, (dot(pts[m], t) * uv_scale, dot(pts[m], bt) * uv_scale))
               for m in (i, j, k)]
        g.tri(mat, ids[0], ids[1], ids[2], nv)
    return g


def quad(mat, w, h, uv_rect=(0, 0, 1, 1), pos=(0, 0, 0), rot=None, metric=False):
    """A flat rectangle w x h facing +z (a sign's face, a window, a grille): `uv_rect` (u0,
    v0, u1, v1) the part of its picture it shows (v0 at its top), or metres when
    `metric`."""
    g = Geo()
    u0, v0, u1, v1 = uv_rect
    corners = [(-w / 2, -h / 2, u0, v1), (w / 2, -h / 2, u1, v1), (w / 2, h / 2, u1, v0),
               (-w / 2, h / 2, u0, v0)]
    ids = [g.vertex(mat, (x, y, 0.0), (0.0, 0.0, 1.0), (x, -y) if metric else (u, v))
           for x, y, u, v in corners]
    g.tri(mat, ids[0], ids[1], ids[2], (0, 0, 1))
    g.tri(mat, ids[0], ids[2], ids[3], (0, 0, 1))
    return g.at(pos, rot) if (pos != (0, 0, 0) or rot) else g


def norm_all(normals):
    return [norm(n) for n in normals]
