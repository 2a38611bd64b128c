# SPDX-License-Identifier: MIT
"""Machine templates: worker truck, transporter, excavator, wheel loader, dumper truck, AI car.

Every machine is a table of named parts, described once: a part is a shape with its size,
place and colour; a `solid` part also carries a collider. A machine's body has one solid
part whose collider is the machine's hull (zones count every collider of a machine that
stays in them, so a machine shows them one), besides its tools' own colliders. Wheels carry the
VehicleWheel that rolls and steers them. Each root carries its rigid body, driving
controller and GameController (HUD references are absolute; the chain's links are set by
each level). Moving parts carry an animator whose single state the arm controller plays;
tools carry tagged colliders.

The root's origin is the ground under the machine's middle (the wheels' bottom), +z ahead."""

import math

import sounds
from dsl import *

TYRE = "#151515"
HUB = "#8A8F94"
STEEL = "#B0B4B8"
DARKS = "#222222"
GLASS = "#9CC9E8"
LAMP = "#FFF1B8"


def part(name, shape, size, pos, color, *, rot=None, solid=False, offset=None, comps=(),
         children=(), tag=None, active=True, emissive=None, collider=None):
    """One named part: its mesh and, when solid, a collider of the same box (or of the
    box `collider` = (size, centre), where the body must ride clear of the ground)."""
    c = [mesh(shape, size, color, offset=offset, emissive=emissive)]
    if solid:
        c.insert(0, box_collider(*collider) if collider else box_collider(size, offset))
    return obj(name, tag=tag, active=active, pos=pos, rot=rot, comps=c + list(comps),
               children=children)


def parts(rows):
    """Objects from rows (name, shape, size, pos, colour[, options])."""
    return [part(r[0], r[1], r[2], r[3], r[4], **(r[5] if len(r) > 5 else {})) for r in rows]


def vehicle(top_speed, engine, brake, steer, wheels, radius, suspension=0.35, awd=False,
            body=None):
    """The driving controller's tuning (field names of VehicleController); `wheels` gives
    the wheel centres, front pair first, rear pair last."""
    front_z = wheels[0][2]
    rear_z = wheels[-1][2]
    track = abs(wheels[1][0] - wheels[0][0])
    return comp("VehicleController", topSpeed=top_speed, engineForce=engine, brakeForce=brake,
                maxSteerAngle=steer, frontAxle=front_z, rearAxle=rear_z, track=track,
                wheelHeight=wheels[0][1] + suspension, wheelRadius=radius,
                suspensionRestLength=suspension, allWheelDrive=awd or None,
                bodyMesh="./" + body if body else None)


def wheels4(half_track, front_z, rear_z, y):
    return [(-half_track, y, front_z), (half_track, y, front_z),
            (-half_track, y, rear_z), (half_track, y, rear_z)]


def rig_wheel(w, front_z, rear_z):
    """The rig's wheel (0 front left .. 3 rear right, left is +x) nearest to the centre w."""
    front = abs(w[2] - front_z) <= abs(w[2] - rear_z)
    return (0 if front else 2) + (0 if w[0] > 0 else 1)


def wheel_meshes(wheels, radius, width=0.45, steer_front=True, prefix="Tyre", color=TYRE):
    """Tyres with a hub bar across each face, so that their rolling shows."""
    front_z, rear_z = wheels[0][2], wheels[-1][2]
    out = []
    for i, w in enumerate(wheels):
        front = abs(w[2] - front_z) < 0.01
        out.append(obj("%s%d" % (prefix, i), pos=w, rot=(0, 0, 90), comps=[
            mesh("cylinder", (radius * 2, width, radius * 2), color),
            comp("VehicleWheel", radius=radius, steers=(steer_front and front) or None,
                 suspension=rig_wheel(w, front_z, rear_z))], children=[
            obj("Hub", comps=[mesh("box", (radius * 1.7, width + 0.04, radius * 0.45), HUB)])]))
    return out


def game_controller(**extra):
    return comp("GameController", fill="/HUD/ZoneFill", fade="/HUD/Fade",
                healthFill="/HUD/HealthBar/Fill", warningPanel="/HUD/Warning", cam="/MainCamera",
                **extra)


def root_components(mass, drive, extra=()):
    return [comp("Rigidbody", mass=mass, linearDamping=0.05, angularDamping=0.3),
            drive, game_controller()] + list(extra)


def arm_part(name, controller_type, slider, animator, pos, children=(), comps=()):
    return obj(name, pos=pos, comps=[comp("Animator", controller=animator),
                                     comp(controller_type, slider=slider)] + list(comps),
               children=children)


