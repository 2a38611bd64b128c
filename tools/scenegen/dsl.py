# SPDX-License-Identifier: MIT
"""A small vocabulary for writing Quarry's scene files in Python.

Every function returns plain dicts in the shape of assets/README.md; `write` dumps
them as JSON. Colours follow the game's palette (game-design.md)."""

import json
import math
import os

ACCENT = "#F2B705"      # safety yellow: buttons, machines
PANEL = "#1F2A36E6"     # panels at 90 % opacity
DANGER = "#E5484D"
SUCCESS = "#3FB950"
WHITE = "#FFFFFF"
DARK = "#1B1F24"
GREY = "#333333"
SAND = "#C8A26B"
ROAD = "#8B6B45"
COAL = "#1E1E1E"
COAL_LIT = "#2E2E2E"  # the lumps that catch the light
DIAMOND = "#5FE3F5"


def obj(name, *, tag=None, active=True, pos=None, rot=None, scale=None, comps=(), children=()):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if pos is not None:
        o["position"] = list(pos)
    if rot is not None:
        o["rotation"] = list(rot)
    if scale is not None:
        o["scale"] = list(scale)
    if comps:
        o["components"] = [c for c in comps if c]
    if children:
        o["children"] = [c for c in children if c]
    return o


def comp(type_, **fields):
    c = {"type": type_}
    c.update({k: v for k, v in fields.items() if v is not None})
    return c


def instance(template, *, name=None, pos=None, rot=None, active=None, tag=None, override=None,
             children=()):
    o = {"template": template}
    if name:
        o["name"] = name
    if pos is not None:
        o["position"] = list(pos)
    if rot is not None:
        o["rotation"] = list(rot)
    if active is not None:
        o["active"] = active
    if tag:
        o["tag"] = tag
    if override:
        o["override"] = override
    if children:
        o["children"] = list(children)
    return o


# --- UI -----------------------------------------------------------------------------

# The layers of a canvas (each panel's UIRect sortOrder among its siblings), bottom to top,
# so that which panel is on top, and which takes a press, never hangs on the order in which
# a scene is built:
FADE = -20     # a transition's full-screen fade: over the view, under all the rest
INFORM = -10   # hints and messages that only inform: presses pass through them
CONTROLS = 0   # the controls of the screen (the default)
ANSWER = 20    # the panels the player must answer (raised when shown: the last one on top;
               # modal, most of them: while one is up nothing under it takes a press)
LOADING = 40   # a loading screen: over everything, takes every press

# For a template instance that is a panel to answer.
ANSWER_OVERRIDE = {"": {"components": {"UIRect": {"sortOrder": ANSWER, "raiseWhenShown": True}}}}

def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, stretch=False, layer=None,
         raise_shown=None, press_through=None, modal=None):
    """`layer`: the sortOrder among siblings (higher on top); `raise_shown`: among siblings of
    one layer, the one shown last lies on top; `press_through`: presses pass through it;
    `modal`: while it is shown nothing under it takes a press (it dims what it covers)."""
    order = dict(sortOrder=layer, raiseWhenShown=raise_shown, pressThrough=press_through,
                 modal=modal)
    if stretch:
        return comp("UIRect", anchorMin=[0, 0], anchorMax=[1, 1], pivot=[0.5, 0.5],
                    position=[0, 0], size=list(size) if size != (100, 100) else [0, 0], **order)
    a = list(anchor)
    return comp("UIRect", anchorMin=a, anchorMax=a, pivot=list(pivot or anchor),
                position=list(pos), size=list(size), **order)


def ui(name, *, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, stretch=False,
       comps=(), children=(), active=True, tag=None, layer=None, raise_shown=None,
       press_through=None, modal=None):
    return obj(name, tag=tag, active=active,
               comps=[rect(anchor, pos, size, pivot, stretch, layer, raise_shown, press_through,
                           modal)] + list(comps), children=children)


def image(color=WHITE, sprite=None, fill=None, radius=None, fill_amount=None, raycast=None):
    fills = {None: None, "h": 1, "v": 2, "radial": 3}
    return comp("Image", color=color, sprite=sprite, fillMethod=fills[fill],
                cornerRadius=radius, fillAmount=fill_amount, raycastTarget=raycast)


def text(s, size=28, color=WHITE, align=1, bold=None):
    return comp("Text", text=s, fontSize=size, color=color, align=align, bold=bold)


def call(target, op, arg=None):
    b = {"target": target, "call": op}
    if arg is not None:
        b["arg"] = arg
    return b


def button(name, label, *, on_click=(), on_press=(), on_release=(), anchor=(0.5, 0.5),
           pos=(0, 0), size=(220, 72), color=ACCENT, text_color=DARK, sprite=None, font=28,
           interactable=None, active=True, extra_children=(), extra_comps=()):
    fields = {}
    if on_click:
        fields["onClick"] = list(on_click)
    if on_press:
        fields["onPress"] = list(on_press)
    if on_release:
        fields["onRelease"] = list(on_release)
    if interactable is not None:
        fields["interactable"] = interactable
    kids = []
    if label:
        kids.append(ui("Label", stretch=True, comps=[text(label, font, text_color, bold=True)]))
    kids.extend(extra_children)
    return ui(name, anchor=anchor, pos=pos, size=size, active=active,
              comps=[image(color, sprite=sprite, radius=14), comp("Button", **fields)] +
              list(extra_comps), children=kids)


