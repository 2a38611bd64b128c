"""Machine templates: worker truck, transporter, excavator, wheel loader, dumper truck.

Each root carries its rigid body, driving controller and GameController (HUD references
are absolute; the chain's links are set by each level). Moving parts carry an animator
whose single state the arm controller plays; tools carry tagged colliders."""

from dsl import *

TYRE = "#151515"


def vehicle(top_speed, engine, brake, steer, wheels, radius, suspension=0.35, awd=False,
            body=None):
    """The driving controller's tuning (field names of VehicleController); `wheels` gives
    the four wheel centres, front pair first."""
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


def wheel_meshes(wheels, radius, width=0.45):
    return [obj("Tyre%d" % i, pos=w, rot=(0, 0, 90),
                comps=[mesh("cylinder", (radius * 2, width, radius * 2), TYRE)])
            for i, w in enumerate(wheels)]


def game_controller(**extra):
    return comp("GameController", fill="/HUD/ZoneFill", fade="/HUD/Fade",
                healthFill="/HUD/HealthBar/Fill", warningPanel="/HUD/Warning", cam="/MainCamera",
                **extra)


def root_components(mass, collider_size, collider_center, drive, extra=()):
    return [comp("Rigidbody", mass=mass, linearDamping=0.05, angularDamping=0.3),
            box_collider(collider_size, collider_center), drive, game_controller()] + list(extra)


def arm_part(name, state, controller_type, slider, animator, pos, children=(), comps=()):
    return obj(name, pos=pos, comps=[comp("Animator", controller=animator),
                                     comp(controller_type, slider=slider)] + list(comps),
               children=children)


def worker_truck():
    w = wheels4(1.05, 1.9, -1.9, 0.55)
    return {"root": obj("WorkerTruck", comps=root_components(
        3200, (2.3, 1.6, 6), (0, 1.3, 0), vehicle(18, 7000, 7000, 32, w, 0.5, body="Cab")), children=[
        obj("Worker", active=False, pos=(0, 2.35, -1.4), children=[
            obj("Body", comps=[mesh("capsule", (0.6, 1.7, 0.6), "#2D7FF9")]),
            obj("Helmet", pos=(0, 0.95, 0), comps=[mesh("sphere", (0.45, 0.3, 0.45), ACCENT)])]),
        obj("Cab", pos=(0, 1.7, 1.9), comps=[mesh("box", (2.3, 1.9, 1.9), ACCENT)]),
        obj("Windscreen", pos=(0, 2.1, 2.86), comps=[mesh("box", (2.0, 0.8, 0.05), "#9CC9E8")]),
        obj("Bed", pos=(0, 1.3, -1.1), comps=[mesh("box", (2.3, 0.9, 3.8), GREY)]),
        obj("Cover", pos=(0, 2.6, -1.1), comps=[mesh("box", (2.3, 0.1, 3.8), "#55616E")]),
        obj("Chassis", pos=(0, 0.75, 0), comps=[mesh("box", (2.0, 0.4, 5.6), "#222222")]),
    ] + wheel_meshes(w, 0.5))}


def transporter():
    w = [(-1.2, 0.55, 5.0), (1.2, 0.55, 5.0), (-1.2, 0.55, 3.2), (1.2, 0.55, 3.2),
         (-1.2, 0.55, -4.5), (1.2, 0.55, -4.5)]
    return {"root": obj("Transporter", comps=root_components(
        14000, (2.6, 1.6, 14), (0, 1.4, 0), vehicle(12, 24000, 28000, 28, w, 0.55, body="Cab")), children=[
        obj("Extras", active=False),
        obj("Cab", pos=(0, 2.0, 5.3), comps=[mesh("box", (2.6, 2.4, 2.4), ACCENT)]),
        obj("Trailer", pos=(0, 1.2, -1.5), comps=[mesh("box", (2.6, 0.4, 10), GREY)]),
        obj("Ramp", pos=(0, 0.9, -7.0), rot=(20, 0, 0), comps=[mesh("box", (2.4, 0.15, 1.6), GREY)]),
        obj("Load", pos=(0, 1.4, -1.5), children=excavator_look()),
    ] + wheel_meshes(w, 0.55))}


def excavator_look():
    """The excavator as cargo: meshes only."""
    return [
        obj("Tracks", pos=(0, 0.5, 0), comps=[mesh("box", (3, 1, 4.6), "#222222")]),
        obj("House", pos=(0, 1.7, -0.2), comps=[mesh("box", (2.7, 1.4, 3.2), ACCENT)]),
        obj("Boom", pos=(0.4, 2.6, 2.2), rot=(-20, 0, 0), comps=[mesh("box", (0.5, 0.5, 3.4), GREY)]),
    ]


