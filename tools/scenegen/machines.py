# SPDX-License-Identifier: MIT
"""Machine templates: worker truck, transporter, excavator, wheel loader, dumper truck, AI car.

Every machine is drawn from its model (assets/models/, made by tools/artgen): each scene
object that moves on its own draws its node of the model. A machine's body has one part
whose collider is the machine's hull (zones count every collider of a machine that stays in
them, so a machine shows them one), besides its tools' own colliders. Wheels carry the
VehicleWheel that rolls and steers them. Each root carries its rigid body, driving
controller and GameController (HUD references are absolute; the chain's links are set by
each level). Moving parts carry an animator whose single state the arm controller plays;
tools carry tagged colliders; rams aim their two halves at each other. The numbers the
templates and the models share are in rig.py.

The root's origin is the ground under the machine's middle (the wheels' bottom), +z ahead."""

import math

import sounds
from dsl import *
from rig import *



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


# --- Drawn from the machine models ------------------------------------------------------------
#
# What a machine looks like comes from its model (assets/models/MACHINE.glb, made by
# tools/artgen): each scene object that moves on its own, or that the game dents, draws the
# node of the model named for it, in its own frame. The rig's numbers both sides share are
# in rig.py.

def drawn(model, node, footprint=None):
    """The MeshRenderer drawing one node of a model (its own colours: the tint stays white);
    `footprint` (x, y, z) is what the minimap marks for it."""
    return comp("MeshRenderer", model="models/%s.glb" % model, node=node,
                size=list(footprint) if footprint else None)


def piece(name, model, node=None, *, pos=None, rot=None, comps=(), children=(), footprint=None,
          active=True, tag=None, scale=None):
    """A scene object that draws its node of the model (by default the node of its name)."""
    return obj(name, pos=pos, rot=rot, scale=scale, active=active, tag=tag,
               comps=[drawn(model, node or name, footprint)] + list(comps), children=children)


def hull(name, size, centre, pos, model=None, node=None, footprint=None):
    """The part that carries a machine's hull collider (drawing its node when given)."""
    comps = [box_collider(size, centre)]
    if model:
        comps.append(drawn(model, node or name, footprint))
    return obj(name, pos=pos, comps=comps)


def wheels(model, centres, radius, steer_front=True, prefix="Tyre", rolling=True):
    """The rig's wheels, each drawing its wheel of the model (the wheel's axle along its
    local y, turned across the machine)."""
    front_z, rear_z = centres[0][2], centres[-1][2]
    out = []
    for i, w in enumerate(centres):
        front = abs(w[2] - front_z) < 0.01
        comps = [comp("VehicleWheel", radius=radius, steers=(steer_front and front) or None,
                      suspension=rig_wheel(w, front_z, rear_z))] if rolling else []
        out.append(piece("%s%d" % (prefix, i), model, pos=w, rot=(0, 0, 90), comps=comps))
    return out


def rams(machine, model, under="~/"):
    """The two halves of each of a machine's rams, by the part that carries them: {part
    path: [objects]} ("" the machine's root). Each half aims at the other (RamAim);
    `under` is the path from the template's root to the machine's own root."""
    out = {}
    for name, base, base_pin, part, rod_pin, _ in RAMS[machine]:
        cyl, rod = name + "Cylinder", name + "Rod"
        base_path = under + (base + "/" if base else "")
        rod_path = under + part + "/"
        out.setdefault(base, []).append(piece(cyl, model, pos=base_pin, comps=[
            comp("RamAim", target=rod_path + rod)]))
        out.setdefault(part, []).append(piece(rod, model, pos=rod_pin, comps=[
            comp("RamAim", target=base_path + cyl)]))
    return out


# --- Worker truck (6 x 2.3 x 2.8) and delivery truck ------------------------------------------

def worker():
    """The worker, seated on the bench of the bed (child 0 of the truck, shown at the
    pick-up)."""
    return piece("Worker", "people", "WorkerSeated", active=False, pos=(0.72, 1.06, -1.6),
                 rot=(0, -90, 0))


def truck(model, root_name, first=()):
    return {"root": obj(root_name, comps=root_components(
        3200, vehicle(18, 7000, 7000, 32, TRUCK_WHEELS, TRUCK_WHEEL_RADIUS, body="Cab"),
        sounds.machine("truck")),
        children=list(first) + [
            hull("Chassis", (2.3, 1.9, 5.9), (0, 0.78, 0), TRUCK_CHASSIS, model,
                 footprint=(2.3, 2.8, 6.0)),
            piece("Cab", model, pos=TRUCK_CAB)] + wheels(model, TRUCK_WHEELS, TRUCK_WHEEL_RADIUS))}