def work_point(pos=(0, 0, 0)):
    """Where the work view looks: the tool of a machine."""
    return obj("WorkPoint", pos=pos, comps=[comp("WorkPoint")])


# --- Worker truck (6 x 2.3 x 2.8) ------------------------------------------------------

BED = "#6B7785"
CANVAS = "#C9B48A"


def truck_body(box_color=BED, covered=True):
    """Cab, chassis and bed of the worker truck and the delivery truck."""
    rows = [
        ("Chassis", "box", (1.8, 0.35, 5.8), (0, 0.72, 0), DARKS,
         {"solid": True, "collider": ((2.3, 1.9, 5.9), (0, 0.78, 0))}),
        ("Cab", "box", (2.3, 1.55, 1.9), (0, 1.68, 1.95), ACCENT),
        ("CabRoof", "box", (2.2, 0.12, 1.7), (0, 2.5, 1.9), "#D9A404"),
        ("Windscreen", "box", (2.0, 0.7, 0.05), (0, 2.0, 2.91), GLASS),
        ("SideWindows", "box", (2.34, 0.55, 1.0), (0, 2.05, 2.05), GLASS),
        ("Grille", "box", (1.6, 0.4, 0.06), (0, 1.2, 2.91), DARKS),
        ("LampL", "box", (0.35, 0.22, 0.06), (0.8, 1.25, 2.92), LAMP, {"emissive": True}),
        ("LampR", "box", (0.35, 0.22, 0.06), (-0.8, 1.25, 2.92), LAMP, {"emissive": True}),
        ("Bumper", "box", (2.3, 0.28, 0.22), (0, 0.8, 3.0), "#555555"),
        ("BedFloor", "box", (2.3, 0.2, 3.7), (0, 1.0, -1.1), box_color),
        ("BedSideL", "box", (0.1, 0.6, 3.7), (1.1, 1.4, -1.1), box_color),
        ("BedSideR", "box", (0.1, 0.6, 3.7), (-1.1, 1.4, -1.1), box_color),
        ("Tailgate", "box", (2.3, 0.6, 0.1), (0, 1.4, -2.9), box_color),
        ("Headboard", "box", (2.3, 0.9, 0.1), (0, 1.55, 0.75), box_color),
        ("TailLampL", "box", (0.3, 0.15, 0.05), (0.9, 1.5, -2.96), DANGER, {"emissive": True}),
        ("TailLampR", "box", (0.3, 0.15, 0.05), (-0.9, 1.5, -2.96), DANGER, {"emissive": True}),
    ]
    if covered:
        # A canopy on four posts, high enough for the worker sitting on the bed.
        rows += [("Canopy", "box", (2.3, 0.08, 3.7), (0, 2.76, -1.1), CANVAS)] + [
            ("Post%d" % i, "box", (0.08, 1.66, 0.08), (sx * 1.1, 1.93, -1.1 + sz * 1.8), "#55616E")
            for i, (sx, sz) in enumerate([(1, 1), (-1, 1), (1, -1), (-1, -1)])]
    return parts(rows)


def worker():
    """The worker figure, seated on the bed (child 0 of the truck, shown at the pick-up)."""
    return obj("Worker", active=False, pos=(0.45, 1.1, -1.6), children=parts([
        ("Body", "capsule", (0.55, 1.0, 0.55), (0, 0.6, 0), "#2D7FF9"),
        ("Head", "sphere", (0.34, 0.34, 0.34), (0, 1.22, 0), "#E0B48C"),
        ("Helmet", "sphere", (0.42, 0.26, 0.42), (0, 1.36, 0), ACCENT),
    ]))


def worker_truck():
    w = wheels4(1.02, 1.9, -1.9, 0.5)
    return {"root": obj("WorkerTruck", comps=root_components(
        3200, vehicle(18, 7000, 7000, 32, w, 0.5, body="Cab"), sounds.machine("truck")),
        children=[worker()] + truck_body() + wheel_meshes(w, 0.5))}


# --- Machinery transporter (14 x 2.6 x 3.2 with its trailer) ------------------------------

