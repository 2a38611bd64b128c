# SPDX-License-Identifier: MIT
"""Life on the site, for the eye only (ParticleEmitter: nothing in the game reads it): dust
behind wheels and tracks, exhaust with the throttle, chips and dust from the drill, sparks
from the blade, coal pouring where the game moves it (the scoop filling at a pile, a truck's
load growing, a dumper's load sliding out), the diamond plant's glow."""

from dsl import *

DUST = "#C9B28C"


def emitter(name, pos=(0, 0, 0), **fields):
    return obj(name, pos=pos, comps=[comp("ParticleEmitter", **fields)])


# Dust and exhaust stay where they are thrown while the machine drives on: they die before
# the follow camera, 13 m behind, reaches them (a cloud the camera passes through fills the
# picture and costs a software renderer dearly).
def dust(name, pos, full_speed, rate=10, size=(0.5, 1.6)):
    """Dust thrown up behind a wheel or a track, the faster the more."""
    return emitter(name, pos, rate=rate, lifetime=0.8, speed=1.2, direction=[0, 0.7, -0.5],
                   spread=35, radius=0.4, sizeStart=size[0], sizeEnd=size[1],
                   colorStart=DUST + "70", colorEnd=DUST + "00", gravity=-0.25, drag=1.2,
                   driver=1, driverFull=full_speed)


def exhaust(name, pos, up=(0, 1, 0), rate=12):
    """Exhaust from the pipe, with the throttle."""
    return emitter(name, pos, rate=rate, lifetime=0.8, speed=1.8, direction=list(up), spread=12,
                   sizeStart=0.15, sizeEnd=0.8, colorStart="#3A3A3A80", colorEnd="#8A8A8A00",
                   gravity=-1.2, drag=0.8, driver=2, driverFull=0.6)


# Per machine template: where its exhaust leaves it, where its rear wheels or tracks throw
# dust (local to the machine's root, +z ahead), and the speed of the thickest dust.
MACHINES = {
    "templates/machines/worker_truck": ((0.8, 0.5, -3.0), (0, 0, -1), [(1.0, 0.2, -2.3), (-1.0, 0.2, -2.3)], 12),
    "templates/machines/transporter": ((1.1, 3.8, 4.6), (0, 1, 0), [(1.1, 0.2, -5.3), (-1.1, 0.2, -5.3)], 9),
    "templates/machines/excavator_drill": ((0.8, 2.6, -1.6), (0, 1, 0), [(1.2, 0.1, -1.9), (-1.2, 0.1, -1.9)], 3),
    "templates/machines/excavator_drill2": ((0.8, 2.6, -1.6), (0, 1, 0), [(1.2, 0.1, -1.9), (-1.2, 0.1, -1.9)], 3),
    "templates/machines/excavator_blade": ((0.8, 2.6, -1.6), (0, 1, 0), [(1.2, 0.1, -1.9), (-1.2, 0.1, -1.9)], 3),
    "templates/machines/excavator_bucket": ((0.8, 2.6, -1.6), (0, 1, 0), [(1.2, 0.1, -1.9), (-1.2, 0.1, -1.9)], 3),
    "templates/machines/wheel_loader": ((0.6, 3.0, -2.3), (0, 1, 0), [(1.15, 0.2, -2.2), (-1.15, 0.2, -2.2)], 6),
    "templates/machines/dumper": ((1.2, 2.9, 2.3), (0, 1, 0), [(1.25, 0.2, -3.3), (-1.25, 0.2, -3.3)], 10),
    "templates/machines/dumper_empty": ((1.2, 2.9, 2.3), (0, 1, 0), [(1.25, 0.2, -3.3), (-1.25, 0.2, -3.3)], 10),
    "templates/machines/ai_car": ((0.5, 0.3, -2.2), (0, 0, -1), [(0.0, 0.2, -2.0)], 10),
}


def machine_life(template):
    """The exhaust and dust of a machine of that template, as children of its root."""
    if template not in MACHINES:
        return []
    pipe, up, wheels, speed = MACHINES[template]
    kids = [exhaust("Exhaust", pipe, up)]
    kids += [dust("Dust%d" % k, p, speed) for k, p in enumerate(wheels)]
    return [obj("Life", children=kids)]


def pour(name, pos, source, rate=60, down=(0, -1, 0), radius=0.6, full=60):
    """Coal pouring while `source` (the load the game scales) changes: lumps and dust."""
    return emitter(name, pos, rate=rate, lifetime=1.1, speed=1.5, direction=list(down), spread=25,
                   radius=radius, sizeStart=0.28, sizeEnd=0.5, colorStart="#202020F0",
                   colorEnd="#303030A0", gravity=9.0, drag=0.2, driver=6, driverFull=full,
                   source=source)


def scoop_dust(name, pos, source, full=20):
    """Coal dust kicked up at a pile while the scoop takes it."""
    return emitter(name, pos, rate=30, lifetime=1.6, speed=1.0, direction=[0, 1, 0], spread=60,
                   radius=1.4, sizeStart=0.6, sizeEnd=2.4, colorStart="#3A363280",
                   colorEnd="#5A554F00", gravity=-0.3, drag=1.0, driver=6, driverFull=full,
                   source=source)


def chips_fx():
    """Thrown each frame the drill bites a rock (the Drilling's debris template, which is
    gone 0.75 s later: so are its particles): a puff of rock dust and grit falling away."""
    return [emitter("Dust", burst=2, rate=0, lifetime=0.7, speed=1.6, direction=[0, 1, 0],
                    spread=70, radius=0.3, sizeStart=0.4, sizeEnd=1.6,
                    colorStart="#B9AE9E90", colorEnd="#B9AE9E00", gravity=-0.2, drag=1.5),
            emitter("Grit", burst=3, rate=0, lifetime=0.6, speed=3.2, direction=[0, 1, 0],
                    spread=80, sizeStart=0.09, sizeEnd=0.06, colorStart="#6E6558FF",
                    colorEnd="#6E655880", gravity=9.8)]


def sparks_fx():
    """Thrown each frame the blade bites a stone: bright sparks flying off, a little dust."""
    return [emitter("Sparks", burst=4, rate=0, lifetime=0.45, speed=6.0, direction=[0, 0.6, 1],
                    spread=55, sizeStart=0.12, sizeEnd=0.04, colorStart="#FFD27AFF",
                    colorEnd="#FF7A1A00", gravity=6.0, additive=True),
            emitter("Dust", burst=1, rate=0, lifetime=0.7, speed=1.2, direction=[0, 1, 0],
                    spread=60, radius=0.3, sizeStart=0.4, sizeEnd=1.4,
                    colorStart="#B9AE9E80", colorEnd="#B9AE9E00", gravity=-0.2, drag=1.5)]


def glow_rising(name, pos, color="#8FEFFA", rate=14):
    """Sparkles rising from where the diamonds grow (the cut scene's emission)."""
    return emitter(name, pos, rate=rate, lifetime=1.8, speed=0.8, direction=[0, 1, 0], spread=20,
                   radius=0.6, sizeStart=0.18, sizeEnd=0.05, colorStart=color + "E0",
                   colorEnd=color + "00", gravity=-0.6, additive=True)


def flames(name, pos, rate=40):
    """Fire bursting from the furnace's mouth (the cut scene's blast)."""
    return emitter(name, pos, rate=rate, lifetime=0.9, speed=2.4, direction=[0, 0.8, -1],
                   spread=25, radius=1.0, sizeStart=1.0, sizeEnd=0.3, colorStart="#FFC040F0",
                   colorEnd="#FF501000", gravity=-2.5, additive=True)