def excavator(tool="Drill"):
    """The excavator with arm parts Boom ("ExcavMain"), Stick ("Driller"), Claw ("Panja")
    and a tool at the claw: drill bit, blade or bucket."""
    w = wheels4(1.25, 1.6, -1.6, 0.45)
    tool_obj = {
        "Drill": obj("Tool", tag="Drill", pos=(0, -1.2, 0.4), comps=[
            box_collider((0.5, 1.6, 0.5), trigger=True), mesh("cone", (0.5, 1.6, 0.5), "#B0B4B8"),
            comp("AudioSource", clip="drill"),
            comp("Drilling", particles="templates/fx/debris", x=0, y=25, z=0)]),
        "Drill2": obj("Tool", tag="Drill2", pos=(0, -1.2, 0.4), comps=[
            box_collider((0.5, 1.6, 0.5), trigger=True), mesh("cone", (0.5, 1.6, 0.5), "#B0B4B8"),
            comp("AudioSource", clip="drill"),
            comp("Drilling", particles="templates/fx/debris", x=0, y=25, z=0)]),
        "Blade": obj("Tool", tag="Blade", pos=(0, -0.9, 0.6), comps=[
            box_collider((1.8, 1.2, 0.3), trigger=True), mesh("box", (1.8, 1.2, 0.12), "#B0B4B8"),
            comp("AudioSource", clip="drill"),
            comp("Drilling", particles="templates/fx/debris", x=0, y=0, z=0)]),
        "Bucket": obj("Tool", tag="Bucket", pos=(0, -0.8, 0.5), comps=[
            box_collider((1.4, 0.9, 1.1)), mesh("box", (1.4, 0.9, 1.1), GREY)], children=[
            bucket_stone("Carried%d" % i) for i in range(3)]),
    }[tool]
    arm = arm_part("Boom", "ExcavMain", "ExcavMainContoller", "/HUD/Excav/Arms/ExcavMain",
                   "excavator_boom", (0.4, 2.5, 1.2), children=[
        obj("BoomBeam", pos=(0, 0, 1.7), comps=[mesh("box", (0.5, 0.6, 3.6), GREY)]),
        arm_part("Stick", "Driller", "ExcavDrillerController", "/HUD/Excav/Arms/Driller",
                 "excavator_stick", (0, 0, 3.5), children=[
            obj("StickBeam", pos=(0, -1.0, 0), comps=[mesh("box", (0.4, 2.2, 0.4), GREY)]),
            arm_part("Claw", "Panja", "ExcavPanjaController", "/HUD/Excav/Arms/Panja",
                     "excavator_claw", (0, -2.1, 0), children=[
                obj("Joint", comps=[mesh("sphere", (0.5, 0.5, 0.5), "#222222")]),
                tool_obj,
            ]),
        ]),
    ])
    return {"root": obj("Excavator", comps=root_components(
        9000, (3, 2.6, 4.6), (0, 1.5, 0), vehicle(4.5, 9000, 18000, 30, w, 0.45, awd=True, body="House")), children=[
        obj("Extras", active=False),
        obj("Tracks", pos=(-1.25, 0.5, 0), comps=[mesh("box", (0.7, 1.0, 4.6), "#222222")]),
        obj("Tracks2", pos=(1.25, 0.5, 0), comps=[mesh("box", (0.7, 1.0, 4.6), "#222222")]),
        obj("House", pos=(0, 1.75, -0.3), comps=[mesh("box", (2.8, 1.5, 3.2), ACCENT)]),
        obj("Cabin", pos=(-0.8, 2.9, 0.6), comps=[mesh("box", (1.0, 1.0, 1.2), "#9CC9E8")]),
        arm,
    ])}


def bucket_stone(name):
    # Carried on top of the bucket, clear of its collider.
    return obj(name, active=False, pos=(0, 0.8, 0), comps=[
        comp("Rigidbody", mass=80, isKinematic=True, useGravity=False),
        comp("Collider", shape=3, size=[0.6, 0.5, 0.6]),
        mesh("sphere", (0.6, 0.5, 0.6), "#7A746B"),
        comp("StoneDrop", stones=None)])