def transporter():
    w = [(-1.1, 0.55, 5.1), (1.1, 0.55, 5.1), (-1.1, 0.55, 3.5), (1.1, 0.55, 3.5),
         (-1.1, 0.55, -3.6), (1.1, 0.55, -3.6), (-1.1, 0.55, -4.8), (1.1, 0.55, -4.8)]
    tractor = parts([
        ("Cab", "box", (2.5, 1.9, 1.9), (0, 2.05, 5.7), ACCENT),
        ("CabRoof", "box", (2.4, 0.3, 1.6), (0, 3.1, 5.6), "#D9A404"),
        ("Windscreen", "box", (2.2, 0.8, 0.05), (0, 2.45, 6.66), GLASS),
        ("SideWindows", "box", (2.54, 0.6, 1.0), (0, 2.5, 5.9), GLASS),
        ("Grille", "box", (1.8, 0.6, 0.06), (0, 1.5, 6.66), DARKS),
        ("LampL", "box", (0.35, 0.22, 0.06), (0.9, 1.3, 6.67), LAMP, {"emissive": True}),
        ("LampR", "box", (0.35, 0.22, 0.06), (-0.9, 1.3, 6.67), LAMP, {"emissive": True}),
        ("Bumper", "box", (2.5, 0.3, 0.25), (0, 0.85, 6.75), "#555555"),
        ("Frame", "box", (1.6, 0.4, 4.4), (0, 0.85, 4.4), DARKS),
        ("Exhaust", "cylinder", (0.18, 1.6, 0.18), (1.1, 2.9, 4.6), "#888888"),
        ("FenderL", "box", (0.5, 0.15, 2.6), (1.1, 1.2, 4.3), DARKS),
        ("FenderR", "box", (0.5, 0.15, 2.6), (-1.1, 1.2, 4.3), DARKS),
    ])
    trailer = parts([
        ("Gooseneck", "box", (2.6, 0.5, 2.2), (0, 1.55, 3.3), GREY),
        ("Neck", "box", (2.6, 0.8, 0.5), (0, 1.15, 2.0), GREY),
        ("Deck", "box", (2.6, 0.25, 7.6), (0, 0.95, -1.6), GREY,
         {"solid": True, "collider": ((2.6, 2.2, 12.4), (0, 0.95, 2.2))}),
        ("RailL", "box", (0.12, 0.2, 7.6), (1.24, 1.15, -1.6), ACCENT),
        ("RailR", "box", (0.12, 0.2, 7.6), (-1.24, 1.15, -1.6), ACCENT),
        ("RearBeam", "box", (2.6, 0.4, 0.3), (0, 0.95, -5.5), DARKS),
        # The loading ramps, stowed upright behind the deck.
        ("RampL", "box", (0.8, 1.8, 0.12), (0.8, 1.95, -5.6), GREY, {"rot": (-15, 0, 0)}),
        ("RampR", "box", (0.8, 1.8, 0.12), (-0.8, 1.95, -5.6), GREY, {"rot": (-15, 0, 0)}),
        ("TailLampL", "box", (0.3, 0.15, 0.05), (1.0, 0.95, -5.67), DANGER, {"emissive": True}),
        ("TailLampR", "box", (0.3, 0.15, 0.05), (-1.0, 0.95, -5.67), DANGER, {"emissive": True}),
    ])
    # The excavator riding on the deck, arm folded for the road.
    load = obj("Load", pos=(0, 1.075, -1.8), children=excavator_look())
    return {"root": obj("Transporter", comps=root_components(
        14000, vehicle(12, 24000, 28000, 28, w, 0.55, body="Cab"), sounds.machine("transporter")),
        children=[obj("Extras", active=False)] + tractor + trailer + [load] +
        wheel_meshes(w, 0.55, 0.5))}


# --- Excavator (7 x 3 x 3.2, arm folded) ----------------------------------------------------

BOOM_PIVOT = (-0.3, 2.0, 1.0)
BOOM_LENGTH = 4.6
STICK_LENGTH = 3.0


TRACK_LOOP = (3.7, 0.44)  # the tread's loop: straights between the rollers, end radius
TREAD_BARS = 18


def tread(name, x, running):
    """The tread bars round a track, placed along the loop as TrackTread places them (it
    runs them with the machine's speed; on the transporter they stand still)."""
    straight, r = TRACK_LOOP
    arc = math.pi * r
    loop = 2 * (straight + arc)
    bars = []
    for i in range(TREAD_BARS):
        s = loop * i / TREAD_BARS
        if s < straight:
            y, z, tilt = r, -straight / 2 + s, 0.0
        elif s < straight + arc:
            tilt = (s - straight) / r
            y, z = r * math.cos(tilt), straight / 2 + r * math.sin(tilt)
        elif s < 2 * straight + arc:
            y, z, tilt = -r, straight / 2 - (s - straight - arc), math.pi
        else:
            a = (s - 2 * straight - arc) / r
            y, z, tilt = -r * math.cos(a), -straight / 2 - r * math.sin(a), math.pi + a
        bars.append(part("Bar%d" % i, "box", (0.8, 0.06, 0.2), (0, round(y, 4), round(z, 4)),
                         "#4A4A4A", rot=(round(math.degrees(tilt), 3), 0, 0)))
    comps = [comp("TrackTread", length=straight, radius=r)] if running else []
    return obj(name, pos=(x, 0.43, 0), comps=comps, children=bars)


