#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Takes a model changed in a modelling tool (Blender's glTF Binary export, say) into the
game.

    tools/artgen/adopt.py EXPORTED.glb NAME

The game reads pictures from assets/textures/ and refuses pictures inside the model file,
which is how a .glb export carries them. This writes assets/models/NAME.glb with each
embedded picture taken out: one that is a picture of assets/textures/ (by its name, as the
tool keeps it) is pointed at that file; any other PNG is saved as
assets/textures/NAME_<picture>.png. The binary chunk is packed again without them. It then
checks that every node the scenes and templates draw from models/NAME.glb is still in the
model, and refuses the file (writing nothing) when one is missing or a picture is not a PNG.

A model written this way is no longer the generator's: tools/artgen/build.py leaves it as it
is and the artgen_up_to_date test does not compare it. Delete it and run the generator to go
back to the generated model."""

import json
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import gltf  # noqa: E402
import png  # noqa: E402

ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))


class AdoptError(Exception):
    pass


def drawn_nodes(assets, model):
    """The node names the scene files draw from `model` ("models/NAME.glb")."""
    names = set()

    def walk(v):
        if isinstance(v, dict):
            if v.get("type") == "MeshRenderer" and v.get("model") == model and v.get("node"):
                names.add(v["node"])
            for x in v.values():
                walk(x)
        elif isinstance(v, list):
            for x in v:
                walk(x)

    for sub in ("scenes", "templates"):
        for folder, _, files in os.walk(os.path.join(assets, sub)):
            for f in files:
                if f.endswith(".json"):
                    with open(os.path.join(folder, f)) as fh:
                        walk(json.load(fh))
    return names


def adopt(data, name, assets=ASSETS):
    """The adopted .glb bytes of `data` for models/NAME.glb and the pictures to write
    ({path under assets: bytes}). Raises AdoptError."""
    doc, bin_ = gltf.read_glb(data)
    views = doc.get("bufferViews", [])
    pictures = {}
    for i, image in enumerate(doc.get("images", [])):
        if "bufferView" not in image:
            continue
        view = views[image["bufferView"]]
        start = view.get("byteOffset", 0)
        blob = bin_[start:start + view["byteLength"]]
        label = image.get("name") or "picture%d" % i
        if not blob.startswith(b"\x89PNG"):
            raise AdoptError("picture %r is not a PNG: export the pictures as PNG" % label)
        own = os.path.join(assets, "textures", label + ".png")
        if os.path.exists(own):
            uri = "../textures/%s.png" % label
        else:
            rel = "textures/%s_%s.png" % (name, label)
            pictures[rel] = blob
            uri = "../" + rel
        doc["images"][i] = {"uri": uri, **({"name": image["name"]} if "name" in image else {})}
    # Pack the binary chunk again with only the views something still points at.
    used = sorted({acc["bufferView"] for acc in doc.get("accessors", []) if "bufferView" in acc})
    remap, packed = {}, bytearray()
    for old in used:
        view = dict(views[old])
        start = view.get("byteOffset", 0)
        packed += bytes((4 - len(packed) % 4) % 4)
        chunk = bin_[start:start + view["byteLength"]]
        view["byteOffset"] = len(packed)
        view["buffer"] = 0
        packed += chunk
        remap[old] = len(remap)
        views[old] = view
    doc["bufferViews"] = [views[old] for old in used]
    for acc in doc.get("accessors", []):
        if "bufferView" in acc:
            acc["bufferView"] = remap[acc["bufferView"]]
    doc["buffers"] = [{"byteLength": len(packed)}]
    have = {n.get("name") for n in doc.get("nodes", [])}
    missing = sorted(drawn_nodes(assets, "models/%s.glb" % name) - have)
    if missing:
        raise AdoptError("the scenes draw node%s %s of models/%s.glb, which the model no longer "
                         "has: keep the names of the parts" % ("s" if len(missing) > 1 else "",
                                                               ", ".join(missing), name))
    js = json.dumps(doc, separators=(",", ":")).encode()
    js += b" " * ((4 - len(js) % 4) % 4)
    bn = bytes(packed) + bytes((4 - len(packed) % 4) % 4)
    total = 12 + 8 + len(js) + 8 + len(bn)
    out = (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(js), 0x4E4F534A) + js +
           struct.pack("<II", len(bn), 0x004E4942) + bn)
    return out, pictures


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: tools/artgen/adopt.py EXPORTED.glb NAME")
    source, name = argv
    try:
        with open(source, "rb") as f:
            out, pictures = adopt(f.read(), name)
    except (OSError, ValueError, AdoptError) as e:
        sys.exit("adopt: %s: %s" % (source, e))
    for rel, blob in pictures.items():
        with open(os.path.join(ASSETS, rel), "wb") as f:
            f.write(blob)
    with open(os.path.join(ASSETS, "models", name + ".glb"), "wb") as f:
        f.write(out)
    print("adopt: wrote assets/models/%s.glb%s" % (
        name, "".join(", assets/" + rel for rel in pictures)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