def wheel_loader():
    w = wheels4(1.2, 1.6, -1.6, 0.7)
    arm = arm_part("LiftArm", "Base", "RadLoaderBaseController", "/HUD/RadLoader/Base",
                   "loader_arm", (0, 1.6, 1.6), children=[
        obj("ArmBeam", pos=(0, 0, 1.2), comps=[mesh("box", (1.8, 0.4, 2.6), GREY)]),
        arm_part("Scoop", "Collector", "RadLoaderController", "/HUD/RadLoader/Collector",
                 "loader_scoop", (0, 0, 2.6), children=[
            obj("ScoopBody", tag="Rad", pos=(0, 0, 0.5),
                comps=[box_collider((2.6, 1.0, 1.2)), mesh("box", (2.6, 1.0, 1.2), "#444444")]),
            obj("ScoopLoad", active=False, pos=(0, 0.55, 0.5),
                comps=[mesh("sphere", (2.0, 0.7, 1.0), COAL)]),
        ]),
    ])
    return {"root": obj("WheelLoader", comps=root_components(
        8000, (2.8, 2.2, 5.5), (0, 1.6, -0.5), vehicle(8, 8000, 16000, 32, w, 0.7, awd=True, body="Body")), children=[
        obj("Extras", active=False),
        obj("Body", pos=(0, 1.5, -1.0), comps=[mesh("box", (2.6, 1.6, 3.6), ACCENT)]),
        obj("Cabin", pos=(0, 2.9, -0.6), comps=[mesh("box", (1.6, 1.2, 1.6), "#9CC9E8")]),
        arm,
    ] + wheel_meshes(w, 0.7, 0.6))}


def dumper(loaded=True):
    """The dumper truck: base ("DumperBase") lifts the body, body ("DumperMain") tilts."""
    w = [(-1.3, 0.7, 2.6), (1.3, 0.7, 2.6), (-1.3, 0.7, -1.8), (1.3, 0.7, -1.8)]
    body = arm_part("DumpBase", "DumperBase", "DumpBaseController", "/HUD/Damper/DumperBase",
                    "dumper_base", (0, 1.6, -3.2), children=[
        # The load (child 0) and the tub (child 1, with an animator of its own): unloading
        # switches off the animator of the body and that of its child 1.
        arm_part("DumpBody", "DumperMain", "DumpMainController", "/HUD/Damper/DumperMain",
                 "dumper_body", (0, 0, 0), children=[
            obj("Load", active=loaded, pos=(0, 1.8, 2.3), scale=(252, 252, 252) if loaded else (1, 1, 1),
                comps=[mesh("box", (0.011, 0.002, 0.018), COAL)]),
            obj("Tub", pos=(0, 0.9, 2.3), comps=[mesh("box", (3.0, 1.6, 5.0), ACCENT),
                                                comp("Animator")]),
        ]),
    ])
    return {"root": obj("Dumper", comps=root_components(
        12000, (3, 2.2, 8), (0, 1.7, 0), vehicle(14, 18000, 24000, 30, w, 0.7, body="Cab")), children=[
        obj("Extras", active=False),
        obj("Cab", pos=(0, 2.3, 3.2), comps=[mesh("box", (2.8, 1.8, 1.6), ACCENT)]),
        obj("Chassis", pos=(0, 1.1, 0), comps=[mesh("box", (2.4, 0.5, 7.6), "#222222")]),
        body,
    ] + wheel_meshes(w, 0.7, 0.6))}


def animators():
    """Arm clips: normalized time 0 is the travel pose, 1 the full reach."""
    def single(state, path, rot0, rot1, length):
        return {"clips": [{"name": state + "Clip", "length": length, "tracks": [
                    {"path": path, "keys": [{"t": 0, "rot": rot0}, {"t": length, "rot": rot1}]}]}],
                "layers": [{"name": "Base", "default": state,
                            "states": [{"name": state, "clip": state + "Clip"}]}]}
    return {
        # Full reach puts the tool about 6.4 m ahead of the root, 0.3 m above the ground.
        "excavator_boom": single("ExcavMain", "", [-35, 0, 0], [-10, 0, 0], 2.5),
        "excavator_stick": single("Driller", "", [-80, 0, 0], [-30, 0, 0], 2.0),
        "excavator_claw": single("Panja", "", [0, 0, 0], [40, 0, 0], 2.0),
        "loader_arm": single("Base", "", [10, 0, 0], [-35, 0, 0], 2.5),
        "loader_scoop": single("Collector", "", [0, 0, 0], [-40, 0, 0], 2.0),
        "dumper_base": single("DumperBase", "", [0, 0, 0], [-25, 0, 0], 3.0),
        "dumper_body": single("DumperMain", "", [0, 0, 0], [-30, 0, 0], 3.0),
    }