def excavator_base(solid=True):
    """Tracks, turntable, house, counterweight and cab: everything but the arm. The
    rollers at the tracks' ends round them off; the tread bars run round them."""
    rows = [
        # The tracks' colliders ride above the ground: the rig's wheels carry the machine.
        ("TrackL", "box", (0.75, 0.85, 3.7), (1.1, 0.43, 0), DARKS,
         {"solid": solid, "collider": ((3.0, 2.0, 4.2), (-1.1, 0.87, 0))}),
        ("TrackR", "box", (0.75, 0.85, 3.7), (-1.1, 0.43, 0), DARKS),
        ("Undercarriage", "box", (1.5, 0.45, 3.0), (0, 0.6, 0), "#2A2A2A"),
        ("Turntable", "cylinder", (2.0, 0.3, 2.0), (0, 1.0, -0.2), "#444444"),
        ("House", "box", (2.7, 1.0, 3.0), (0, 1.65, -0.45), ACCENT),
        ("Counterweight", "box", (2.7, 0.85, 0.6), (0, 1.6, -2.2), GREY),
        ("EngineHood", "box", (1.4, 0.25, 1.4), (-0.55, 2.28, -1.1), "#D9A404"),
        ("Cab", "box", (1.0, 1.05, 1.3), (0.8, 2.68, 0.35), ACCENT),
        ("CabGlass", "box", (1.04, 0.6, 1.0), (0.8, 2.8, 0.45), GLASS),
        ("CabFront", "box", (0.8, 0.6, 0.05), (0.8, 2.8, 1.01), GLASS),
        ("BoomFoot", "box", (0.7, 0.6, 0.7), (-0.3, 2.0, 0.85), GREY),
    ]
    return parts(rows) + [tread("TreadL", 1.1, solid), tread("TreadR", -1.1, solid)]


def excavator_rollers(rolling=True):
    """Drive sprockets and idlers at the tracks' ends: they roll with the machine (on the
    transporter they stand still)."""
    w = wheels4(1.1, 1.85, -1.85, 0.43)
    rollers = wheel_meshes(w, 0.4, 0.8, steer_front=False, prefix="Roller", color="#2E2E2E")
    if not rolling:
        for r in rollers:
            r["components"] = [c for c in r["components"] if c["type"] != "VehicleWheel"]
    return rollers


def boom_rows():
    return [
        ("BoomBeam", "box", (0.55, 0.7, BOOM_LENGTH), (0, 0, BOOM_LENGTH / 2), GREY),
        ("BoomRam", "cylinder", (0.22, 2.6, 0.22), (0, -0.55, 1.4), STEEL, {"rot": (80, 0, 0)}),
        ("BoomStripe", "box", (0.57, 0.12, BOOM_LENGTH - 0.6), (0, 0.3, BOOM_LENGTH / 2), ACCENT),
    ]


def stick_rows():
    return [
        ("StickBeam", "box", (0.42, STICK_LENGTH, 0.5), (0, -STICK_LENGTH / 2, 0), GREY),
        ("StickRam", "cylinder", (0.18, 1.8, 0.18), (0, -0.6, -0.45), STEEL),
        ("Knuckle", "cylinder", (0.5, 0.7, 0.5), (0, 0, 0), DARKS, {"rot": (0, 0, 90)}),
    ]


def excavator_look():
    """The excavator as cargo: the same parts, meshes only, the boom low over the tractor
    and the stick hanging, for the road."""
    boom = obj("Boom", pos=BOOM_PIVOT, rot=(-15, 0, 0), children=parts(boom_rows()) + [
        obj("Stick", pos=(0, 0, BOOM_LENGTH), rot=(35, 0, 0), children=parts(stick_rows()) + [
            part("Bucket", "box", (1.2, 0.8, 0.9), (0, -STICK_LENGTH - 0.3, 0), GREY)])])
    return excavator_base(solid=False) + excavator_rollers(rolling=False) + [boom]