def worker_truck():
    return truck("worker_truck", "WorkerTruck", [worker()])


def delivery_truck():
    """The worker truck's chassis with an open stake bed: the boxes of level 8 ride on it."""
    return truck("delivery_truck", "DeliveryTruck", [obj("Extras", active=False)])


# --- Machinery transporter (14 x 2.6 x 3.2 with its trailer) ------------------------------

def transporter():
    root = obj("Transporter", comps=root_components(
        14000, vehicle(12, 24000, 28000, 28, TRANSPORTER_WHEELS, TRANSPORTER_WHEEL_RADIUS,
                       body="Cab"), sounds.machine("transporter")) +
        [drawn("transporter", "Frame", (2.6, 3.2, 12.5))],
        children=[obj("Extras", active=False),
                  piece("Cab", "transporter", pos=TRANSPORTER_CAB),
                  hull("Deck", (2.6, 2.2, 12.4), (0, 0.95, 2.2), TRANSPORTER_DECK),
                  # The excavator riding on the deck, arm folded for the road.
                  obj("Load", pos=TRANSPORTER_LOAD, children=excavator_look("~/Load/"))] +
        wheels("transporter", TRANSPORTER_WHEELS, TRANSPORTER_WHEEL_RADIUS))
    return {"root": root}


# --- Excavator (7 x 3 x 3.2, arm folded) ----------------------------------------------------

def tread(name, x, running):
    """The track shoes round a track, placed along the loop as TrackTread places them (it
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
        bars.append(piece("Bar%d" % i, "excavator", pos=(0, round(y, 4), round(z, 4)),
                          rot=(round(math.degrees(tilt), 3), 0, 0)))
    comps = [comp("TrackTread", length=straight, radius=r)] if running else []
    return obj(name, pos=(x, TRACK_Y, 0), comps=comps, children=bars)


def excavator_body(solid=True):
    """The excavator's house, tracks and track wheels (the undercarriage is drawn by the
    machine's root)."""
    kids = [piece("House", "excavator", pos=EXC_HOUSE)]
    if solid:
        # The tracks' collider rides above the ground: the rig's wheels carry the machine.
        kids.insert(0, hull("TrackL", (3.0, 2.0, 4.2), (-1.1, 0.87, 0), (TRACK_X, TRACK_Y, 0)))
    kids += [tread("TreadL", TRACK_X, solid), tread("TreadR", -TRACK_X, solid)]
    kids += wheels("excavator", EXC_ROLLERS, 0.4, steer_front=False, prefix="Roller", rolling=solid)
    return kids


def excavator_arm(under, parts, tool, clips=None):
    """Boom, stick and claw with their rams, the tool at the claw. `clips`: the arm
    controllers and their clips (None: a still arm, posed for the road)."""
    def joint(name, path, pos, children, controller=None):
        kids = parts.get(path, []) + children
        if clips is None:
            rot = {"Boom": EXC_CARGO_POSE[0], "Stick": EXC_CARGO_POSE[1], "Claw": EXC_CARGO_POSE[2]}[name]
            return piece(name, "excavator", name + "Mesh", pos=pos, rot=(rot, 0, 0), children=kids)
        ctype, slider, clip = controller
        return obj(name, pos=pos, comps=[comp("Animator", controller=clip), comp(ctype, slider=slider),
                                          drawn("excavator", name + "Mesh")], children=kids)
    c = clips or {}
    claw = joint("Claw", "Boom/Stick/Claw", (0, -STICK_LENGTH, 0), [tool],
                 c and ("ExcavPanjaController", "/HUD/Excav/Arms/Panja", c["claw"]))
    stick = joint("Stick", "Boom/Stick", (0, 0, BOOM_LENGTH), [claw],
                  c and ("ExcavDrillerController", "/HUD/Excav/Arms/Driller", c["stick"]))
    return joint("Boom", "Boom", BOOM_PIVOT, [stick],
                 c and ("ExcavMainContoller", "/HUD/Excav/Arms/ExcavMain", c["boom"]))


def excavator_look(under):
    """The excavator as cargo: drawn only, still, the boom low over the tractor and the
    bucket hanging, for the road."""
    parts = rams("excavator", "excavator", under)
    tool = piece("Bucket", "excavator", pos=EXC_TOOL["Bucket"])
    return [piece("Undercarriage", "excavator")] + parts.get("", []) + \
        excavator_body(solid=False) + [excavator_arm(under, parts, tool)]