def label(name, s, *, anchor=(0.5, 0.5), pos=(0, 0), size=(600, 60), font=28, color=WHITE,
          align=1, bold=None, active=True, extra=()):
    return ui(name, anchor=anchor, pos=pos, size=size, active=active,
              comps=[text(s, font, color, align, bold)] + list(extra))


def panel(name, *, size=(760, 440), children=(), active=False, color=PANEL, anchor=(0.5, 0.5),
          pos=(0, 0), comps=(), layer=None, raise_shown=None, modal=None):
    return ui(name, anchor=anchor, pos=pos, size=size, active=active, layer=layer,
              raise_shown=raise_shown, modal=modal, comps=[image(color, radius=24)] + list(comps),
              children=children)


def canvas(name, children, sort=0, comps=()):
    return obj(name, comps=[comp("Canvas", sortOrder=sort)] + list(comps), children=children)


# --- 3D -----------------------------------------------------------------------------

def mesh(shape, size, color, offset=None, emissive=None, detail=None):
    """detail: 1 left out at the low quality preset, 2 drawn at the high preset only."""
    shapes = {"box": 0, "sphere": 1, "cylinder": 2, "capsule": 3, "cone": 4, "plane": 5,
              "gem": 6}
    return comp("MeshRenderer", shape=shapes[shape], size=list(size), color=color,
                offset=list(offset) if offset else None, emissive=emissive,
                detail=detail or None)


def coal_lumps(half, top, shape="flat", n=7, lump=0.6, unit=1.0, offset=(0, 0, 0)):
    """Lumps of coal over a heap or a load, so that it reads as coal and not as a black slab:
    `half` its half width and length (x, z), `top` the height of its top above `offset`,
    `shape` how the top falls towards its edge ("flat" a load's level top, "dome", "cone"),
    `lump` the lumps' mean size. In metres at the scale `unit` of the object they belong to
    (they shrink and grow with it). Left out at the low quality preset."""
    out = []
    for k in range(n):
        r = math.sqrt((k + 0.5) / n) * 0.85
        a = k * 2.39996  # the golden angle: spread evenly over the top
        fall = {"flat": 1.0, "dome": math.sqrt(1 - r * r), "cone": 1 - r}[shape]
        p = (offset[0] + r * math.cos(a) * half[0], offset[1] + top * fall,
             offset[2] + r * math.sin(a) * half[1])
        s = lump * (0.75 + 0.5 * ((k * 3) % 5) / 4)
        out.append(obj("Lump%d" % k, pos=tuple(round(v / unit, 6) for v in p), rot=(0, 37 * k, 0),
                       comps=[mesh("sphere", tuple(round(v / unit, 6) for v in (s * 1.15, s * 0.7, s)),
                                   COAL_LIT if k % 2 else COAL, detail=1)]))
    return out


def box_collider(size, center=None, trigger=None):
    return comp("Collider", shape=0, size=list(size), center=list(center) if center else None,
                isTrigger=trigger)


# The first key of every file the generator writes: what wrote it, so that nobody edits it
# by hand (the next run would undo the change).
GENERATED = "by tools/scenegen/build.py from tools/scenegen/*.py and assets/levels.json: " \
            "change those and run it again"


def _flat(value):
    """A number, string, bool or null, or an array of numbers."""
    if isinstance(value, (list, tuple)):
        return all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in value)
    return not isinstance(value, dict)


def dumps(value, depth=0):
    """JSON with one key or item a line, indented by one space a level, except that an
    array of numbers (a position, a size) stays on one line, and so do an array of strings
    and an object of such values (a component, a walkthrough step) that fit in 100 columns: a change to a level
    reads as the few lines it changes."""
    pad = " " * (depth + 1)
    if isinstance(value, dict):
        if not value:
            return "{}"
        if all(_flat(v) for v in value.values()):
            line = "{" + ", ".join("%s: %s" % (json.dumps(k), dumps(v)) for k, v in value.items()) + "}"
            if len(line) + depth <= 100:
                return line
        items = ["%s%s: %s" % (pad, json.dumps(k), dumps(v, depth + 1)) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * depth + "}"
    if isinstance(value, (list, tuple)):
        if not any(isinstance(v, (dict, list, tuple)) for v in value):
            line = "[" + ", ".join(json.dumps(v) for v in value) + "]"
            if _flat(value) or len(line) + depth <= 100:
                return line
        items = [pad + dumps(v, depth + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * depth + "]"
    return json.dumps(value)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dumps({"generated": GENERATED, **data}) + "\n")