def drill_tool(tag):
    """A drill: a fluted bit on a motor; the bit object spins (Drilling) and is the tool."""
    return obj("Tool", tag=tag, pos=(0, -0.95, 0), comps=[
        box_collider((0.6, 1.7, 0.6), trigger=True),
        comp("AudioSource", clip="drill", spatial=True),
        comp("Drilling", particles="templates/fx/debris", x=0, y=25, z=0)] + sounds.drill_tool(),
        children=[
        work_point((0, -0.8, 0)),
        part("Motor", "cylinder", (0.55, 0.45, 0.55), (0, 0.55, 0), ACCENT),
        part("Shank", "cylinder", (0.22, 0.5, 0.22), (0, 0.15, 0), STEEL),
        part("Bit", "cone", (0.5, 1.2, 0.5), (0, -0.45, 0), STEEL, rot=(180, 0, 0)),
        part("FluteA", "box", (0.56, 0.12, 0.1), (0, -0.2, 0), "#6E7378", rot=(0, 0, 12)),
        part("FluteB", "box", (0.1, 0.12, 0.44), (0, -0.5, 0), "#6E7378", rot=(12, 0, 0)),
        part("FluteC", "box", (0.3, 0.1, 0.08), (0, -0.8, 0), "#6E7378", rot=(0, 0, -12)),
    ])


def excavator(tool="Drill"):
    """The excavator with arm parts Boom ("ExcavMain"), Stick ("Driller"), Claw ("Panja")
    and a tool at the claw: drill bit, blade or bucket."""
    w = wheels4(1.1, 1.6, -1.6, 0.45)
    tool_obj = {
        "Drill": lambda: drill_tool("Drill"),
        "Drill2": lambda: drill_tool("Drill2"),
        "Blade": lambda: obj("Tool", tag="Blade", pos=(0, -0.85, 0.1), comps=[
            box_collider((1.9, 1.3, 0.5), trigger=True),
            comp("AudioSource", clip="blade", spatial=True),
            comp("Drilling", particles="templates/fx/debris", x=0, y=0, z=0)] + sounds.blade_tool(),
            children=[
            work_point((0, -0.3, 0.2)),
            part("Plate", "box", (1.9, 1.1, 0.12), (0, -0.1, 0.15), STEEL),
            part("Edge", "box", (1.95, 0.14, 0.2), (0, -0.7, 0.2), "#E4E7EA"),
            part("Brace", "box", (0.5, 0.9, 0.35), (0, 0.25, -0.05), GREY),
            part("Teeth", "box", (1.8, 0.08, 0.3), (0, -0.8, 0.3), "#6E7378"),
        ]),
        "Bucket": lambda: obj("Tool", tag="Bucket", pos=(0, -0.75, 0.15), comps=[
            box_collider((1.4, 0.9, 1.1))] + sounds.bucket_tool(
                ["./Carried%d" % i for i in range(3)]), children=[
            bucket_stone("Carried%d" % i) for i in range(3)] + [
            work_point((0, 0, 0.2)),
            part("Shell", "box", (1.4, 0.9, 0.12), (0, 0, -0.5), GREY),
            part("Floor", "box", (1.4, 0.12, 1.1), (0, -0.45, 0), GREY),
            part("SideL", "box", (0.1, 0.9, 1.1), (0.68, 0, 0), GREY),
            part("SideR", "box", (0.1, 0.9, 1.1), (-0.68, 0, 0), GREY),
            part("Lip", "box", (1.45, 0.14, 0.2), (0, -0.45, 0.6), "#6E7378"),
        ]),
    }[tool]()
    arm = arm_part("Boom", "ExcavMainContoller", "/HUD/Excav/Arms/ExcavMain",
                   "excavator_bucket_boom" if tool == "Bucket" else "excavator_boom",
                   BOOM_PIVOT, children=parts(boom_rows()) + [
        arm_part("Stick", "ExcavDrillerController", "/HUD/Excav/Arms/Driller",
                 "excavator_bucket_stick" if tool == "Bucket" else "excavator_stick",
                 (0, 0, BOOM_LENGTH), children=parts(stick_rows()) + [
            arm_part("Claw", "ExcavPanjaController", "/HUD/Excav/Arms/Panja",
                     "excavator_bucket_claw" if tool == "Bucket" else "excavator_claw",
                     (0, -STICK_LENGTH, 0), children=[
                part("Joint", "sphere", (0.5, 0.5, 0.5), (0, 0, 0), DARKS),
                part("Link", "box", (0.35, 0.5, 0.35), (0, -0.3, 0), GREY),
                tool_obj,
            ]),
        ]),
    ])
    return {"root": obj("Excavator", comps=root_components(
        9000, vehicle(4.5, 9000, 18000, 30, w, 0.45, awd=True, body="House"),
        sounds.machine("excavator", ["/HUD/Excav/Arms/" + a for a in ("ExcavMain", "Driller", "Panja")])),
        children=[obj("Extras", active=False)] + excavator_base() + excavator_rollers() + [arm])}