def drill_tool(tag):
    """A drill: an auger bit under its motor; the tool object spins (Drilling)."""
    return piece("Tool", "excavator", "Drill", tag=tag, pos=EXC_TOOL["Drill"], comps=[
        box_collider((0.6, 1.7, 0.6), trigger=True),
        comp("AudioSource", clip="drill", spatial=True),
        comp("Drilling", particles="templates/fx/debris", x=0, y=25, z=0)] + sounds.drill_tool(),
        children=[work_point((0, -0.8, 0))])


def excavator(tool="Drill"):
    """The excavator with arm parts Boom ("ExcavMain"), Stick ("Driller"), Claw ("Panja")
    and a tool at the claw: drill bit, blade or bucket."""
    tool_obj = {
        "Drill": lambda: drill_tool("Drill"),
        "Drill2": lambda: drill_tool("Drill2"),
        "Blade": lambda: piece("Tool", "excavator", "Blade", tag="Blade", pos=EXC_TOOL["Blade"], comps=[
            box_collider((1.9, 1.3, 0.5), trigger=True),
            comp("AudioSource", clip="blade", spatial=True),
            comp("Drilling", particles="templates/fx/debris", x=0, y=0, z=0)] + sounds.blade_tool(),
            children=[work_point((0, -0.3, 0.2))]),
        # The carried stones first: picking one up shows the bucket's child 0.
        # Its cutting edge (Lip) shows how far it curls.
        "Bucket": lambda: piece("Tool", "excavator", "Bucket", tag="Bucket", pos=EXC_TOOL["Bucket"],
                                comps=[box_collider((1.4, 0.9, 1.1))] + sounds.bucket_tool(
                                    ["./Carried%d" % i for i in range(3)]),
                                children=[bucket_stone("Carried%d" % i) for i in range(3)] +
                                [work_point((0, 0, 0.2)), obj("Lip", pos=(0, -0.47, 0.72))]),
    }[tool]()
    bucket = tool == "Bucket"
    clips = {"boom": "excavator_bucket_boom" if bucket else "excavator_boom",
             "stick": "excavator_bucket_stick" if bucket else "excavator_stick",
             "claw": "excavator_bucket_claw" if bucket else "excavator_claw"}
    parts = rams("excavator", "excavator")
    return {"root": obj("Excavator", comps=root_components(
        9000, vehicle(4.5, 9000, 18000, 30, EXC_WHEELS, 0.45, awd=True, body="House"),
        sounds.machine("excavator", ["/HUD/Excav/Arms/" + a for a in ("ExcavMain", "Driller", "Panja")])) +
        [drawn("excavator", "Undercarriage", (3.0, 3.2, 4.5))],
        children=[obj("Extras", active=False)] + excavator_body() + parts.get("", []) +
        [excavator_arm("~/", parts, tool_obj, clips)])}


def bucket_stone(name):
    # Carried on top of the bucket, clear of its collider; the stone drawn a size smaller
    # than those lying on the ground.
    return obj(name, active=False, pos=(0, 0.8, 0), comps=[
        comp("Rigidbody", mass=80, isKinematic=True, useGravity=False),
        comp("Collider", shape=3, size=[0.6, 0.5, 0.6]),
        comp("StoneDrop", stones=None), sounds.carried_stone()], children=[
        piece("Look", "rocks", "Stone1", pos=(0, -0.2, 0), scale=(0.68, 0.68, 0.68))])


# --- Wheel loader (7 x 2.8 x 3.3) ------------------------------------------------------------

