# SPDX-License-Identifier: MIT
"""Model files: a tree of named nodes with meshes, written as glTF 2.0 binary (.glb).

A Node is a joint (a place and a turn) or a piece (it also carries a Geo). Pieces that
share a `key` share one mesh in the file (the four tyres of a truck). Before writing,
every mesh gets ambient occlusion baked into COLOR_0 from its own triangles and, for a
piece that stands near the ground, the ground under it."""

import json
import struct

import ao
import mesh as m


class Node:
    def __init__(self, name, pos=(0, 0, 0), rot=None, geo=None, children=(), key=None,
                 ground=True, scale=None, quat=None):
        self.name = name
        self.pos = tuple(pos)
        self.quat = quat if quat is not None else m.quat_euler(rot)
        self.scale = scale
        self.geo = geo
        self.children = [c for c in children if c is not None]
        self.key = key
        self.ground = ground  # the ground (y = 0 of the model) shades this piece

    def add(self, *children):
        self.children += [c for c in children if c is not None]
        return self

    def find(self, name):
        if self.name == name:
            return self
        for c in self.children:
            f = c.find(name)
            if f:
                return f
        return None

    def walk(self, xf=None):
        """(node, its transform in the model) for this node and all below it."""
        own = m.Xform(self.pos, quat=self.quat)
        xf = own if xf is None else own.then(xf)
        yield self, xf
        for c in self.children:
            yield from c.walk(xf)


def _r(v, digits=6):
    r = round(float(v), digits)
    return 0.0 if r == 0 else r


def _pad(data, fill):
    return data + fill * ((4 - len(data) % 4) % 4)


class Writer:
    def __init__(self, materials):
        self.materials = materials  # name -> materials.Material
        self.bin = bytearray()
        self.views, self.accessors = [], []

    def _view(self, data, target=None):
        self.bin += bytes((4 - len(self.bin) % 4) % 4)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin += data
        self.views.append(view)
        return len(self.views) - 1

    def _accessor(self, data, ctype, count, kind, normalized=False, bounds=None, target=34962):
        acc = {"bufferView": self._view(data, target), "componentType": ctype, "count": count,
               "type": kind}
        if normalized:
            acc["normalized"] = True
        if bounds:
            acc["min"], acc["max"] = bounds
        self.accessors.append(acc)
        return len(self.accessors) - 1

    def primitive(self, P, N, U, C, T, material, textured=True):
        # Millimetres, thousandths of a normal, a 10000th of a repeat: nothing shows, and
        # the repeated values compress well.
        flat_p = [_r(c, 3) for p in P for c in p]
        flat_n = [_r(c, 3) for n in m.norm_all(N) for c in n]
        flat_u = [_r(c, 4) for uv in U for c in uv]
        bounds = ([min(flat_p[i::3]) for i in range(3)], [max(flat_p[i::3]) for i in range(3)])
        attrs = {
            "POSITION": self._accessor(struct.pack("<%df" % len(flat_p), *flat_p), 5126, len(P),
                                       "VEC3", bounds=bounds),
            "NORMAL": self._accessor(struct.pack("<%df" % len(flat_n), *flat_n), 5126, len(P), "VEC3"),
            "COLOR_0": self._accessor(bytes(b for c in C for b in _shade(c)), 5121, len(P),
                                      "VEC4", normalized=True),
        }
        if textured:
            attrs["TEXCOORD_0"] = self._accessor(struct.pack("<%df" % len(flat_u), *flat_u), 5126,
                                                 len(P), "VEC2")
        flat_t = [i for t in T for i in t]
        if len(P) < 65536:
            idx = self._accessor(struct.pack("<%dH" % len(flat_t), *flat_t), 5123, len(flat_t),
                                 "SCALAR", target=34963)
        else:
            idx = self._accessor(struct.pack("<%dI" % len(flat_t), *flat_t), 5125, len(flat_t),
                                 "SCALAR", target=34963)
        return {"attributes": attrs, "indices": idx, "material": material}


def _shade(occlusion):
    """COLOR_0 of a vertex with that occlusion (0..255): the alpha is the occlusion (it
    darkens the sky's light), the colour a lighter share of it (contact shows in sunlight
    too, softly)."""
    soft = 255 - (255 - occlusion) * 3 // 10
    return (soft, soft, soft, occlusion)