def bucket_stone(name):
    # Carried on top of the bucket, clear of its collider.
    return obj(name, active=False, pos=(0, 0.8, 0), comps=[
        comp("Rigidbody", mass=80, isKinematic=True, useGravity=False),
        comp("Collider", shape=3, size=[0.6, 0.5, 0.6]),
        mesh("sphere", (0.6, 0.5, 0.6), "#7A746B"),
        comp("StoneDrop", stones=None), sounds.carried_stone()])


# --- Wheel loader (7 x 2.8 x 3.3) ------------------------------------------------------------

def wheel_loader():
    w = wheels4(1.15, 1.5, -1.5, 0.75)
    arm = arm_part("LiftArm", "RadLoaderBaseController", "/HUD/RadLoader/Base",
                   "loader_arm", (0, 1.9, 1.2), children=parts([
        ("ArmL", "box", (0.3, 0.45, 2.9), (0.9, 0, 1.35), GREY),
        ("ArmR", "box", (0.3, 0.45, 2.9), (-0.9, 0, 1.35), GREY),
        ("CrossTube", "cylinder", (0.3, 1.8, 0.3), (0, -0.1, 1.4), DARKS, {"rot": (0, 0, 90)}),
        ("ArmRam", "cylinder", (0.2, 1.8, 0.2), (0, -0.45, 0.8), STEEL, {"rot": (70, 0, 0)}),
    ]) + [
        arm_part("Scoop", "RadLoaderController", "/HUD/RadLoader/Collector",
                 "loader_scoop", (0, 0, 2.8), children=[
            obj("ScoopBody", tag="Rad", pos=(0, -0.35, 0.55),
                comps=[box_collider((2.6, 1.0, 1.2))] + sounds.scoop_tool("../ScoopLoad"),
                children=parts([
                ("Back", "box", (2.6, 1.0, 0.12), (0, 0.05, -0.55), "#444444"),
                ("Floor", "box", (2.6, 0.12, 1.2), (0, -0.45, 0), "#444444"),
                ("SideL", "box", (0.1, 0.9, 1.2), (1.25, 0, 0), "#444444"),
                ("SideR", "box", (0.1, 0.9, 1.2), (-1.25, 0, 0), "#444444"),
                ("Lip", "box", (2.65, 0.1, 0.25), (0, -0.45, 0.65), "#6E7378"),
            ])),
            obj("ScoopLoad", active=False, pos=(0, -0.2, 0.55),
                comps=[mesh("sphere", (2.3, 0.8, 1.1), COAL)],
                children=coal_lumps((1.0, 0.45), 0.33, "dome", n=5, lump=0.45)),
            work_point((0, -0.3, 0.6)),
        ]),
    ])
    body = parts([
        ("Rear", "box", (2.4, 1.3, 2.6), (0, 1.5, -1.5), ACCENT,
         {"solid": True, "collider": ((2.4, 1.4, 5.0), (0, 0, 1.2))}),
        ("Grille", "box", (2.0, 0.8, 0.06), (0, 1.6, -2.82), DARKS),
        ("Front", "box", (1.6, 0.8, 2.2), (0, 1.2, 1.1), ACCENT),
        ("Hinge", "cylinder", (0.6, 0.9, 0.6), (0, 1.2, 0), DARKS),
        ("Cabin", "box", (1.5, 1.3, 1.5), (0, 2.8, -0.35), ACCENT),
        ("CabinGlass", "box", (1.54, 0.75, 1.3), (0, 2.9, -0.3), GLASS),
        ("CabinRoof", "box", (1.7, 0.12, 1.7), (0, 3.5, -0.35), "#D9A404"),
        ("Exhaust", "cylinder", (0.15, 0.8, 0.15), (0.6, 2.6, -2.3), "#888888"),
        ("FenderFL", "box", (0.55, 0.12, 1.5), (1.15, 1.6, 1.5), DARKS),
        ("FenderFR", "box", (0.55, 0.12, 1.5), (-1.15, 1.6, 1.5), DARKS),
        ("FenderRL", "box", (0.55, 0.12, 1.5), (1.15, 1.6, -1.5), DARKS),
        ("FenderRR", "box", (0.55, 0.12, 1.5), (-1.15, 1.6, -1.5), DARKS),
    ])
    return {"root": obj("WheelLoader", comps=root_components(
        8000, vehicle(8, 8000, 16000, 32, w, 0.75, awd=True, body="Rear"),
        sounds.machine("loader", ["/HUD/RadLoader/Base", "/HUD/RadLoader/Collector"])),
        children=[obj("Extras", active=False)] + body + [arm] + wheel_meshes(w, 0.75, 0.6))}


# --- Dumper truck (8 x 3 x 3.5) ---------------------------------------------------------------