def wheel_loader():
    parts = rams("wheel_loader", "wheel_loader")
    scoop = arm_part("Scoop", "RadLoaderController", "/HUD/RadLoader/Collector",
                     "loader_scoop", LOADER_SCOOP_PIVOT, comps=[drawn("wheel_loader", "ScoopMesh")],
                     children=[
        # Its cutting edge (Lip): where the scoop meets the pile and the load falls from.
        obj("ScoopBody", tag="Rad", pos=LOADER_SCOOP_BODY,
            comps=[box_collider((2.6, 1.0, 1.2))] + sounds.scoop_tool("../ScoopLoad"),
            children=[obj("Lip", pos=(0, -0.5, 0.75))]),
        piece("ScoopLoad", "wheel_loader", active=False, pos=(0, -0.2, 0.55)),
        work_point((0, -0.3, 0.6)),
    ] + parts.get("LiftArm/Scoop", []))
    arm = arm_part("LiftArm", "RadLoaderBaseController", "/HUD/RadLoader/Base",
                   "loader_arm", LOADER_ARM_PIVOT, comps=[drawn("wheel_loader", "LiftArmMesh")],
                   children=[scoop] + parts.get("LiftArm", []))
    return {"root": obj("WheelLoader", comps=root_components(
        8000, vehicle(8, 8000, 16000, 32, LOADER_WHEELS, LOADER_WHEEL_RADIUS, awd=True, body="Rear"),
        sounds.machine("loader", ["/HUD/RadLoader/Base", "/HUD/RadLoader/Collector"])),
        children=[obj("Extras", active=False),
                  hull("Rear", (2.4, 1.4, 5.0), (0, 0, 1.2), LOADER_REAR, "wheel_loader",
                       footprint=(2.8, 3.3, 7.0))] + parts.get("", []) + [arm] +
        wheels("wheel_loader", LOADER_WHEELS, LOADER_WHEEL_RADIUS))}


# --- Dumper truck (8 x 3 x 3.5) ---------------------------------------------------------------

DUMPER_LOAD = 252  # the load's starting scale: it shrinks by 2 a step down to the heap's 250


def dumper_body_rows():
    """The tub's boxes, drawn from its rear hinge forwards (+z), for the parked dumpers
    that are drawn from shapes."""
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
    parts = rams("dumper", "dumper")
    # The load's object sits at the tailgate, scaled; its heap is drawn by a child at the
    # inverse scale, forward of it, so that shrinking pulls it back towards the open end.
    heap = piece("Heap", "dumper", "DumperLoad", pos=(0, 0, 2.5 / DUMPER_LOAD),
                 scale=(1.0 / DUMPER_LOAD,) * 3)
    body = arm_part("DumpBase", "DumpBaseController", "/HUD/Damper/DumperBase",
                    "dumper_base", DUMPER_HINGE, comps=[drawn("dumper", "DumpBaseMesh")], children=[
        # The load (child 0) and the tub (child 1, with an animator of its own): unloading
        # switches off the animator of the body and that of its child 1.
        arm_part("DumpBody", "DumpMainController", "/HUD/Damper/DumperMain",
                 "dumper_body", (0, 0, 0), children=[
            obj("Load", active=loaded, pos=(0, 0.55, 0.15),
                scale=(DUMPER_LOAD,) * 3 if loaded else (1, 1, 1), comps=[sounds.load_in_tub()],
                children=[heap]),
            # The tub's front wall (Front): the end that rises as it tips.
            piece("Tub", "dumper", comps=[comp("Animator")], children=[obj("Front", pos=(0, 0.9, 5.2))]),
            work_point((0, 1.0, 1.0)),
        ]),
    ] + parts.get("DumpBase", []))
    return {"root": obj("Dumper", comps=root_components(
        12000, vehicle(14, 18000, 24000, 30, DUMPER_WHEELS, DUMPER_WHEEL_RADIUS, body="Cab"),
        sounds.machine("dumper", ["/HUD/Damper/DumperBase", "/HUD/Damper/DumperMain"])),
        children=[obj("Extras", active=False),
                  hull("Chassis", (2.6, 2.05, 7.8), (0, 0.78, 0.1), DUMPER_CHASSIS, "dumper",
                       footprint=(3.0, 3.5, 8.0)),
                  piece("Cab", "dumper", pos=DUMPER_CAB)] + parts.get("", []) + [body] +
        wheels("dumper", DUMPER_WHEELS, DUMPER_WHEEL_RADIUS))}


# --- AI car -------------------------------------------------------------------------------------

def ai_car(paint="BodyBlue"):
    return {"root": obj("AICar", comps=[
        comp("Rigidbody", mass=1400, linearDamping=0.05, angularDamping=0.3),
        vehicle(12, 3000, 3500, 30, CAR_WHEELS, CAR_WHEEL_RADIUS),
        comp("AIDrivingController", targetSpeed=9, loop=True)] + sounds.machine("car"), children=[
        hull("Body", (1.8, 1.35, 4.3), (0, 0.3, 0), (0, 0.8, 0), "ai_car", paint,
             footprint=(1.8, 1.5, 4.4))] + wheels("ai_car", CAR_WHEELS, CAR_WHEEL_RADIUS))}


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
