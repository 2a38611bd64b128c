# SPDX-License-Identifier: MIT
"""A small writer of glTF 2.0 binary files (.glb) for the meshes the generator makes
itself (terrain, roads, water): triangles with positions, normals and optional texture
coordinates, colours and terrain layer weights, in named nodes of one scene.

The output is byte for byte the same for the same input (the check that the committed
models are up to date compares bytes)."""

import array
import json
import struct
import sys

FLOAT, UBYTE, USHORT, UINT = 5126, 5121, 5123, 5125
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963


def _floats(values):
    a = array.array("f", values)
    if sys.byteorder != "little":
        a.byteswap()
    return a.tobytes()


class Glb:
    def __init__(self, generator="tools/scenegen"):
        self.doc = {"asset": {"version": "2.0", "generator": generator}, "scene": 0,
                    "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "materials": [],
                    "accessors": [], "bufferViews": []}
        self.blob = bytearray()

    def _view(self, data, target):
        while len(self.blob) % 4:
            self.blob.append(0)
        self.doc["bufferViews"].append({"buffer": 0, "byteOffset": len(self.blob),
                                        "byteLength": len(data), "target": target})
        self.blob += data
        return len(self.doc["bufferViews"]) - 1

    def _accessor(self, values, width, kind, bounds=False, normalized=False):
        """`values`: flat list, `width` components a vertex ("VEC3": 3)."""
        if kind == FLOAT:
            data = _floats(values)
        else:
            data = bytes(int(v) for v in values)
        view = self._view(data, ARRAY_BUFFER)
        acc = {"bufferView": view, "componentType": kind, "count": len(values) // width,
               "type": {1: "SCALAR", 2: "VEC2", 3: "VEC3", 4: "VEC4"}[width]}
        if normalized:
            acc["normalized"] = True
        if bounds:
            # The bounds of the stored (single precision) values.
            stored = array.array("f", values)
            acc["min"] = [min(stored[i::width]) for i in range(width)]
            acc["max"] = [max(stored[i::width]) for i in range(width)]
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    def _indices(self, indices, count):
        if count < 65536:
            a = array.array("H", indices)
            kind = USHORT
        else:
            a = array.array("I", indices)
            kind = UINT
        if sys.byteorder != "little":
            a.byteswap()
        view = self._view(a.tobytes(), ELEMENT_ARRAY_BUFFER)
        self.doc["accessors"].append({"bufferView": view, "componentType": kind,
                                      "count": len(indices), "type": "SCALAR"})
        return len(self.doc["accessors"]) - 1

    def material(self, name, color=(1, 1, 1, 1), roughness=0.9, metallic=0.0, layers=None,
                 blend=False, emissive=None, double_sided=False):
        m = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": [round(c, 4) for c in color],
                                                    "metallicFactor": metallic,
                                                    "roughnessFactor": roughness}}
        if blend:
            m["alphaMode"] = "BLEND"
        if emissive:
            m["emissiveFactor"] = list(emissive)
        if double_sided:
            m["doubleSided"] = True
        if layers:
            m["extras"] = {"quarry": {"layers": list(layers)}}
        self.doc["materials"].append(m)
        return len(self.doc["materials"]) - 1

    def mesh(self, name, material, positions, normals, indices, uvs=None, colors=None,
             layers=None):
        """Flat lists: positions and normals 3 a vertex, uvs 2, colors 4 (0..255, stored as
        normalized bytes), layers 4 (the weights of the material's layers, 0..1, stored as
        normalized bytes)."""
        count = len(positions) // 3
        attrs = {"POSITION": self._accessor(positions, 3, FLOAT, bounds=True),
                 "NORMAL": self._accessor(normals, 3, FLOAT)}
        if uvs is not None:
            attrs["TEXCOORD_0"] = self._accessor(uvs, 2, FLOAT)
        if colors is not None:
            attrs["COLOR_0"] = self._accessor(colors, 4, UBYTE, normalized=True)
        if layers is not None:
            # Weights 0..1 as normalized bytes (a quarter of the floats' room).
            attrs["_LAYERS"] = self._accessor([min(255, max(0, int(round(w * 255)))) for w in layers],
                                              4, UBYTE, normalized=True)
        prim = {"attributes": attrs, "indices": self._indices(indices, count),
                "material": material, "mode": 4}
        self.doc["meshes"].append({"name": name, "primitives": [prim]})
        return len(self.doc["meshes"]) - 1

    def node(self, name, mesh=None, translation=None, children=None, top=True):
        n = {"name": name}
        if mesh is not None:
            n["mesh"] = mesh
        if translation:
            n["translation"] = list(translation)
        if children:
            n["children"] = list(children)
        self.doc["nodes"].append(n)
        k = len(self.doc["nodes"]) - 1
        if top:
            self.doc["scenes"][0]["nodes"].append(k)
        return k

    def bytes(self):
        while len(self.blob) % 4:
            self.blob.append(0)
        self.doc["buffers"] = [{"byteLength": len(self.blob)}]
        text = json.dumps(self.doc, separators=(",", ":"), sort_keys=True).encode()
        text += b" " * ((4 - len(text) % 4) % 4)
        total = 12 + 8 + len(text) + 8 + len(self.blob)
        return (struct.pack("<4sII", b"glTF", 2, total) +
                struct.pack("<I4s", len(text), b"JSON") + text +
                struct.pack("<I4s", len(self.blob), b"BIN\0") + bytes(self.blob))