# The load's starting scale: it shrinks as the heap at the hopper grows, and must last until
# the game's full heap (level 6's heap starts at 50; quarry --check-scenes counts the steps).
DUMPER_LOAD = 252


def dumper_body_rows():
    """The tub, drawn from its rear hinge forwards (+z)."""
    return [
        ("Floor", "box", (2.8, 0.15, 5.2), (0, 0.1, 2.6), ACCENT),
        ("SideL", "box", (0.12, 1.3, 5.2), (1.4, 0.75, 2.6), ACCENT),
        ("SideR", "box", (0.12, 1.3, 5.2), (-1.4, 0.75, 2.6), ACCENT),
        ("Front", "box", (2.8, 1.6, 0.15), (0, 0.9, 5.2), ACCENT),
        ("Canopy", "box", (2.8, 0.12, 1.1), (0, 1.7, 5.6), "#D9A404"),
        ("RibL", "box", (0.16, 1.1, 0.16), (1.47, 0.7, 1.5), "#D9A404"),
        ("RibR", "box", (0.16, 1.1, 0.16), (-1.47, 0.7, 1.5), "#D9A404"),
    ]


def dumper(loaded=True):
    """The dumper truck: base ("DumperBase") lifts the body, body ("DumperMain") tilts it
    further; both turn about the rear hinge. The load sits in the tub and shrinks towards
    the tailgate as it slides out."""
    w = [(-1.25, 0.7, 2.7), (1.25, 0.7, 2.7), (-1.25, 0.7, -1.2), (1.25, 0.7, -1.2),
         (-1.25, 0.7, -2.7), (1.25, 0.7, -2.7)]
    # The load's object sits at the tailgate; its mesh lies forward of it, so that shrinking
    # pulls it back towards the open end.
    load_size = (2.6 / DUMPER_LOAD, 0.9 / DUMPER_LOAD, 4.9 / DUMPER_LOAD)
    body = arm_part("DumpBase", "DumpBaseController", "/HUD/Damper/DumperBase",
                    "dumper_base", (0, 1.45, -3.3), children=[
        # The load (child 0) and the tub (child 1, with an animator of its own): unloading
        # switches off the animator of the body and that of its child 1.
        arm_part("DumpBody", "DumpMainController", "/HUD/Damper/DumperMain",
                 "dumper_body", (0, 0, 0), children=[
            obj("Load", active=loaded, pos=(0, 0.55, 0.15),
                scale=(DUMPER_LOAD,) * 3 if loaded else (1, 1, 1),
                comps=[mesh("box", load_size, COAL,
                            offset=(0, 0, 2.5 / DUMPER_LOAD)), sounds.load_in_tub()],
                children=coal_lumps((1.15, 2.2), 0.45, n=8, lump=0.7, unit=DUMPER_LOAD,
                                    offset=(0, 0, 2.5))),
            obj("Tub", comps=[comp("Animator")], children=parts(dumper_body_rows())),
            work_point((0, 1.0, 1.0)),
        ]),
    ])
    chassis = parts([
        ("Chassis", "box", (2.0, 0.5, 7.6), (0, 1.0, 0), DARKS,
         {"solid": True, "collider": ((2.6, 2.05, 7.8), (0, 0.78, 0.1))}),
        ("Cab", "box", (2.6, 1.5, 1.5), (0, 2.05, 3.2), ACCENT),
        ("CabRoof", "box", (2.5, 0.12, 1.4), (0, 2.85, 3.2), "#D9A404"),
        ("Windscreen", "box", (2.3, 0.65, 0.05), (0, 2.35, 3.96), GLASS),
        ("SideWindows", "box", (2.64, 0.55, 0.9), (0, 2.35, 3.3), GLASS),
        ("Grille", "box", (1.8, 0.5, 0.06), (0, 1.5, 3.96), DARKS),
        ("LampL", "box", (0.35, 0.22, 0.06), (0.95, 1.3, 3.97), LAMP, {"emissive": True}),
        ("LampR", "box", (0.35, 0.22, 0.06), (-0.95, 1.3, 3.97), LAMP, {"emissive": True}),
        ("Bumper", "box", (2.6, 0.3, 0.25), (0, 0.9, 4.05), "#555555"),
        ("HingeBlock", "box", (2.2, 0.3, 0.4), (0, 1.35, -3.3), GREY),
        ("Ram", "cylinder", (0.25, 1.0, 0.25), (0, 1.6, 1.7), STEEL),
        ("TailLampL", "box", (0.3, 0.15, 0.05), (1.0, 1.0, -3.82), DANGER, {"emissive": True}),
        ("TailLampR", "box", (0.3, 0.15, 0.05), (-1.0, 1.0, -3.82), DANGER, {"emissive": True}),
    ])
    return {"root": obj("Dumper", comps=root_components(
        12000, vehicle(14, 18000, 24000, 30, w, 0.7, body="Cab"),
        sounds.machine("dumper", ["/HUD/Damper/DumperBase", "/HUD/Damper/DumperMain"])),
        children=[obj("Extras", active=False)] + chassis + [body] + wheel_meshes(w, 0.7, 0.6))}


