# SPDX-License-Identifier: MIT
"""The ground of the world as meshes the generator writes itself: the terrain (a height
field with gentle relief and blended layers), the roads lying on it (a ribbon each, with
shoulders and ends that fade into the ground) and the water in its beds.

The game is played on y = 0: the physics ground is a flat collider, and the terrain stays
at 0 wherever machines drive and work (the routes, the level objects, the yards of the
buildings). Relief rises away from them; beds and the cliff south of the haul road are cut
below 0 only clear of them. Scenery is set on the terrain drawn (`height`), so nothing
floats or sinks.

Terrain layers: sand, earth, grass, rock (the weights of a vertex sum to 1): trodden earth
near the roads and yards and in the beds, grass in patches away from the work, rock on the
slopes. Road layers: asphalt, earth, gravel, sand: a road's core (asphalt or packed earth),
its shoulders (gravel by the asphalt, loose earth by a dirt road), and at its outer edge and
its ends the terrain's own sand and earth, so that the ribbon melts into the ground around
it without an edge."""

import bisect
import math

import glb

TERRAIN_LAYERS = ["sand", "earth", "grass", "rock"]
ROAD_LAYERS = ["asphalt", "earth", "gravel", "sand"]

INNER = 1200.0       # the play area's half size, 25 m cells
CELL = 25.0
OUTER = [1250.0, 1330.0, 1450.0, 1620.0, 1850.0, 2150.0, 2600.0]  # growing cells out to the horizon
TILE = 16            # base cells of a terrain tile a side
PAD_REACH = 70.0     # m round a building over which the ground returns to its relief
FLAT = 45.0          # m from a route where relief may begin (a cell's diagonal beyond 10 m)
RISE = 170.0         # m from a route where relief is whole
SHOULDER = 2.5       # gravel each side of a road's core
FADE = 4.0           # and where the ribbon melts into the terrain
ROAD_Y = 0.03        # the ribbon's height over the ground (the paint a little higher)
WATER_Y = -0.45


def smoothstep(a, b, x):
    if a == b:
        return 0.0 if x < a else 1.0
    t = min(1.0, max(0.0, (x - a) / (b - a)))
    return t * t * (3 - 2 * t)


def _hash(i, j, seed):
    n = (i * 374761393 + j * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFFFF) / float(0x1000000)


def noise(x, z, seed=0):
    """Smooth value noise, 0..1, features about one unit across."""
    i, j = math.floor(x), math.floor(z)
    fx, fz = x - i, z - j
    ux, uz = fx * fx * (3 - 2 * fx), fz * fz * (3 - 2 * fz)
    a, b = _hash(i, j, seed), _hash(i + 1, j, seed)
    c, d = _hash(i, j + 1, seed), _hash(i + 1, j + 1, seed)
    return (a + (b - a) * ux) * (1 - uz) + (c + (d - c) * ux) * uz


def fbm(x, z, seed=0, octaves=4):
    total, amp, norm = 0.0, 1.0, 0.0
    for k in range(octaves):
        total += amp * noise(x, z, seed + 31 * k)
        norm += amp
        amp *= 0.5
        x, z = x * 2.03 + 17.1, z * 2.03 - 9.7
    return total / norm


def scenery_grid():
    import scenery
    g = scenery.Grid()
    g.CELL = 32.0
    return g