def bake_geo(geo, ground):
    """COLOR_0 shades (0..255) for each material's vertices of the geo."""
    tris = []
    for P, N, U, T in geo.parts.values():
        tris += [(P[a], P[b], P[c]) for a, b, c in T]
    grid = ao.Grid(tris)
    out = {}
    for mat, (P, N, U, T) in geo.parts.items():
        if mat == "glass":
            out[mat] = [255] * len(P)  # glass stays as clear in a corner as in the open
            continue
        shades = ao.bake(P, N, grid, ground)
        out[mat] = [int(s * 255 + 0.5) for s in shades]
    return out


def write_glb(root, materials, extras=None):
    """The .glb bytes of the node tree `root`, its materials named in the table."""
    w = Writer(materials)
    nodes, meshes, mesh_of = [], [], {}
    used = []  # material names in first-use order

    def mat_index(name):
        if name not in used:
            used.append(name)
        return used.index(name)

    placed = {id(n): xf for n, xf in root.walk()}

    def build(node):
        entry = {"name": node.name}
        if any(abs(v) > 1e-9 for v in node.pos):
            entry["translation"] = [_r(v) for v in node.pos]
        if any(abs(v) > 1e-9 for v in node.quat[:3]):
            entry["rotation"] = [_r(v, 7) for v in node.quat]
        if node.scale:
            entry["scale"] = [_r(v) for v in node.scale]
        if node.geo is not None and node.geo.triangles():
            key = node.key or ("node", id(node))
            if key not in mesh_of:
                ground = None
                if node.ground:
                    inv = placed[id(node)].inverse()
                    up = m.norm(inv.vector((0, 1, 0)))
                    ground = (up, m.dot(up, inv.point((0, 0, 0))))
                shades = bake_geo(node.geo, ground)
                prims = []
                for mat, (P, N, U, T) in sorted(node.geo.parts.items()):
                    spec = materials[mat]
                    tile = spec.tile
                    UV = [(u / tile, v / tile) for u, v in U] if tile else U
                    prims.append(w.primitive(P, N, UV, shades[mat], T, mat_index(mat),
                                             textured=bool(spec.base or spec.normal)))
                meshes.append({"name": key if isinstance(key, str) else node.name,
                               "primitives": prims})
                mesh_of[key] = len(meshes) - 1
            entry["mesh"] = mesh_of[key]
        nodes.append(entry)
        index = len(nodes) - 1
        kids = [build(c) for c in node.children]
        if kids:
            entry["children"] = kids
        return index

    top = build(root)
    images, textures, mats = [], [], []

    def texture(pic):
        if pic not in images:
            images.append(pic)
            textures.append({"sampler": 0, "source": len(images) - 1})
        return images.index(pic)

    for name in used:
        mats.append(materials[name].gltf(texture))
    doc = {
        "asset": {"version": "2.0", "generator": "tools/artgen/build.py"},
        "scene": 0,
        "scenes": [{"nodes": [top]}],
        "nodes": nodes,
        "meshes": meshes,
        "materials": mats,
        "accessors": w.accessors,
        "bufferViews": w.views,
        "buffers": [{"byteLength": len(w.bin)}],
    }
    if extras:
        doc["asset"]["extras"] = extras
    if images:
        doc["images"] = [{"uri": "../textures/%s.png" % p} for p in images]
        doc["textures"] = textures
        doc["samplers"] = [{"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497}]
    js = _pad(json.dumps(doc, separators=(",", ":")).encode(), b" ")
    bn = _pad(bytes(w.bin), b"\0")
    total = 12 + 8 + len(js) + 8 + len(bn)
    return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(js), 0x4E4F534A) + js +
            struct.pack("<II", len(bn), 0x004E4942) + bn)


def read_glb(data):
    """(JSON document, binary chunk) of a .glb file."""
    magic, version, total = struct.unpack("<III", data[:12])
    if magic != 0x46546C67 or version != 2:
        raise ValueError("not a glTF 2.0 binary file")
    jl, jt = struct.unpack("<II", data[12:20])
    doc = json.loads(data[20:20 + jl])
    rest = data[20 + jl:]
    bin_ = b""
    if len(rest) >= 8:
        bl, bt = struct.unpack("<II", rest[:8])
        bin_ = rest[8:8 + bl]
    return doc, bin_