# --- AI car -------------------------------------------------------------------------------------

def ai_car():
    w = wheels4(0.85, 1.35, -1.35, 0.4)
    return {"root": obj("AICar", comps=[
        comp("Rigidbody", mass=1400, linearDamping=0.05, angularDamping=0.3),
        vehicle(12, 3000, 3500, 30, w, 0.4),
        comp("AIDrivingController", targetSpeed=9, loop=True)] + sounds.machine("car"),
        children=parts([
        ("Body", "box", (1.8, 0.7, 4.3), (0, 0.8, 0), "#3C78D8",
         {"solid": True, "collider": ((1.8, 1.35, 4.3), (0, 0.3, 0))}),
        ("Cabin", "box", (1.6, 0.6, 2.1), (0, 1.45, -0.3), "#2B5AA8"),
        ("Glass", "box", (1.64, 0.4, 1.8), (0, 1.45, -0.3), GLASS),
        ("LampL", "box", (0.3, 0.15, 0.05), (0.6, 0.9, 2.16), LAMP, {"emissive": True}),
        ("LampR", "box", (0.3, 0.15, 0.05), (-0.6, 0.9, 2.16), LAMP, {"emissive": True}),
        ("TailL", "box", (0.3, 0.15, 0.05), (0.6, 0.9, -2.16), DANGER, {"emissive": True}),
        ("TailR", "box", (0.3, 0.15, 0.05), (-0.6, 0.9, -2.16), DANGER, {"emissive": True}),
    ]) + wheel_meshes(w, 0.4, 0.3))}


def animators():
    """Arm clips: normalized time 0 is the travel pose, 1 the full reach. Each slider's
    label tells the way its handle moves the part: up raises the boom, reaches out with
    the stick, curls the claw, lifts the loader's arm, racks its scoop back, tips the
    dumper's body. The dumper's layer starts in a state without a clip, so its body does
    not creep up by itself: the player tips it at the hopper."""
    def single(state, path, rot0, rot1, length, rest=False):
        layer = {"name": "Base", "default": "Rest" if rest else state,
                 "states": ([{"name": "Rest"}] if rest else []) +
                           [{"name": state, "clip": state + "Clip"}]}
        return {"clips": [{"name": state + "Clip", "length": length, "tracks": [
                    {"path": path, "keys": [{"t": 0, "rot": rot0}, {"t": length, "rot": rot1}]}]}],
                "layers": [layer]}
    return {
        # Full reach, where the sliders creep to and so the pose the machine drives in: the
        # boom raised over 60 degrees, the stick reaching forwards and down, the drill or
        # blade hanging straight below its end, 4.5 m ahead of the pivot and 1.5 m up, over
        # a stone. Pulling BOOM, STICK or CLAW down from there (the others held at their
        # reach) lowers the tool to the ground but never into it; time 0 folds the stick
        # under the boom for the road.
        "excavator_boom": single("ExcavMain", "", [-39, 0, 0], [-63, 0, 0], 2.5),
        "excavator_stick": single("Driller", "", [130, 0, 0], [28, 0, 0], 2.0),
        "excavator_claw": single("Panja", "", [-40, 0, 0], [42, 0, 0], 2.0),
        # With the bucket, the loading pose: the boom higher, the stick reaching further out
        # and the bucket curled up, to carry a stone over a dumper's side; BOOM held down
        # sets the bucket on the ground 6 m ahead, at a stone.
        "excavator_bucket_boom": single("ExcavMain", "", [-30, 0, 0], [-55, 0, 0], 2.5),
        "excavator_bucket_stick": single("Driller", "", [130, 0, 0], [5, 0, 0], 2.0),
        "excavator_bucket_claw": single("Panja", "", [-40, 0, 0], [40, 0, 0], 2.0),
        "loader_arm": single("Base", "", [12, 0, 0], [-38, 0, 0], 2.5),
        "loader_scoop": single("Collector", "", [55, 0, 0], [-25, 0, 0], 2.0),
        "dumper_base": single("DumperBase", "", [0, 0, 0], [-25, 0, 0], 3.0, rest=True),
        "dumper_body": single("DumperMain", "", [0, 0, 0], [-30, 0, 0], 3.0, rest=True),
    }
