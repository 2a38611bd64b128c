# SPDX-License-Identifier: MIT
"""The materials: each a base picture (or none), a normal map (or none), the metres one
repeat of its pictures covers, the colour it should show on average, and how rough and
metallic it is. The same table gives the models' glTF materials and assets/materials.json,
which the renderer lays on primitive shapes by world position.

`colour` is the surface's mean colour wanted (sRGB): for a grey detail picture the factor
is worked out from the picture's own mean, so that the surface averages that colour; a
picture with colours of its own keeps them (factor white) unless a colour is given."""

import math


def to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_srgb(c):
    c = max(0.0, min(1.0, c))
    return c * 12.92 if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055


def hex_rgb(s):
    return tuple(int(s[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


class Material:
    def __init__(self, name, base=None, normal=None, tile=1.0, colour=None, rough=0.8,
                 metal=0.0, alpha=None, emissive=None, double=False, normal_scale=1.0,
                 world=False, ripples=False):
        self.name = name
        self.base = base
        self.normal = normal
        self.tile = tile
        self.colour = colour
        self.rough = rough
        self.metal = metal
        self.alpha = alpha
        self.emissive = emissive
        self.double = double
        self.normal_scale = normal_scale
        self.world = world      # laid on primitives by world position (ground, roads)
        self.ripples = ripples  # water: the picture drifts across itself
        self.factor = (1.0, 1.0, 1.0)

    def settle(self, means):
        """Works out the colour factor from the mean linear colour of each picture."""
        want = hex_rgb(self.colour) if self.colour else None
        if self.base is None:
            self.factor = tuple(to_linear(c) for c in want) if want else (1.0, 1.0, 1.0)
            return
        if want is None:
            self.factor = (1.0, 1.0, 1.0)
            return
        mean = means[self.base]
        self.factor = tuple(min(1.0, to_linear(w) / max(mv, 1e-4)) for w, mv in zip(want, mean))

    def gltf(self, texture):
        pbr = {"baseColorFactor": [round(f, 5) for f in self.factor] + [self.alpha or 1.0],
               "metallicFactor": self.metal, "roughnessFactor": self.rough}
        if self.base:
            pbr["baseColorTexture"] = {"index": texture(self.base)}
        out = {"name": self.name, "pbrMetallicRoughness": pbr}
        if self.normal:
            out["normalTexture"] = {"index": texture(self.normal)}
            if self.normal_scale != 1.0:
                out["normalTexture"]["scale"] = self.normal_scale
        if self.emissive:
            out["emissiveFactor"] = [round(to_linear(c), 5) for c in hex_rgb(self.emissive)]
        if self.alpha is not None:
            out["alphaMode"] = "BLEND"
        if self.double:
            out["doubleSided"] = True
        return out

    def table_entry(self):
        """The entry of assets/materials.json (the colour in sRGB hex, as in the scenes)."""
        out = {"name": self.name}
        if self.base:
            out["baseColor"] = "textures/%s.png" % self.base
        if self.normal:
            out["normal"] = "textures/%s.png" % self.normal
        if self.tile:
            out["tile"] = self.tile
        out["roughness"] = self.rough
        out["metallic"] = self.metal
        rgb = "".join("%02X" % int(round(to_srgb(f) * 255)) for f in self.factor)
        out["color"] = "#" + rgb + ("%02X" % int(round(self.alpha * 255)) if self.alpha else "")
        if self.world:
            out["projection"] = "world"
        if self.ripples:
            out["ripples"] = True
        return out


def _all():
    M = Material
    return [
        # Ground and rock.
        M("sand", "sand", "sand_n", 2.0, "#C8A26B", 0.95, world=True),
        M("earth", "earth", "earth_n", 3.0, None, 0.95, world=True),
        M("dirt_road", "gravel", "gravel_n", 2.5, "#8B6B45", 0.92, world=True),
        M("gravel", "gravel", "gravel_n", 1.5, "#A8957A", 0.9, world=True),
        M("grass", "grass", None, 2.5, "#5E8A3C", 0.95, world=True),
        M("rock", "rock", "rock_n", 4.0, None, 0.9),
        M("rock_grey", "rock", "rock_n", 3.0, "#7A746B", 0.88),
        M("coal", "coal", "coal_n", 0.8, None, 0.4),
        M("water", "water", "water_n", 8.0, "#3D8FD6", 0.05, alpha=0.82, ripples=True, world=True),
        # Roads and buildings.
        M("asphalt", "asphalt", "asphalt_n", 4.0, "#505255", 0.85, world=True),
        M("concrete", "concrete", "concrete_n", 2.4, "#B9B4AA", 0.85, world=True),
        M("concrete_dark", "concrete", "concrete_n", 2.4, "#8E8A82", 0.88),
        M("brick", "brick", "brick_n", 0.9, None, 0.85),
        M("corrugated", "corrugated", "corrugated_n", 1.6, "#9AA3AD", 0.45, 0.6),
        M("corrugated_red", "corrugated", "corrugated_n", 1.6, "#A0522D", 0.55, 0.3),
        M("corrugated_blue", "corrugated", "corrugated_n", 1.6, "#3C6E9E", 0.5, 0.3),
        M("wood", "wood", "wood_n", 1.0, "#8A6A48", 0.8),
        M("window", "window", None, 1.0, None, 0.15),
        M("signs", "signs", None, 0, None, 0.5),
        M("boards", "boards", None, 0, None, 0.5),
        # Trees.
        M("bark", "bark", "bark_n", 1.0, "#6B4A2B", 0.9),
        M("foliage", "foliage", None, 1.5, None, 0.8),
        M("foliage_dark", "foliage", None, 1.5, "#3F6B34", 0.8),
        # Machines.
        M("paint_yellow", "metal_yellow", "metal_n", 1.5, None, 0.45, normal_scale=0.6),
        M("paint_grey", "metal_grey", "metal_n", 1.5, None, 0.5, normal_scale=0.6),
        M("paint_white", "metal_light", "metal_n", 1.5, "#E8E8E4", 0.45, normal_scale=0.6),
        M("paint_red", "metal_light", "metal_n", 1.5, "#C62828", 0.45, normal_scale=0.6),
        M("paint_blue", "metal_light", "metal_n", 1.5, "#2F5FA8", 0.45, normal_scale=0.6),
        M("paint_green", "metal_light", "metal_n", 1.5, "#3F7A46", 0.5, normal_scale=0.6),
        M("hazard", "hazard", None, 0.6, None, 0.5),
        M("steel", "steel", None, 1.0, "#9A9EA3", 0.4, 0.9),
        M("chrome", "steel", None, 1.0, "#D8DCE0", 0.15, 1.0),
        M("dark_steel", "steel", None, 1.0, "#3C3E40", 0.55, 0.8),
        M("worn_steel", "steel", None, 0.6, "#5C5E60", 0.6, 0.6),
        M("rubber", "rubber", None, 0.5, "#1C1C1C", 0.9),
        M("tyre", "tyre_tread", "tyre_n", 0, "#1E1E1E", 0.92),
        M("glass", "glass", None, 1.0, "#9CC9E8", 0.05, alpha=0.45),
        M("lamp", None, None, 1.0, "#FFF1B8", 0.2, emissive="#FFF1B8"),
        M("tail_lamp", None, None, 1.0, "#E5484D", 0.3, emissive="#B02020"),
        M("amber_lamp", None, None, 1.0, "#FFA726", 0.3, emissive="#E08010"),
        M("seat", "rubber", None, 0.4, "#2B2B2E", 0.8),
        M("canvas", "rubber", None, 0.6, "#C9B48A", 0.95),
        M("plastic_orange", None, None, 1.0, "#F26B1D", 0.5),
        M("plastic_white", None, None, 1.0, "#F2F2EE", 0.45),
        M("black", None, None, 1.0, "#151515", 0.7),
        # People.
        M("skin", None, None, 1.0, "#E0B48C", 0.7),
        M("hivis", None, None, 1.0, "#F5A623", 0.8),
        M("reflective", None, None, 1.0, "#E8EDE8", 0.35),
        M("denim", None, None, 1.0, "#2F4A73", 0.9),
        M("helmet", None, None, 1.0, "#F2B705", 0.4),
        M("boots", None, None, 1.0, "#3A2A1E", 0.8),
        # Cargo.
        M("cardboard", "wood", None, 1.0, "#B88A55", 0.9),
        M("diamond", None, None, 1.0, "#5FE3F5", 0.05, 0.2, emissive="#1F6B75"),
    ]


TABLE = {m.name: m for m in _all()}


def mean_linear(width, height, channels, samples):
    """The mean linear colour of a picture (grey counts for all three)."""
    lut = [to_linear(i / 255.0) for i in range(256)]
    count = width * height
    if channels in (1, 2):
        s = sum(lut[v] for v in samples[0::channels]) / count
        return (s, s, s)
    return tuple(sum(lut[v] for v in samples[k::channels]) / count for k in range(3))
