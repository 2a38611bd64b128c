# SPDX-License-Identifier: MIT
"""Ambient occlusion baked per vertex: how much of the sky each vertex sees past its own
piece and the ground. The piece is voxelised (its surfaces, then everything they enclose),
and from each vertex a fixed fan of rays walks the voxels for a short reach; a ray that
meets a voxel or the ground close by shades the vertex."""

import math

from mesh import add, cross, dot, mul, norm, sub

REACH = 0.9       # m a ray walks
RAYS = 14         # rays a vertex
STRENGTH = 0.85   # shade of a vertex every ray of which is blocked at once
FLOOR = 0.3       # the darkest a vertex gets


def _directions(count):
    """A cosine-weighted fan over the hemisphere round +z (a fixed spiral)."""
    out = []
    golden = math.pi * (3 - math.sqrt(5))
    for i in range(count):
        r = math.sqrt((i + 0.5) / count)
        a = i * golden
        z = math.sqrt(max(0.0, 1 - r * r))
        out.append((r * math.cos(a), r * math.sin(a), z))
    return out


FAN = _directions(RAYS)


def voxelise(triangles, lo, size, dims):
    """The voxels (a flag a voxel, x fastest) the triangles pass through. Rays walk them
    in steps shorter than a voxel, so a shell one voxel thick stops them."""
    nx, ny, nz = dims
    solid = bytearray(nx * ny * nz)
    inv = 1.0 / size
    lx, ly, lz = lo
    step = size * 0.75
    for a, b, c in triangles:
        # The triangle in voxel units, sampled on a grid of barycentric points.
        ax, ay, az = (a[0] - lx) * inv, (a[1] - ly) * inv, (a[2] - lz) * inv
        ux, uy, uz = (b[0] - a[0]) * inv, (b[1] - a[1]) * inv, (b[2] - a[2]) * inv
        vx, vy, vz = (c[0] - a[0]) * inv, (c[1] - a[1]) * inv, (c[2] - a[2]) * inv
        e = max(math.dist(a, b), math.dist(b, c), math.dist(c, a))
        k = int(e / step) + 1
        fk = 1.0 / k
        for i in range(k + 1):
            u = i * fk
            bx, by, bz = ax + ux * u, ay + uy * u, az + uz * u
            for j in range(k + 1 - i):
                v = j * fk
                x = int(bx + vx * v)
                y = int(by + vy * v)
                z = int(bz + vz * v)
                if 0 <= x < nx and 0 <= y < ny and 0 <= z < nz:
                    solid[(z * ny + y) * nx + x] = 1
    return solid


class Grid:
    """The voxels of a piece's triangles (lists of three points)."""

    def __init__(self, triangles, voxel=None):
        pts = [p for t in triangles for p in t] or [(0, 0, 0)]
        lo = tuple(min(p[i] for p in pts) for i in range(3))
        hi = tuple(max(p[i] for p in pts) for i in range(3))
        extent = max(hi[i] - lo[i] for i in range(3))
        self.size = voxel or max(0.03, min(0.35, extent / 60))
        pad = 2 * self.size
        self.lo = tuple(v - pad for v in lo)
        self.dims = tuple(int((hi[i] - self.lo[i] + pad) / self.size) + 1 for i in range(3))
        self.solid = voxelise(triangles, self.lo, self.size, self.dims)


def bake(positions, normals, grid, ground=None):
    """Occlusion per vertex (1 open sky .. FLOOR), for the vertices `positions` with
    `normals`, shaded by the voxels of `grid` and by the ground plane `ground` = (normal,
    offset): the points p with dot(normal, p) < offset are under it."""
    if not positions:
        return []
    solid, lo, size = grid.solid, grid.lo, grid.size
    nx, ny, nz = grid.dims
    inv = 1.0 / size
    step = size * 0.7
    reach = max(REACH, size * 4)
    steps = int(reach / step)
    out = []
    for p, n in zip(positions, normals):
        n = norm(n)
        t = norm(cross(n, (0, 1, 0) if abs(n[1]) < 0.9 else (1, 0, 0)))
        b = cross(n, t)
        origin = add(p, mul(n, size * 1.5))
        blocked = 0.0
        for fx, fy, fz in FAN:
            d = (t[0] * fx + b[0] * fy + n[0] * fz, t[1] * fx + b[1] * fy + n[1] * fz,
                 t[2] * fx + b[2] * fy + n[2] * fz)
            hit = None
            if ground is not None:
                gn, go = ground
                dn = dot(gn, d)
                if dn < -1e-6:
                    tg = (go - dot(gn, origin)) / dn
                    if tg < reach:
                        hit = max(tg, 0.0)
            x, y, z = (origin[0] - lo[0]) * inv, (origin[1] - lo[1]) * inv, (origin[2] - lo[2]) * inv
            for s in range(steps):
                if hit is not None and s * step >= hit:
                    break
                xi, yi, zi = int(x), int(y), int(z)
                if not (0 <= xi < nx and 0 <= yi < ny and 0 <= zi < nz):
                    break
                if solid[(zi * ny + yi) * nx + xi]:
                    hit = s * step
                    break
                x += d[0] * 0.7
                y += d[1] * 0.7
                z += d[2] * 0.7
            if hit is not None:
                blocked += 1.0 - hit / reach
        shade = 1.0 - STRENGTH * blocked / len(FAN)
        out.append(max(FLOOR, shade))
    return out
