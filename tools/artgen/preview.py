#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws a model file into a PNG picture, without the game: a quick look at a model from
any side while it is being made.

    tools/artgen/preview.py MODEL.glb OUT.png [--yaw DEG] [--pitch DEG] [--size WxH]
                            [--node NAME] [--distance M]

A small software rasteriser: the sun and a sky / ground ambient, the textures (nearest
texel), the baked ambient occlusion, a ground grid; no shadows."""

import argparse
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gltf  # noqa: E402
import mesh as m  # noqa: E402
import png  # noqa: E402
from materials import to_linear, to_srgb  # noqa: E402

COMPONENTS = {5126: ("f", 4), 5123: ("H", 2), 5125: ("I", 4), 5121: ("B", 1)}
SIZES = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}


def accessor(doc, bin_, i):
    acc = doc["accessors"][i]
    view = doc["bufferViews"][acc["bufferView"]]
    fmt, size = COMPONENTS[acc["componentType"]]
    k = SIZES[acc["type"]]
    count = acc["count"]
    data = struct.unpack_from("<%d%s" % (count * k, fmt), bin_, view.get("byteOffset", 0))
    if acc.get("normalized"):
        data = [v / 255.0 for v in data]
    return [tuple(data[j * k:(j + 1) * k]) for j in range(count)] if k > 1 else list(data)


def node_xform(node):
    q = node.get("rotation", [0, 0, 0, 1])
    return m.Xform(node.get("translation", [0, 0, 0]), quat=tuple(q)), node.get("scale")


def load(path, only=None):
    data = open(path, "rb").read()
    doc, bin_ = gltf.read_glb(data)
    base = os.path.dirname(path)
    pics = {}
    tris = []

    def picture(tex_index):
        src = doc["textures"][tex_index]["source"]
        uri = doc["images"][src]["uri"]
        if uri not in pics:
            w, h, c, s = png.decode(open(os.path.join(base, uri), "rb").read())
            pics[uri] = (w, h, c, s)
        return pics[uri]

    def walk(i, xf, drawing):
        node = doc["nodes"][i]
        own, scale = node_xform(node)
        if only and node.get("name") == only:
            own, drawing = m.Xform(), True
        world = own.then(xf) if xf else own
        if "mesh" in node and drawing:
            for prim in doc["meshes"][node["mesh"]]["primitives"]:
                mat = doc["materials"][prim["material"]]
                pbr = mat.get("pbrMetallicRoughness", {})
                factor = pbr.get("baseColorFactor", [1, 1, 1, 1])
                tex = picture(pbr["baseColorTexture"]["index"]) if "baseColorTexture" in pbr else None
                emissive = mat.get("emissiveFactor")
                a = prim["attributes"]
                P = accessor(doc, bin_, a["POSITION"])
                N = accessor(doc, bin_, a["NORMAL"])
                U = accessor(doc, bin_, a["TEXCOORD_0"]) if "TEXCOORD_0" in a else [(0, 0)] * len(P)
                C = accessor(doc, bin_, a["COLOR_0"]) if "COLOR_0" in a else [(1, 1, 1, 1)] * len(P)
                I = accessor(doc, bin_, prim["indices"])
                if scale:
                    P = [(p[0] * scale[0], p[1] * scale[1], p[2] * scale[2]) for p in P]
                WP = [world.point(p) for p in P]
                WN = [world.vector(n) for n in N]
                for t in range(0, len(I), 3):
                    ids = I[t:t + 3]
                    tris.append(([WP[j] for j in ids], [WN[j] for j in ids], [U[j] for j in ids],
                                 [C[j][3] for j in ids], factor, tex, emissive,
                                 mat.get("alphaMode") == "BLEND"))
        for c in node.get("children", []):
            walk(c, world, drawing)

    for r in doc["scenes"][doc.get("scene", 0)]["nodes"]:
        walk(r, None, only is None)
    return tris


def render(tris, width, height, yaw, pitch, distance=None, target=None):
    pts = [p for t in tris for p in t[0]]
    lo = [min(p[i] for p in pts) for i in range(3)]
    hi = [max(p[i] for p in pts) for i in range(3)]
    centre = target or [(lo[i] + hi[i]) / 2 for i in range(3)]
    radius = max(hi[i] - lo[i] for i in range(3)) * 0.5
    dist = distance or radius * 3.2
    cy, sy = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    cp, sp = math.cos(math.radians(pitch)), math.sin(math.radians(pitch))
    eye = (centre[0] + dist * cp * sy, centre[1] + dist * sp, centre[2] + dist * cp * cy)
    fwd = m.norm(m.sub(centre, eye))
    right = m.norm(m.cross(fwd, (0, 1, 0)))
    up = m.cross(right, fwd)
    f = 1.0 / math.tan(math.radians(35) / 2)
    aspect = width / height
    sun = m.norm((0.45, 0.8, 0.35))
    zbuf = [1e30] * (width * height)
    col = [(0.0, 0.0, 0.0)] * (width * height)
    # Sky and a ground grid behind everything.
    for y in range(height):
        for x in range(width):
            ndc = ((x + 0.5) / width * 2 - 1, 1 - (y + 0.5) / height * 2)
            d = m.norm(m.add(m.add(fwd, m.mul(right, ndc[0] * aspect / f)), m.mul(up, ndc[1] / f)))
            if d[1] < -1e-3:
                t = -eye[1] / d[1]
                gx, gz = eye[0] + d[0] * t, eye[2] + d[2] * t
                line = (abs(gx - round(gx)) < 0.02 or abs(gz - round(gz)) < 0.02)
                g = 0.32 if line else 0.42
                col[y * width + x] = (g, g * 0.95, g * 0.85)
            else:
                s = min(1.0, d[1] * 3)
                col[y * width + x] = (0.55 + 0.2 * s, 0.72 + 0.1 * s, 0.88 + 0.05 * s)

    def project(p):
        v = m.sub(p, eye)
        z = m.dot(v, fwd)
        if z < 0.05:
            return None
        return ((m.dot(v, right) * f / aspect / z * 0.5 + 0.5) * width,
                (0.5 - m.dot(v, up) * f / z * 0.5) * height, z)

    order = sorted(range(len(tris)), key=lambda i: tris[i][7])  # opaque first, then glass
    for ti in order:
        P, N, U, C, factor, tex, emissive, blend = tris[ti]
        s = [project(p) for p in P]
        if None in s:
            continue
        (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = s
        area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
        if abs(area) < 1e-9:
            continue
        minx, maxx = max(0, int(min(x0, x1, x2))), min(width - 1, int(max(x0, x1, x2)) + 1)
        miny, maxy = max(0, int(min(y0, y1, y2))), min(height - 1, int(max(y0, y1, y2)) + 1)
        for y in range(miny, maxy + 1):
            py = y + 0.5
            for x in range(minx, maxx + 1):
                px = x + 0.5
                w0 = ((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) / area
                w1 = ((x2 - px) * (y0 - py) - (x0 - px) * (y2 - py)) / area
                w2 = 1 - w0 - w1
                if w0 < 0 or w1 < 0 or w2 < 0:
                    continue
                iz = w0 / z0 + w1 / z1 + w2 / z2
                z = 1 / iz
                i = y * width + x
                if z >= zbuf[i]:
                    continue
                a0, a1, a2 = w0 / z0 * z, w1 / z1 * z, w2 / z2 * z
                n = m.norm(m.add(m.add(m.mul(N[0], a0), m.mul(N[1], a1)), m.mul(N[2], a2)))
                if m.dot(n, m.sub(eye, P[0])) < 0:
                    n = m.mul(n, -1)
                ao = C[0] * a0 + C[1] * a1 + C[2] * a2
                base = [to_linear(1.0)] * 3
                alpha = factor[3]
                if tex:
                    u = U[0][0] * a0 + U[1][0] * a1 + U[2][0] * a2
                    v = U[0][1] * a0 + U[1][1] * a1 + U[2][1] * a2
                    tw, th, tc, ts = tex
                    k = ((int(v * th) % th) * tw + int(u * tw) % tw) * tc
                    if tc <= 2:
                        base = [to_linear(ts[k] / 255.0)] * 3
                    else:
                        base = [to_linear(ts[k + j] / 255.0) for j in range(3)]
                    if tc in (2, 4):
                        alpha *= ts[k + tc - 1] / 255.0
                lit = max(0.0, m.dot(n, sun)) * 2.2
                hemi = 0.35 + 0.25 * n[1]
                c = [base[j] * factor[j] * (lit + hemi) * ao for j in range(3)]
                if emissive:
                    c = [c[j] + emissive[j] * 1.5 for j in range(3)]
                c = [to_srgb(v / (1 + v * 0.35)) for v in c]
                if blend:
                    old = col[i]
                    col[i] = tuple(old[j] * (1 - alpha) + c[j] * alpha for j in range(3))
                else:
                    col[i] = tuple(c)
                    zbuf[i] = z
    out = bytearray()
    for c in col:
        out += bytes(max(0, min(255, int(v * 255 + 0.5))) for v in c)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("model")
    ap.add_argument("out")
    ap.add_argument("--yaw", type=float, default=35)
    ap.add_argument("--pitch", type=float, default=22)
    ap.add_argument("--size", default="480x360")
    ap.add_argument("--node")
    ap.add_argument("--distance", type=float)
    a = ap.parse_args()
    w, h = (int(v) for v in a.size.split("x"))
    tris = load(a.model, a.node)
    pix = render(tris, w, h, a.yaw, a.pitch, a.distance)
    with open(a.out, "wb") as f:
        f.write(png.encode(w, h, 3, pix))


if __name__ == "__main__":
    main()