def _seg_dist(x, z, a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    n2 = dx * dx + dz * dz
    t = 0.0 if n2 == 0 else max(0.0, min(1.0, ((x - a[0]) * dx + (z - a[1]) * dz) / n2))
    return math.hypot(x - a[0] - t * dx, z - a[1] - t * dz)


class Buckets:
    """Segments by coarse cells, each kept in every cell within `reach` of it."""

    def __init__(self, segments, cell=100.0, reach=RISE):
        self.cell, self.cells = cell, {}
        for s in segments:
            (ax, az), (bx, bz) = s[0], s[1]
            for i in range(math.floor((min(ax, bx) - reach) / cell), math.floor((max(ax, bx) + reach) / cell) + 1):
                for j in range(math.floor((min(az, bz) - reach) / cell), math.floor((max(az, bz) + reach) / cell) + 1):
                    self.cells.setdefault((i, j), []).append(s)

    def near(self, x, z):
        return self.cells.get((math.floor(x / self.cell), math.floor(z / self.cell)), ())

    def dist(self, x, z, far=1e9):
        best = far
        for s in self.near(x, z):
            best = min(best, _seg_dist(x, z, s[0], s[1]))
        return best


# --- the shape of the land -------------------------------------------------------------------

class Carve:
    """A cut below the ground: `depth(x, z)` (m, >= 0) and how near a route it may come."""

    def __init__(self, depth, guard=10.0, ramp=22.0):
        self.depth, self.guard, self.ramp = depth, guard, ramp


def river_depth(x, z):
    """The river east of the camp road (its banks at x 416 and 464), flowing south into the
    pond at (470, -100)."""
    d = 0.0
    if z > -110:
        u = (x - 440.0) / 24.0
        if abs(u) < 1:
            d = 2.4 * (1 - u * u) * smoothstep(-110, -80, z)
    r = math.hypot((x - 470.0) / 46.0, (z + 100.0) / 31.0)
    if r < 1:
        d = max(d, 2.7 * (1 - r * r))
    return d


def cliff_depth(x, z):
    """South of the haul road (z = -800) the land drops 28 m to a plain: an edge that wavers
    between z -826 and -840, the plain from -860 on, between x -600 and 760 (but for the spur
    the blocked road runs on)."""
    # The blocked road (level 10) runs on south along a spur of high ground at x = 400.
    xs = smoothstep(-640, -580, x) * (1 - smoothstep(740, 800, x)) * smoothstep(40, 90, abs(x - 400))
    if xs <= 0:
        return 0.0
    edge = -826.0 - 14.0 * noise(x / 60.0, 3.0, 5)
    return 28.0 * xs * smoothstep(edge, edge - 34.0, z) * (0.85 + 0.15 * noise(x / 90.0, z / 90.0, 9))


def creek_depth(points, width, depth):
    """A creek along a polyline: its bed `depth` m down in the middle, banks `width` apart."""
    segs = list(zip(points, points[1:]))

    def depth_at(x, z):
        d = min(_seg_dist(x, z, a, b) for a, b in segs)
        u = d / (width / 2)
        return depth * (1 - u * u) if u < 1 else 0.0
    return depth_at


CREEKS = {
    # Under the haul road's bridge (level 2), from the hills down over the cliff.
    "HaulCreek": ([(60, -560), (80, -680), (100, -760), (100, -840), (120, -930)], 18.0, 3.2),
    # Under the new mine road's bridge (level 14).
    "MineCreek": ([(40, 670), (130, 722), (200, 735), (280, 752), (380, 732)], 16.0, 2.8),
}

def wet(x, z):
    """In the river, its pond or a creek (where no tree grows)."""
    return river_depth(x, z) > 0 or any(_creeks[k](x, z) > 0 for k in _creeks)


# Where a creek passes under a road: (creek, the bridge's place, its road's heading).
BRIDGES = [("HaulCreek", (100, -800), 90.0), ("HaulCreek", (100, -760), 90.0),
           ("MineCreek", (200, 735), 0.0)]


_creeks = {k: creek_depth(*c) for k, c in CREEKS.items()}


class Ground:
    """The height and layers of the land at any point, from the routes (`routes`: segments
    machines drive along), the level objects (`keepout`, the scenery's), and the yards of
    the buildings (`pads`: (x, z, half width, half depth, yaw) under each of their parts)."""

    def __init__(self, keepout, pads):
        self.keepout = keepout
        segs = [(a, b) for pts in keepout.lines for a, b in zip(pts, pts[1:])]
        self.routes = Buckets(segs)
        self.pads = scenery_grid()
        for p in pads:
            cx, cz, hw, hd, yaw = p
            r = math.hypot(hw, hd) + PAD_REACH
            self.pads.add(p, cx - r, cz - r, cx + r, cz + r)
        self.carves = [Carve(river_depth), Carve(cliff_depth, guard=10.0, ramp=22.0)] + [
            Carve(_creeks[k], guard=8.0, ramp=3.0) for k in CREEKS]

    def route_dist(self, x, z):
        """Distance to the nearest route (exact within RISE) or level object (within 30 m)."""
        return min(self.routes.dist(x, z), self.keepout.object_dist(x, z, 30.0))

    def pad_dist(self, x, z):
        """Distance to the nearest part of a building or prop (exact within PAD_REACH)."""
        best = 1e9
        for cx, cz, hw, hd, yaw in self.pads.near(x, z, x, z):
            a = math.radians(yaw)
            dx, dz = x - cx, z - cz
            lx = dx * math.cos(a) - dz * math.sin(a)
            lz = dx * math.sin(a) + dz * math.cos(a)
            best = min(best, math.hypot(max(0.0, abs(lx) - hw), max(0.0, abs(lz) - hd)))
        return best

    def raw_height(self, x, z):
        d = self.route_dist(x, z)
        p = self.pad_dist(x, z)
        edge = max(abs(x), abs(z))
        hills = 22.0 * fbm(x / 520.0, z / 520.0, 1) ** 1.6 + 7.0 * fbm(x / 170.0, z / 170.0, 2) ** 2
        ranges = 150.0 * smoothstep(1250.0, 2300.0, edge) * (0.35 + 0.65 * fbm(x / 700.0, z / 700.0, 3))
        keep = smoothstep(FLAT, RISE, d) * smoothstep(8.0, PAD_REACH, p)
        h = hills * keep + ranges
        for c in self.carves:
            depth = c.depth(x, z)
            if depth > 0:
                h -= depth * smoothstep(c.guard, c.guard + c.ramp, d)
        return h


def _base_lines():
    inner = [-INNER + CELL * i for i in range(int(2 * INNER / CELL) + 1)]
    return sorted(set([-v for v in OUTER] + inner + OUTER))


# Grid lines added where the land turns in less than a cell, each over a stretch of the
# other axis: (where, from, to). The river's banks and bed and the pond; the cliff's edge;
# the creeks' banks at the bridges.
# Under a bridge the creek's bed comes within 11 m of the road (guard 8 + ramp 3), so lines
# at 5 and 10 m either side of the road keep the road's own 5 m flat.
X_EXTRA = [(x, -140, 1320) for x in (416, 419, 423, 428, 434, 440, 446, 452, 457, 461, 464)] + \
          [(x, -140, -60) for x in (432, 446, 458, 470, 482, 494, 506, 516)] + \
          [(x, -940, -560) for x in (88, 94, 100, 106, 112)] + \
          [(x, -940, -800) for x in (388, 392, 395, 405, 408, 412)] + \
          [(x, 695, 775) for x in (190, 195, 205, 210)]
Z_EXTRA = [(z, 400, 540) for z in (-131, -122, -112, -104, -96, -88, -78, -69)] + \
          [(z, -660, 820) for z in (-806, -810, -814, -819, -826, -834, -844, -856)] + \
          [(z, 40, 160) for z in (-795, -790, -770, -765, -755, -750)] + \
          [(z, 160, 240) for z in (725, 730, 740, 745)]


class Tile:
    """TILE x TILE base cells of the terrain with the extra lines that cross them: its own
    grid of vertices (heights, normals, layer weights)."""

    def __init__(self, name, xs, zs):
        self.name, self.xs, self.zs = name, xs, zs
        self.h = self.normals = self.layers = None


class Terrain:
    """The terrain mesh: tiles of grid cells (each cut into two triangles along the same
    diagonal) with their heights, normals and layer weights; `height` is the height drawn at
    any point, to set the scenery and the roads on. Where two tiles meet, the vertices that
    only one of them has take the values of the other's edge, so the two edges are one line
    (no crack)."""

    def __init__(self, ground):
        self.ground = ground
        self.base = _base_lines()
        self._h = {}
        self.tiles = {}
        nb = len(self.base) - 1
        self.tile_edges = list(range(0, nb, TILE)) + [nb]
        for tj in range(len(self.tile_edges) - 1):
            for ti in range(len(self.tile_edges) - 1):
                x0, x1 = self.base[self.tile_edges[ti]], self.base[self.tile_edges[ti + 1]]
                z0, z1 = self.base[self.tile_edges[tj]], self.base[self.tile_edges[tj + 1]]
                xs = self._lines(x0, x1, X_EXTRA, z0, z1)
                zs = self._lines(z0, z1, Z_EXTRA, x0, x1)
                self.tiles[(ti, tj)] = Tile("Tile_%d_%d" % (ti, tj), xs, zs)
        for t in self.tiles.values():
            t.h = [[self.raw(x, z) for x in t.xs] for z in t.zs]
        for t in self.tiles.values():
            t.normals = [[self._normal(t, i, j) for i in range(len(t.xs))] for j in range(len(t.zs))]
            t.layers = [[self._layers(x, z, t.normals[j][i]) for i, x in enumerate(t.xs)]
                        for j, z in enumerate(t.zs)]
        for (ti, tj), t in self.tiles.items():
            self._stitch(t, self.tiles.get((ti - 1, tj)), self.tiles.get((ti + 1, tj)),
                         self.tiles.get((ti, tj - 1)), self.tiles.get((ti, tj + 1)))

    def _lines(self, lo, hi, extra, olo, ohi):
        own = [v for v in self.base if lo <= v <= hi]
        own += [v for v, a, b in extra if lo < v < hi and a < ohi and b > olo]
        return sorted(set(own))

    def raw(self, x, z):
        key = (x, z)
        if key not in self._h:
            self._h[key] = self.ground.raw_height(x, z)
        return self._h[key]

    def _neighbours(self, lines, k):
        """The coordinates either side of line k for a slope: inside the tile its own lines,
        at its border the base lines beyond (the same for both tiles that share it)."""
        v = lines[k]
        b = bisect.bisect_left(self.base, v)
        lo = lines[k - 1] if k > 0 else (self.base[b - 1] if b > 0 else v)
        hi = lines[k + 1] if k + 1 < len(lines) else (self.base[b + 1] if b + 1 < len(self.base) else v)
        if k == 0 or k == len(lines) - 1:
            lo = self.base[b - 1] if b > 0 else v
            hi = self.base[b + 1] if b + 1 < len(self.base) else v
        return lo, hi

    def _normal(self, t, i, j):
        x, z = t.xs[i], t.zs[j]
        x0, x1 = self._neighbours(t.xs, i)
        z0, z1 = self._neighbours(t.zs, j)
        dhdx = (self.raw(x1, z) - self.raw(x0, z)) / max(1e-6, x1 - x0)
        dhdz = (self.raw(x, z1) - self.raw(x, z0)) / max(1e-6, z1 - z0)
        k = math.sqrt(dhdx * dhdx + 1 + dhdz * dhdz)
        return (-dhdx / k, 1.0 / k, -dhdz / k)

    def _layers(self, x, z, normal):
        g = self.ground
        d = g.route_dist(x, z)
        slope = 1.0 - normal[1]
        rock = smoothstep(0.12, 0.3, slope) * smoothstep(14.0, 30.0, d)
        near = min(d, g.pad_dist(x, z) + 6.0)
        # Earth trodden by the roads and yards, thinning into the sand.
        earth = (1 - smoothstep(6.0, 30.0, near)) * (0.45 + 0.25 * noise(x / 40.0, z / 40.0, 6))
        grass = smoothstep(0.5, 0.68, fbm(x / 140.0, z / 140.0, 4)) * smoothstep(60.0, 110.0, d) * \
            smoothstep(20.0, 60.0, g.pad_dist(x, z))
        if wet(x, z):
            earth, grass = max(earth, 0.7), 0.0
        grass *= 1 - rock
        earth *= 1 - rock
        sand = max(0.0, 1.0 - earth - grass - rock)
        total = sand + earth + grass + rock
        return (sand / total, earth / total, grass / total, rock / total)

    @staticmethod
    def _edge_fix(values, lines, keep):
        """Values along an edge at `lines`, those off `keep` replaced by the straight line
        between the kept ones either side."""
        out = list(values)
        kept = [k for k, v in enumerate(lines) if v in keep]
        for k, v in enumerate(lines):
            if v in keep:
                continue
            a = max(q for q in kept if lines[q] < v)
            b = min(q for q in kept if lines[q] > v)
            f = (v - lines[a]) / (lines[b] - lines[a])
            va, vb = values[a], values[b]
            if isinstance(va, tuple):
                out[k] = tuple(va[c] + (vb[c] - va[c]) * f for c in range(len(va)))
            else:
                out[k] = va + (vb - va) * f
        return out

    def _stitch(self, t, left, right, down, up):
        for other, column in ((left, 0), (right, len(t.xs) - 1)):
            if other is None:
                continue
            keep = set(t.zs) & set(other.zs)
            for grid in (t.h, t.normals, t.layers):
                col = self._edge_fix([row[column] for row in grid], t.zs, keep)
                for j, v in enumerate(col):
                    grid[j][column] = v
        for other, row in ((down, 0), (up, len(t.zs) - 1)):
            if other is None:
                continue
            keep = set(t.xs) & set(other.xs)
            for grid in (t.h, t.normals, t.layers):
                grid[row] = self._edge_fix(grid[row], t.xs, keep)

    def _tile_at(self, x, z):
        def index(v):
            k = bisect.bisect_right(self.base, v) - 1
            k = min(max(k, 0), len(self.base) - 2)
            return min(bisect.bisect_right(self.tile_edges, k) - 1, len(self.tile_edges) - 2)
        return self.tiles[(index(x), index(z))]

    def _blend(self, x, z, which):
        """Values of a tile grid (per vertex, a number or a tuple) interpolated over the
        triangle that holds (x, z), as the drawn mesh interpolates them."""
        t = self._tile_at(x, z)
        grid = getattr(t, which)
        i = min(max(bisect.bisect_right(t.xs, x) - 1, 0), len(t.xs) - 2)
        j = min(max(bisect.bisect_right(t.zs, z) - 1, 0), len(t.zs) - 2)
        x0, x1, z0, z1 = t.xs[i], t.xs[i + 1], t.zs[j], t.zs[j + 1]
        u = min(1.0, max(0.0, (x - x0) / (x1 - x0)))
        v = min(1.0, max(0.0, (z - z0) / (z1 - z0)))
        a, b, c, d = grid[j][i], grid[j][i + 1], grid[j + 1][i], grid[j + 1][i + 1]
        # Triangles (a, b, d) below the diagonal from a to d and (a, d, c) above it.
        if u >= v:
            wa, wb, wc, wd = 1 - u, u - v, 0.0, v
        else:
            wa, wb, wc, wd = 1 - v, 0.0, v - u, u
        if isinstance(a, tuple):
            return tuple(wa * a[k] + wb * b[k] + wc * c[k] + wd * d[k] for k in range(len(a)))
        return wa * a + wb * b + wc * c + wd * d

    def height(self, x, z):
        return self._blend(x, z, "h")

    def layers_at(self, x, z):
        return self._blend(x, z, "layers")

    def model(self):
        """The .glb: one node a tile ("Tile_i_j"), in world coordinates; returns (bytes,
        [node name])."""
        g = glb.Glb()
        mat = g.material("Ground", color=(1, 1, 1, 1), roughness=0.95, layers=TERRAIN_LAYERS)
        names = []
        for key in sorted(self.tiles, key=lambda k: (k[1], k[0])):
            t = self.tiles[key]
            pos, nor, lay, idx = [], [], [], []
            w = len(t.xs)
            for j, z in enumerate(t.zs):
                for i, x in enumerate(t.xs):
                    pos += [x, round(t.h[j][i], 3), z]
                    nor += [round(c, 4) for c in t.normals[j][i]]
                    lay += [round(c, 3) for c in t.layers[j][i]]
            for j in range(len(t.zs) - 1):
                for i in range(w - 1):
                    a = j * w + i
                    b, c, d = a + 1, a + w, a + w + 1
                    # Counter-clockwise seen from above (+y): a, d, b and a, c, d.
                    idx += [a, d, b, a, c, d]
            g.node(t.name, g.mesh(t.name, mat, pos, nor, idx, layers=lay))
            names.append(t.name)
        return g.bytes(), names


# --- roads ----------------------------------------------------------------------------------

def _unit(dx, dz):
    n = math.hypot(dx, dz)
    return (dx / n, dz / n) if n else (0.0, 0.0)


class RoadMesh:
    """The ribbons of every road: the core, shoulders and fading edges across, lying on the
    terrain; a road that ends in the open fades into the ground over its last metres, one
    that ends on another road runs into that road's core (where both ribbons show the same
    surface, so neither shows through the other)."""

    def __init__(self, roads, terrain):
        self.roads, self.terrain = roads, terrain
        self.cores = Buckets([(a, b, r) for r in roads for a, b in zip(r.points, r.points[1:])],
                             cell=50.0, reach=10.0)
        self.open_ends = {}
        for r in roads:
            ends = []
            for e, nxt in ((r.points[0], r.points[1]), (r.points[-1], r.points[-2])):
                meets = any(o is not r and _polyline_dist(e[0], e[1], o.points) < o.width / 2 + 1
                            for o in roads)
                if not meets:
                    ends.append((e, _unit(e[0] - nxt[0], e[1] - nxt[1])))
            self.open_ends[r.name] = ends

    def _on_asphalt(self, x, z):
        return self._core_of(x, z, None)[0] > 0.5

    def _tracks(self, tracks):
        """Two worn bands, one under each side's wheels or track, along each drive, fading in
        and out at its ends and wherever it runs on asphalt: (positions, normals, indices,
        colours)."""
        pos, nor, idx, col = [], [], [], []
        for pts, gauge in tracks:
            line = _track_line(pts)
            if len(line) < 2:
                continue
            for side in (-1, 1):
                base = len(pos) // 3
                for k, (x, z, sx, sz) in enumerate(line):
                    cx, cz = x + sx * side * gauge / 2, z + sz * side * gauge / 2
                    ends = min(k, len(line) - 1 - k)
                    a = 0 if self._on_asphalt(cx, cz) else int(255 * min(1.0, ends / 3.0))
                    for w in (-0.3, 0.3):
                        px, pz = cx + sx * w, cz + sz * w
                        pos += [round(px, 3), round(ROAD_Y + 0.08 + self.terrain.height(px, pz), 3),
                                round(pz, 3)]
                        nor += [0.0, 1.0, 0.0]
                        col += [255, 255, 255, a]
                for k in range(len(line) - 1):
                    a = base + 2 * k
                    idx += [a, a + 1, a + 3, a, a + 3, a + 2]
        if not idx:
            return None
        return pos, nor, _facing_up(pos, idx), None, col

    def _core_of(self, x, z, skip):
        """The strongest core of another road than `skip` at (x, z): (asphalt, earth)."""
        best = (0.0, 0.0)
        cell = (math.floor(x / self.cores.cell), math.floor(z / self.cores.cell))
        for a, b, r in self.cores.cells.get(cell, ()):
            if r is skip:
                continue
            k = 1 - smoothstep(r.width / 2 - 0.4, r.width / 2 + 0.4, _seg_dist(x, z, a, b))
            if k > max(best):
                best = (k, 0.0) if r.surface == "asphalt" else (0.0, k)
        return best

    def _end_fade(self, road, x, z):
        """1 along the road, falling to 0 over the last metres of an end left in the open."""
        f = 1.0
        for e, d in self.open_ends[road.name]:
            beyond = (x - e[0]) * d[0] + (z - e[1]) * d[1]  # > 0 past the end
            f = min(f, 1 - smoothstep(-10.0, 6.0, beyond))
        return f

    def weights(self, road, x, z, across):
        """Layer weights (asphalt, earth, gravel, sand) at a point `across` m from the middle."""
        half = road.width / 2
        a = abs(across)
        core = 1 - smoothstep(half - 0.4, half + 0.4, a)
        shoulder = (1 - smoothstep(half + SHOULDER - 0.8, half + SHOULDER + FADE, a)) * (1 - core)
        fade = self._end_fade(road, x, z)
        core *= fade
        shoulder = max(0.0, min(1.0 - core, shoulder * fade))
        t = self.terrain.layers_at(x, z)
        ground = 1.0 - core - shoulder
        asphalt = road.surface == "asphalt"
        # Shoulders: gravel by the asphalt, loose earth and a little gravel by a dirt road;
        # beyond them the terrain's own earth and sand (its grass and rock count as sand).
        w = [core if asphalt else 0.0,
             (0.0 if asphalt else core + 0.7 * shoulder) + ground * t[1],
             shoulder if asphalt else 0.3 * shoulder,
             ground * (1.0 - t[1])]
        other = self._core_of(x, z, road)
        if max(other) > w[0] + w[1]:
            # Another road's core runs here: both ribbons show it.
            k = (1.0 - max(other)) / max(1e-6, w[2] + w[3])
            w = [other[0], other[1], w[2] * k, w[3] * k]
        s = sum(w)
        return [v / s for v in w]

    def model(self, tracks=()):
        """The .glb of the roads, and of the tracks [(polyline, gauge)] machines leave where
        they drive off the asphalt (one node "Tracks")."""
        g = glb.Glb()
        mat = g.material("Road", roughness=0.9, layers=ROAD_LAYERS)
        paint = g.material("RoadPaint", color=(0.93, 0.9, 0.8, 1), roughness=0.7)
        names = []
        rank = {r.name: k for k, r in enumerate(self.roads)}
        marks = self._tracks(tracks)
        if marks:
            worn = g.material("Tracks", color=(0.16, 0.12, 0.09, 0.3), roughness=1.0, blend=True)
            g.node("Tracks", g.mesh("Tracks", worn, *marks))
            names.append("Tracks")
        for road in self.roads:
            half = road.width / 2
            offs = [-(half + SHOULDER + FADE), -(half + SHOULDER), -half, 0.0,
                    half, half + SHOULDER, half + SHOULDER + FADE]
            # Where other roads meet or cross this one: their ends and their crossings.
            busy = [p for o in self.roads if o is not road for p in o.points]
            busy += [q for o in self.roads if o is not road for q in _crossings(road.points, o.points)]
            line = _ribbon_line(road.points, busy)
            pos, nor, lay, idx = [], [], [], []
            for (x, z, sx, sz, inner, mx, mz) in line:
                for o in offs:
                    if inner and o * inner > 0:
                        px, pz = x + mx * abs(o), z + mz * abs(o)
                    else:
                        px, pz = x + sx * o, z + sz * o
                    # Each road a few millimetres over the one before it: where two cross,
                    # one lies on the other (showing the same surface) instead of fighting.
                    y = ROAD_Y + 0.004 * rank[road.name] + self.terrain.height(px, pz)
                    pos += [round(px, 3), round(y, 3), round(pz, 3)]
                    nor += [0.0, 1.0, 0.0]
                    lay += [round(v, 3) for v in self.weights(road, px, pz, o)]
            w = len(offs)
            for r in range(len(line) - 1):
                for c in range(w - 1):
                    a = r * w + c
                    idx += [a, a + 1, a + w + 1, a, a + w + 1, a + w]
            g.node(road.name, g.mesh(road.name, mat, pos, nor, _facing_up(pos, idx), layers=lay))
            names.append(road.name)
            if road.surface == "asphalt":
                pm = _paint(road, self.roads, ROAD_Y + 0.004 * rank[road.name] + 0.012)
                if pm:
                    g.node(road.name + "Paint", g.mesh(road.name + "Paint", paint, *pm))
                    names.append(road.name + "Paint")
        return g.bytes(), names


def _track_line(pts, step=12.0):
    """A polyline resampled every `step` m: [(x, z, side x, side z)]."""
    out = []
    for a, b in zip(pts, pts[1:]):
        d = _unit(b[0] - a[0], b[1] - a[1])
        if d == (0.0, 0.0):
            continue
        n = max(1, int(math.hypot(b[0] - a[0], b[1] - a[1]) // step))
        out += [(a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n, d[1], -d[0])
                for k in range(n)]
    if len(pts) > 1 and out:
        out.append((pts[-1][0], pts[-1][1], out[-1][2], out[-1][3]))
    return out


def _crossings(p, q):
    """Where the polylines p and q cross."""
    out = []
    for a, b in zip(p, p[1:]):
        for c, d in zip(q, q[1:]):
            den = (b[0] - a[0]) * (d[1] - c[1]) - (b[1] - a[1]) * (d[0] - c[0])
            if abs(den) < 1e-9:
                continue
            t = ((c[0] - a[0]) * (d[1] - c[1]) - (c[1] - a[1]) * (d[0] - c[0])) / den
            u = ((c[0] - a[0]) * (b[1] - a[1]) - (c[1] - a[1]) * (b[0] - a[0])) / den
            if 0 <= t <= 1 and 0 <= u <= 1:
                out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return out


def _frange(a, b, step):
    while a < b:
        yield a
        a += step


def _polyline_dist(x, z, points):
    return min(_seg_dist(x, z, a, b) for a, b in zip(points, points[1:]))


def _ribbon_line(points, busy=(), coarse=20.0, fine=4.0, arc=8):
    """Cross-sections along a road's middle: (x, z, side x, side z, inner, miter x, miter z).
    Straight runs are sampled every `coarse` m, and every `fine` m within 16 m of their ends
    and of the `busy` points (where other roads meet it); at a bend a fan of sides turns round
    the corner point, so that the outer edge rounds it, while every offset on the `inner` side
    (+1 or -1 times the side) keeps to its miter point, the corner of the two straight edges
    (inner 0: no bend)."""
    out = []
    n = len(points)
    for k in range(n - 1):
        a, b = points[k], points[k + 1]
        d = _unit(b[0] - a[0], b[1] - a[1])
        side = (d[1], -d[0])
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        marks = [0.0, length] + [max(0.0, min(length, (p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1]))
                                 for p in busy if _seg_dist(p[0], p[1], a, b) < 40.0]
        ts, t = [], 0.0
        while t < length:
            ts.append(t)
            near = min(abs(t - m) for m in marks)
            t += fine if near < 16.0 else min(coarse, max(fine, near - 16.0))
        ts.append(length)
        if k > 0:
            ts = ts[1:]
        if k < n - 2:
            ts = ts[:-1]
        for t in ts:
            out.append((a[0] + d[0] * t, a[1] + d[1] * t, side[0], side[1], 0, 0.0, 0.0))
        if k < n - 2:
            c = points[k + 2]
            d2 = _unit(c[0] - b[0], c[1] - b[1])
            side2 = (d2[1], -d2[0])
            inner = 1 if side[0] * d2[0] + side[1] * d2[1] > 0 else -1
            m = _unit(inner * (side[0] + side2[0]), inner * (side[1] + side2[1]))
            cos_half = max(0.35, m[0] * inner * side[0] + m[1] * inner * side[1])
            m = (m[0] / cos_half, m[1] / cos_half)
            a0, a1 = math.atan2(side[1], side[0]), math.atan2(side2[1], side2[0])
            da = (a1 - a0 + math.pi) % (2 * math.pi) - math.pi
            for s in range(arc + 1):
                ang = a0 + da * s / arc
                out.append((b[0], b[1], math.cos(ang), math.sin(ang), inner, m[0], m[1]))
    return out


def _facing_up(pos, idx):
    """The triangles turned counter-clockwise seen from above (their normal up)."""
    out = []
    for t in range(0, len(idx), 3):
        a, b, c = idx[t], idx[t + 1], idx[t + 2]
        ax, az = pos[3 * a], pos[3 * a + 2]
        bx, bz = pos[3 * b], pos[3 * b + 2]
        cx, cz = pos[3 * c], pos[3 * c + 2]
        cross = (bx - ax) * (cz - az) - (bz - az) * (cx - ax)
        if abs(cross) < 1e-9:
            continue  # a degenerate triangle at the inside of a bend
        # y up, x right, z towards the viewer: counter-clockwise from above is cross < 0.
        out += [a, b, c] if cross < 0 else [a, c, b]
    return out


def _paint(road, roads, lift, width=0.18, dash=3.0, gap=6.0):
    """Edge lines and a dashed middle line on an asphalt road, cut where another road's core
    crosses and short of an end in the open: (positions, normals, indices) or None."""
    half = road.width / 2
    pos, nor, idx = [], [], []

    def inside_other(x, z):
        return any(o is not road and min(_seg_dist(x, z, a, b) for a, b in zip(o.points, o.points[1:]))
                   < o.width / 2 + 0.6 for o in roads)

    def quad(p0, p1, side, o, w):
        k = len(pos) // 3
        for (x, z) in (p0, p1):
            for s in (-w / 2, w / 2):
                pos.extend([round(x + side[0] * (o + s), 3), round(lift, 3), round(z + side[1] * (o + s), 3)])
                nor.extend([0.0, 1.0, 0.0])
        idx.extend([k, k + 1, k + 3, k, k + 3, k + 2])

    for k in range(len(road.points) - 1):
        a, b = road.points[k], road.points[k + 1]
        d = _unit(b[0] - a[0], b[1] - a[1])
        side = (d[1], -d[0])
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        start = 12.0 if k == 0 else half
        end = length - (12.0 if k == len(road.points) - 2 else half)
        for o, on, off in ((-(half - 0.5), None, 0.0), (half - 0.5, None, 0.0), (0.0, dash, gap)):
            # The stretches of the line clear of other roads, metre by metre.
            runs, t0, t = [], None, start
            while t <= end:
                p = (a[0] + d[0] * t + side[0] * o, a[1] + d[1] * t + side[1] * o)
                if inside_other(*p):
                    if t0 is not None:
                        runs.append((t0, t - 1.0))
                    t0 = None
                elif t0 is None:
                    t0 = t
                t += 1.0
            if t0 is not None:
                runs.append((t0, min(end, t - 1.0)))
            for r0, r1 in runs:
                pieces = [(r0, r1)] if on is None else [
                    (u, min(r1, u + on)) for u in _frange(r0, r1, on + off)]
                for u0, u1 in pieces:
                    if u1 - u0 > 0.5:
                        quad((a[0] + d[0] * u0, a[1] + d[1] * u0),
                             (a[0] + d[0] * u1, a[1] + d[1] * u1), side, o, width)
    if not idx:
        return None
    return pos, nor, _facing_up(pos, idx)


# --- water ----------------------------------------------------------------------------------

def water_model(terrain):
    """The water surfaces: the river and its pond, and the creeks, each a little below the
    banks, their edges under the ground around them."""
    g = glb.Glb()
    mat = g.material("Water", color=(0.2, 0.45, 0.62, 0.82), roughness=0.08, blend=True)
    names = []

    def strip(name, line, half, level):
        pos, nor, uvs, idx = [], [], [], []
        for k, (x, z) in enumerate(line):
            if k + 1 < len(line):
                d = _unit(line[k + 1][0] - x, line[k + 1][1] - z)
            side = (d[1], -d[0])
            y = level(x, z)
            for s in (-half, half):
                px, pz = x + side[0] * s, z + side[1] * s
                pos += [round(px, 3), round(y, 3), round(pz, 3)]
                nor += [0.0, 1.0, 0.0]
                uvs += [round(px / 8.0, 3), round(pz / 8.0, 3)]
        for k in range(len(line) - 1):
            a = 2 * k
            idx += [a, a + 1, a + 3, a, a + 3, a + 2]
        g.node(name, g.mesh(name, mat, pos, nor, _facing_up(pos, idx), uvs=uvs))
        names.append(name)

    river = [(440.0, z) for z in range(1300, -121, -20)]
    strip("River", river, 26.0, lambda x, z: WATER_Y)
    # The pond: rows across its ellipse.
    pond = [(x, -100.0) for x in range(418, 522, 8)]
    strip("Pond", pond, 34.0, lambda x, z: WATER_Y)
    for name, (pts, width, depth) in CREEKS.items():
        line = []
        for a, b in zip(pts, pts[1:]):
            n = max(1, int(math.hypot(b[0] - a[0], b[1] - a[1]) // 6))
            line += [(a[0] + (b[0] - a[0]) * t / n, a[1] + (b[1] - a[1]) * t / n) for t in range(n)]
        line.append(pts[-1])
        # The surface follows the bed 0.6 m up (a creek runs down the land).
        strip(name, line, width * 0.42, lambda x, z: terrain.height(x, z) + depth * 0.62)
    return g.bytes(), names


# --- bridges ---------------------------------------------------------------------------------

CONCRETE = "#B9B4AA"
RAIL = "#8D99A6"


def bridges(roads):
    """Where a creek passes under a road: the deck's edge beams and railings along both sides
    of the road over the creek, and the abutments on its banks. The deck is the road itself,
    at y = 0 (the ground the machines drive on): nothing here carries a collider."""
    from dsl import obj, mesh
    out = []
    for k, (name, at, yaw) in enumerate(BRIDGES):
        width = CREEKS[name][1]
        road = min(roads, key=lambda r: _polyline_dist(at[0], at[1], r.points))
        half = road.width / 2 + 0.9
        span = width + 6.0
        parts = []
        for side in (-1, 1):
            x = side * half
            parts += [mesh("box", (0.6, 1.3, span), CONCRETE, (x, -0.45, 0), material="concrete"),
                      mesh("box", (0.12, 0.12, span), RAIL, (x, 1.05, 0), material="steel"),
                      mesh("box", (0.1, 0.1, span), RAIL, (x, 0.6, 0), material="steel")]
            for k in range(int(span // 2.0) + 1):
                parts.append(mesh("box", (0.12, 0.9, 0.12), RAIL, (x, 0.6, -span / 2 + 2.0 * k),
                                  material="steel"))
            # The abutments at the creek's banks, and the wing walls under the beams.
            for end in (-1, 1):
                parts.append(mesh("box", (1.4, 3.4, 1.6), CONCRETE,
                                  (x, -1.6, end * (span / 2 - 0.8)), material="concrete"))
            parts.append(mesh("box", (0.5, 3.2, span - 2.0), "#A8A296", (x * 1.04, -1.7, 0),
                              material="concrete"))
        out.append(obj("Bridge%d" % k, pos=(at[0], 0, at[1]), rot=(0, yaw, 0), comps=parts))
    return out
