# SPDX-License-Identifier: MIT
"""The levels: each a root with its chain of machines, zones, hazards and task, and the
walkthrough the autopilot plays it by. Which levels there are, their countdowns, mission
statements, files and tiles is the level table's (assets/levels.json); each level's section
holds its one record here (`@level`): its builder, the roads it drives along (by name) and
what its minimap shows.

Longer than the other files of the generator: one section a level ("# --- Level N"),
kept together because the levels share their helpers (routes, zones, machines,
walkthrough steps) and read best side by side.

Walkthrough steps (read into typed steps by src/app/walkthrough, checked by --check-scenes):
  {"do": "ok"}                               press the objective panel's OK
  {"do": "wait", "seconds": S}
  {"do": "drive", "path": [[x, z], ...], "speed": V, "until": COND, "timeout": S}
      drive the machine in use along the points, stop at the last one and hold the brake
      until COND; "reverse": true backs up along the points
  {"do": "hold", "button": PATH, "until": COND, "timeout": S}   keep a button pressed
  {"do": "slider", "slider": PATH, "value": V}  drag a slider and keep holding it there
  {"do": "let_go", "slider": PATH}              release a held slider
  {"do": "click", "button": PATH}
Conditions: "arrive", "complete", "handover", "seconds:S", "active:PATH", "inactive:PATH"
(PATH relative to the level root, or absolute from the scene with a leading "/")."""

from dsl import *
from world import *
import machines
import sounds

MACHINE = {
    "truck": "templates/machines/worker_truck",
    "transporter": "templates/machines/transporter",
    "excavator_drill": "templates/machines/excavator_drill",
    "excavator_drill2": "templates/machines/excavator_drill2",
    "excavator_blade": "templates/machines/excavator_blade",
    "excavator_bucket": "templates/machines/excavator_bucket",
    "loader": "templates/machines/wheel_loader",
    "dumper": "templates/machines/dumper",
    "dumper_empty": "templates/machines/dumper_empty",
    "ai_car": "templates/machines/ai_car",
}

OK = {"do": "ok"}


def drive(path, until="arrive", speed=None, timeout=200, reverse=None):
    s = {"do": "drive", "path": [list(p) for p in path], "until": until, "timeout": timeout}
    if speed:
        s["speed"] = speed
    if reverse:
        s["reverse"] = True
    return s


def wait(seconds):
    return {"do": "wait", "seconds": seconds}


def hold(button, until, timeout=30):
    return {"do": "hold", "button": button, "until": until, "timeout": timeout}


class RecordError(Exception):
    pass


class Level:
    """One level of the generator: how its file is built and what the world needs of it.

    `build` returns the level root's children and the walkthrough, or (level 0, two
    sections of its own) the whole file; `roads` are the roads the level drives along, by
    name, drawn on the shared terrain; `map` is (route, target or targets) for its minimap;
    `spare_child1`: while no level has been completed GamePlay hides child 1 of the level
    loaded, so a placeholder takes that place unless the level keeps something there on
    purpose (level 7's cut scene)."""

    def __init__(self, number, build, roads, map, spare_child1):
        self.number, self.build, self.roads = number, build, list(roads)
        self.map, self.spare_child1 = map, spare_child1

    def content(self):
        made = self.build()
        if isinstance(made, dict):
            made["root"]["children"] = made["root"]["children"] + sounds.ambience(self.number)
            return made
        children, steps = made
        children = list(children)
        if self.map:
            children.append(minimap(*self.map))
        if self.spare_child1:
            children = children[:1] + [obj("HiddenOnFirstPlay")] + children[1:]
        children += sounds.ambience(self.number)  # the place's sound, last
        return {"root": obj("Level%d" % self.number, active=False, children=children),
                "walkthrough": steps}


# The record of every level, by its number (filled by @level in each level's section).
LEVELS = {}


def level(number, *, roads=(), map=None, spare_child1=True):
    """Registers the builder below as level `number`'s, with its roads and minimap."""
    def register(build):
        if number in LEVELS:
            raise RecordError("level %d has two records in levels.py" % number)
        LEVELS[number] = Level(number, build, roads, map, spare_child1)
        return build
    return register


def all_roads():
    """Every road of the world: the levels' in level order, then the service roads. A name
    is one road's, so a road keeps its objects' names whatever is added before it."""
    out = [r for n in sorted(LEVELS) for r in LEVELS[n].roads] + list(SERVICE_ROADS)
    seen = set()
    for r in out:
        if r.name in seen:
            raise RecordError("two roads are named %r" % r.name)
        seen.add(r.name)
    return out


def minimap(route, target=None, margin=170, follow=None):
    """What the minimap shows of a level: its road, its bounds and the targets in turn. The
    map shows 160 m each way around the machine: bounds that reach that far beyond the
    route keep its ground under the whole picture."""
    targets = [target] if isinstance(target, str) else list(target or [])
    xs = [p[0] for p in route]
    zs = [p[1] for p in route]
    return obj("Map", children=[obj("Road", children=[
        obj("Point%d" % i, pos=(p[0], 0, p[1])) for i, p in enumerate(route)])], comps=[
        comp("MinimapInfo", boundsMin=[min(xs) - margin, min(zs) - margin],
             boundsMax=[max(xs) + margin, max(zs) + margin], roads=["./Road"],
             target=("../" + targets[0]) if targets else None,
             laterTargets=["../" + t for t in targets[1:]] or None, follow=follow)])


def look_rotation(eye, at):
    """Euler degrees (x pitch down, y heading) of a camera at `eye` looking at `at`."""
    dx, dy, dz = at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]
    flat = math.hypot(dx, dz)
    return (round(math.degrees(math.atan2(-dy, flat)), 2), round(math.degrees(math.atan2(dx, dz)), 2), 0)


def intro_flight(name, shots, seconds, fov=55):
    """A camera flying through (eye, look-at) shots over `seconds` of game time, and the
    shots themselves (beside it: they must not move with it)."""
    return [obj(name, pos=shots[0][0], rot=look_rotation(*shots[0]), comps=[
        comp("Camera", fieldOfView=fov, priority=10),
        comp("CameraFlight", shots=["../%sShots/Shot%d" % (name, i) for i in range(len(shots))],
             duration=seconds)]),
        obj(name + "Shots", children=[obj("Shot%d" % i, pos=e, rot=look_rotation(e, a))
                                      for i, (e, a) in enumerate(shots)])]


# The first play's fly-over: from the mining-site gate back along the road, over the
# pick-up point, down behind the worker truck at the camp.
INTRO_SHOTS = [
    ((900, 70, -560), (840, 0, -500)),
    ((700, 60, -540), (560, 0, -500)),
    ((440, 55, -470), (400, 0, -360)),
    ((430, 40, -220), (400, 0, -100)),
    ((425, 30, 40), (400, 0, 150)),
    ((415, 18, 300), (400, 0, 380)),
    ((400, 5.2, 408), (400, 1.5, 395)),
]


def work_site(radius):
    """Material a machine works on: the work view keeps it in the picture beside the tool."""
    return comp("WorkSite", radius=radius)


def camera_for(vehicle_name):
    return follow_camera("Camera", "../" + vehicle_name)


def gc(**fields):
    fields.setdefault("cam", "../Camera")
    return controller_override(**fields)


def hazards_along(prefix, a, b, count, side, kind="barrel"):
    out = []
    for i in range(count):
        f = (i + 0.5) / count
        x = a[0] + (b[0] - a[0]) * f
        z = a[1] + (b[1] - a[1]) * f
        dx, dz = b[0] - a[0], b[1] - a[1]
        n = math.hypot(dx, dz)
        off = side * (6.5 if i % 2 == 0 else 7.5)
        out.append(hazard("%s%d" % (prefix, i), x + dz / n * off, z - dx / n * off, kind))
    return out


# --- Level 0: pick the worker, drop him at the mining site ------------------------------

CAMP_ROAD = Road("CampRoad", [(400, 400), (400, -100), (400, -500), (860, -500)], 10)


def level0_section(name, first):
    kids = [
        vehicle_at(MACHINE["truck"], "Truck", 400, 395, 180,
                   override=gc(isLabourTruck=True, workerOnRoad="../WorkerOnRoad",
                               nextCP="../GateZone")),
        camera_for("Truck"),
        zone("PickUp", "P", 400, -100),
        obj("WorkerOnRoad", pos=(407, 0.85, -100), comps=[mesh("capsule", (0.6, 1.7, 0.6), "#2D7FF9")]),
        zone("GateZone", "H", 860, -500, active=False),
        strip("River", "W", (414, 380), (414, -80), 8),
    ] + hazards_along("Barrel", (400, 350), (400, -60), 6, -1) + \
        hazards_along("Rock", (400, -520), (840, -500), 4, 1, "rock") + \
        [minimap(CAMP_ROAD.points, ["PickUp", "GateZone"], follow="../Truck")]
    if first:
        kids += [
            obj("Intro", comps=[comp("Misc", scene1="../Overview", scene2="../DrivingView",
                                     UI_Drag="/HUD/Drive", Info=None)]),
            *intro_flight("Overview", INTRO_SHOTS, 29),
            obj("DrivingView", active=False),
        ]
    return obj(name, active=first, children=kids)


@level(0, roads=[CAMP_ROAD], spare_child1=False)
def level0():
    route = [(400, -100)]
    after = [(400, -500), (860, -500)]
    return {"root": obj("Level0", active=False, children=[
        level0_section("FirstPlay", True), level0_section("Replay", False)]),
        "walkthrough": {
            "first": [OK, wait(29.2), drive(route, "active:FirstPlay/GateZone"),
                      drive(after, "complete")],
            "replay": [OK, drive(route, "active:Replay/GateZone"), drive(after, "complete")]}}


# --- Level 1: load the machinery in the truck trailer ---------------------------------------

DEPOT_ROAD = Road("DepotRoad", [(300, -300), (596, -300)], 10)


@level(1, roads=[DEPOT_ROAD], map=(DEPOT_ROAD.points, "TrailerZone"))
def level1():
    ramp_len, bed_h = 8.0, 0.6
    slope = math.degrees(math.atan2(bed_h, ramp_len))
    kids = [
        vehicle_at(MACHINE["excavator_drill"], "Excavator", 300, -300, 90,
                   override=gc(isLastVehicle=True)),
        camera_for("Excavator"),
        obj("Trailer", children=[
            prop_box("Ramp", 600 + ramp_len / 2, -300, (ramp_len + 0.4, 0.3, 3.4), GREY,
                     y=bed_h / 2 - 0.15, rot=(0, 0, slope)),
            prop_box("Bed", 600 + ramp_len + 7, -300, (14, bed_h, 3.4), GREY),
            prop_box("Neck", 600 + ramp_len + 15, -300, (2, 2.5, 3.4), "#222222"),
            prop_box("Tractor", 600 + ramp_len + 18, -300, (4, 3, 2.8), ACCENT),
        ]),
        zone("TrailerZone", "H", 600 + ramp_len + 6, -300, size=7),
    ] + [hazard("Fence%d" % i, 330 + i * 60, -292 - (i % 2) * 15, "fence") for i in range(4)]
    return kids, [OK, drive([(590, -300), (614, -300)], "complete", speed=3.5)]


# --- Level 2: take the machinery truck to the mining site -----------------------------------

HAUL_ROAD = Road("HaulRoad", [(-520, -800), (700, -800), (700, -640)], 14)


def ai_traffic(prefix, loop, count, speed, extra_children=()):
    pts = [obj("%sPoint%d" % (prefix, i), pos=(p[0], 0, p[1])) for i, p in enumerate(loop)]
    cars = []
    for i in range(count):
        start = loop[(i * len(loop)) // count]
        nxt = loop[((i * len(loop)) // count + 1) % len(loop)]
        cars.append(vehicle_at(MACHINE["ai_car"], "%sCar%d" % (prefix, i), start[0], start[1],
                               heading(start, nxt), override={"": {"components": {
                                   "AIDrivingController": {
                                       "waypoints": ["../%sPath/%sPoint%d" % (prefix, prefix, (j + (i * len(loop)) // count + 1) % len(loop))
                                                     for j in range(len(loop))],
                                       "targetSpeed": speed}}}}))
    return [obj(prefix + "Path", children=pts)] + cars


@level(2, roads=[HAUL_ROAD], map=(HAUL_ROAD.points, "PitEntrance"))
def level2():
    kids = [
        vehicle_at(MACHINE["transporter"], "Transporter", -510, -803, 90,
                   override=gc(isLastVehicle=True)),
        camera_for("Transporter"),
        zone("PitEntrance", "H", 700, -650, size=14),
        strip("Cliff", "W", (-520, -815), (700, -815), 6, "#5A4630B0"),
    ] + ai_traffic("Traffic", [(690, -796), (-500, -796), (-500, -760), (690, -760)], 2, 8) \
      + hazards_along("Barrel", (-400, -800), (650, -800), 5, 1)
    return kids, [OK, drive([(300, -803), (692, -803), (700, -780), (700, -650)], "complete",
                            speed=11)]


# --- Level 3: drill the cave for raw coal ----------------------------------------------------

CAVE_ROAD = Road("CaveRoad", [(-380, -300), (-650, -300)], 12)


def tunnel(prefix, a_x, b_x, z, width=14, height=8):
    length = abs(b_x - a_x)
    mid = (a_x + b_x) / 2
    return [prop_box(prefix + "WallN", mid, z + width / 2 + 1, (length, height, 2), "#5B4A3A"),
            prop_box(prefix + "WallS", mid, z - width / 2 - 1, (length, height, 2), "#5B4A3A"),
            prop_box(prefix + "Roof", mid, z, (length, 1, width + 4), "#4A3C30", y=height + 0.5)]


@level(3, roads=[CAVE_ROAD], map=(CAVE_ROAD.points, "CoalFace"))
def level3():
    kids = [
        vehicle_at(MACHINE["excavator_drill2"], "Excavator", -380, -300, -90,
                   override=gc(isLastVehicle=True)),
        camera_for("Excavator"),
        obj("CoalFace", pos=(-661, 1.5, -300), comps=[
            box_collider((10, 5, 10), trigger=True),
            comp("Stone", stoneMaterial="../Coal", drillFill="/HUD/DrillBar", cam="../RevealCam",
                 imageobj="/HUD/RawCoalFound")], children=[
            # What the work view turns to: the face, in front of the solid seam.
            obj("Face", pos=(4.5, 0, 0), comps=[work_site(3)]),
            # The seam: solid, its face where the drill bit meets it, closed up to the roof.
            obj("Seam", pos=(2.1, 2.5, 0), comps=[box_collider((4, 8, 14)),
                                                 mesh("box", (4, 8, 14), COAL)]),
            obj("Vein", pos=(0.05, 0.5, 2.5), rot=(0, 0, 20),
                comps=[mesh("box", (0.1, 1.2, 3.0), "#3A3A3A")]),
            obj("Vein2", pos=(0.05, 2.8, -3.0), rot=(0, 0, -15),
                comps=[mesh("box", (0.1, 0.9, 2.4), "#3A3A3A")])]),
        obj("Coal", active=False, pos=(-656.0, 0.2, -300), scale=(1, 1, 1),
            comps=[mesh("sphere", (0.006, 0.0035, 0.0065), "#50565F")]),
        obj("RevealCam", active=False, pos=(-653.0, 3.4, -305.6),
            rot=look_rotation((-653.0, 3.4, -305.6), (-657.2, 1.0, -300)),
            comps=[comp("Camera", fieldOfView=55, priority=10)]),
    ] + tunnel("Cave", -400, -668, -300)
    return kids, [OK, drive([(-500, -300), (-652.3, -300)], "arrive", speed=4),
                  wait(3), hold("/HUD/Excav/Tools/DrillButton", "active:RevealCam", 20),
                  drive([(-652, -300)], "complete", timeout=20)]


# --- Level 4: load raw coal into the four dumper trucks ---------------------------------------

def parked_dumper(name, x, z, head, children=(), y=0):
    """A dumper standing still: the dumper's own parts, the chassis, cab and tub solid."""
    chassis = machines.parts([
        ("Chassis", "box", (2.0, 0.5, 7.6), (0, 1.0, 0), "#222222", {"solid": True}),
        ("Cab", "box", (2.6, 1.5, 1.5), (0, 2.05, 3.2), ACCENT, {"solid": True}),
        ("CabRoof", "box", (2.5, 0.12, 1.4), (0, 2.85, 3.2), "#D9A404"),
        ("Windscreen", "box", (2.3, 0.65, 0.05), (0, 2.35, 3.96), "#9CC9E8"),
        ("SideWindows", "box", (2.64, 0.55, 0.9), (0, 2.35, 3.3), "#9CC9E8"),
        ("Grille", "box", (1.8, 0.5, 0.06), (0, 1.5, 3.96), "#222222"),
        ("TubBlock", "box", (2.8, 0.9, 5.2), (0, 1.9, -0.7), ACCENT, {"solid": True}),
    ])
    tub = obj("Tub", pos=(0, 1.45, -3.3), children=machines.parts(machines.dumper_body_rows()))
    w = [(-1.25, 0.7, 2.7), (1.25, 0.7, 2.7), (-1.25, 0.7, -1.2), (1.25, 0.7, -1.2),
         (-1.25, 0.7, -2.7), (1.25, 0.7, -2.7)]
    tyres = [obj("Wheel%d" % k, pos=p, rot=(0, 0, 90), comps=[mesh("cylinder", (1.4, 0.6, 1.4), "#151515")],
                 children=[obj("Hub", comps=[mesh("box", (1.2, 0.64, 0.3), "#8A8F94")])])
             for k, p in enumerate(w)]
    return obj(name, pos=(x, y, z), rot=(0, head, 0), children=chassis + [tub] + tyres + list(children))


def coal_truck(i, x, z, head):
    return parked_dumper("CoalTruck%d" % i, x, z, head, children=[
        obj("Volume", pos=(0, 3.5, -0.8), comps=[
            box_collider((5.0, 4.0, 6.0), trigger=True),
            comp("RadTruck", myMud="../Load", radMud="^Level4/Loader/LiftArm/Scoop/ScoopLoad"),
            work_site(2.5)]),
        obj("Load", active=False, pos=(0, 2.1, -0.8), scale=(60, 60, 60),
            comps=[mesh("box", (0.017, 0.005, 0.03), COAL), sounds.filling_tub()],
            children=coal_lumps((1.1, 2.0), 0.375, n=7, lump=0.7, unit=150)),
    ])


@level(4, map=([(-300.8, -160), (-300.8, -200), (-258.8, -200)], "CoalTruck0"))
def level4():
    """Four lanes side by side: a coal pile in each, the dumper it fills at the lane's end.
    The loader scoops the pile of a lane (its solid core stops the machine, the scoop
    reaches into the pile), drives on to the truck, tips the scoop over the tub, backs out
    and moves over to the next lane."""
    x = -300
    lanes = [x - 0.8 + 14 * i for i in range(4)]  # the middle of each truck's tub
    pile_z = -178
    # A heap standing on the ground: it shrinks into the ground as it is scooped.
    u = 120
    piles = [obj("Pile%d" % i, pos=(lx, 0, pile_z), scale=(u, u, u), comps=[
        box_collider((0.03, 0.02, 0.03), center=(0, 0.8 / u, 0), trigger=True),
        mesh("sphere", (0.035, 0.026, 0.03), COAL),
        comp("RadMaterial", Mud="^Level4/Loader/LiftArm/Scoop/ScoopLoad"), work_site(2),
        sounds.pile()], children=[
        obj("Core", pos=(0, 0.8 / u, -0.004), comps=[box_collider((0.016, 0.012, 0.01))])] +
        coal_lumps((2.1, 1.8), 1.45, "dome", n=9, unit=u))
        for i, lx in enumerate(lanes)]
    trucks = [coal_truck(i, x + 14 * i, -200, 90) for i in range(4)]
    kids = [vehicle_at(MACHINE["loader"], "Loader", lanes[0], -160, 180,
                       override=gc(isLastVehicle=True)),
            camera_for("Loader")] + piles + trucks
    steps = [OK]
    for i, lx in enumerate(lanes):
        if i:
            steps.append(drive([(lanes[i - 1] + 6, -160), (lx, -166), (lx, -168)], "arrive",
                               speed=4, timeout=40))
        steps += [{"do": "slider", "slider": "/HUD/RadLoader/Base", "value": 0.0},
                  wait(2.5 if i == 0 else 1.0),
                  drive([(lx, pile_z + 3.0)], "active:Loader/LiftArm/Scoop/ScoopLoad", speed=3,
                        timeout=25),
                  {"do": "let_go", "slider": "/HUD/RadLoader/Base"}, wait(1.2),
                  drive([(lx, -195.5)], "arrive", speed=4, timeout=30),
                  # Over the tub: tip the scoop forwards and empty it into the truck.
                  {"do": "slider", "slider": "/HUD/RadLoader/Collector", "value": 0.0},
                  drive([(lx, -195.5)], "inactive:Loader/LiftArm/Scoop/ScoopLoad", timeout=30),
                  {"do": "let_go", "slider": "/HUD/RadLoader/Collector"}]
        if i < 3:
            steps.append(drive([(lx, -150)], "arrive", speed=5, reverse=True, timeout=30))
    steps.append(drive([(lanes[-1], -195.5)], "complete", timeout=10))
    return kids, steps


# --- Level 5: take the dumper truck out of the cave --------------------------------------------

TUNNEL_ROAD = Road("TunnelRoad", [(-900, -420), (100, -420)], 12)


@level(5, roads=[TUNNEL_ROAD], map=(TUNNEL_ROAD.points, "CaveMouth"))
def level5():
    kids = [
        vehicle_at(MACHINE["dumper"], "Dumper", -895, -420, 90, override=gc(isLastVehicle=True)),
        camera_for("Dumper"),
        zone("CaveMouth", "H", 100, -420, size=12),
        zone("Barrier", "S", 100, -420, size=6, height=4),
    ] + tunnel("Tunnel", -900, 60, -420) + \
        hazards_along("FallenRock", (-850, -420), (40, -420), 8, 1, "rock")
    return kids, [OK, drive([(-200, -420), (100, -420)], "complete", speed=12)]


# --- Level 6: take the dumper to the factory and unload it -------------------------------------

FACTORY_ROAD = Road("FactoryRoad", [(0, -700), (0, 200), (-400, 200), (-400, 290)], 12)


@level(6, roads=[FACTORY_ROAD], map=(FACTORY_ROAD.points, "Hopper"))
def level6():
    kids = [
        vehicle_at(MACHINE["dumper"], "Dumper", 0, -695, 0, override=gc(
            isLastVehicle=True, mainBody="/HUD/Damper/DumperMain",
            baseTrailer="/HUD/Damper/DumperBase", myMud="./DumpBase/DumpBody/Load",
            roadMud="../Heap")),
        camera_for("Dumper"),
        zone("Hopper", "DT", -400, 292, size=10),
        # Right behind the tailgate of the dumper stopped in the hopper.
        obj("Heap", pos=(-400, 0, 278), scale=(50, 50, 50),
            comps=[mesh("cone", (0.03, 0.012, 0.03), COAL), work_site(3), sounds.heap()],
            children=coal_lumps((1.875, 1.875), 1.4, "cone", n=8, lump=0.55, unit=250)),
        prop_box("Factory", -400, 330, (40, 14, 20), "#8D99A6"),
    ] + hazards_along("Barrel", (0, -650), (0, 150), 6, 1)
    return kids, [
        OK, drive([(0, 190), (-390, 200), (-400, 230), (-400, 288)], "active:/HUD/DumperInst",
                  speed=12),
        {"do": "slider", "slider": "/HUD/Damper/DumperBase", "value": 1.0}, wait(1.5),
        {"do": "slider", "slider": "/HUD/Damper/DumperMain", "value": 1.0},
        drive([(-400, 288)], "complete", timeout=40)]


# --- Level 7: diamond formation cut scene --------------------------------------------------------

PLANT_ROAD = Road("PlantRoad", [(-400, 140), (-400, 290)], 12)


CUT_SHOTS = [((-394.4, 4.6, 301.0), (-399.0, 2.2, 312.0)),
             ((-395.6, 3.8, 303.4), (-399.8, 1.7, 312.0))]


@level(7, roads=[PLANT_ROAD], map=(PLANT_ROAD.points, "Drive/PlantDoor"), spare_child1=False)
def level7():
    drive_part = obj("Drive", children=[
        vehicle_at(MACHINE["dumper"], "Dumper", -400, 140, 0, override=gc(isLastVehicle=True)),
        camera_for("Dumper"),
        zone("PlantDoor", "CS", -400, 292, size=10),
    ])
    # The diamond plant in front of the factory hall: a furnace, a steel table before its
    # mouth with four coal lumps on its back row and, in front of each lump, the place its
    # diamonds grow; the packed boxes come on a pallet beside the table.
    table_top = 0.9
    xs = [-403.3 + 2.2 * i for i in range(4)]
    materials = obj("Materials", pos=(-400, table_top, 312.6), children=[
        # Each lump starts at scale 600 and loses 2 a frame for the 300 frames of the
        # shrinking: it ends at nothing. Its meshes are sized for that scale.
        obj("Coal%d" % i, pos=(x + 400, 0.45, 0), rot=(0, 37 * i, 0), scale=(600, 600, 600),
            comps=[mesh("sphere", (1.2 / 600, 0.9 / 600, 1.1 / 600), COAL)], children=[
            obj("Chunk", pos=(0.35 / 600, 0.15 / 600, -0.2 / 600), rot=(20, 30, 10),
                comps=[mesh("box", (0.6 / 600, 0.5 / 600, 0.55 / 600), "#2A2A2A")]),
            obj("Chunk2", pos=(-0.4 / 600, -0.1 / 600, 0.25 / 600), rot=(-15, 60, 25),
                comps=[mesh("box", (0.45 / 600, 0.4 / 600, 0.5 / 600), "#171717")])])
        for i, x in enumerate(xs)])

    def gems(k):
        # Grown to scale 50: a large stone standing on its point, two small ones beside it.
        u = 1 / 50
        return [obj("Gem", pos=(0, 0.85 * u, 0),
                    comps=[mesh("gem", (1.05 * u, 0.9 * u, 1.05 * u), DIAMOND)]),
                obj("Gem2", pos=(0.5 * u, 0.2 * u, -0.25 * u), rot=(180, 20 * k, 25),
                    comps=[mesh("gem", (0.36 * u, 0.32 * u, 0.36 * u), "#8FEFFA")]),
                obj("Gem3", pos=(-0.45 * u, 0.18 * u, 0.2 * u), rot=(180, 45 + 10 * k, -20),
                    comps=[mesh("gem", (0.3 * u, 0.27 * u, 0.3 * u), "#BFF6FC")])]
    diamonds = obj("Diamonds", pos=(-400, table_top, 311.2), children=[
        obj("Diamond%d" % i, pos=(x + 400, 0, 0), scale=(0, 0, 0),
            comps=[comp("Rotation", x=0, y=1, z=0)], children=gems(i)) for i, x in enumerate(xs)])
    furnace = obj("Furnace", pos=(-400, 0, 317.2),
                  children=machines.parts([
        ("Body", "box", (9, 5.2, 4.4), (0, 2.6, 0), "#7A4A36"),
        ("Band", "box", (9.2, 0.5, 4.6), (0, 5.3, 0), "#4E3328"),
        ("Hood", "box", (5, 1.2, 3), (0, 6.1, 0), "#5B4A3A"),
        ("Stack", "cylinder", (1.2, 5, 1.2), (2.5, 8.5, 0.6), "#6E6E6E"),
        ("Mouth", "box", (3.6, 2.0, 0.12), (0, 1.9, -2.22), "#1A0E08"),
        ("Lintel", "box", (4.2, 0.35, 0.3), (0, 3.05, -2.3), "#3A2A20"),
        ("Gauge", "cylinder", (0.7, 0.08, 0.7), (-3.2, 3.6, -2.22), "#E6E6E6", {"rot": (90, 0, 0)}),
    ]))
    table = obj("Table", pos=(-400, 0, 311.9), children=machines.parts([
        ("Top", "box", (9.4, 0.14, 3.0), (0, table_top - 0.07, 0), "#8A9097"),
        ("Rim", "box", (9.5, 0.1, 0.12), (0, table_top + 0.02, -1.5), ACCENT),
        ("LegL", "box", (0.2, table_top - 0.14, 2.6), (4.4, (table_top - 0.14) / 2, 0), "#4A4F55"),
        ("LegR", "box", (0.2, table_top - 0.14, 2.6), (-4.4, (table_top - 0.14) / 2, 0), "#4A4F55"),
    ]))
    # The blast: fire bursting from the furnace mouth and the stack while it is on.
    blast = obj("Blast", active=False, pos=(-400, 0, 314.6), children=[
        obj("Fire", pos=(0, 1.9, 0), comps=[mesh("sphere", (3.4, 2.0, 1.2), "#FF7A1A", emissive=True),
                                            comp("Rotation", x=0, y=0, z=7)]),
        obj("Core", pos=(0, 1.8, -0.3), comps=[mesh("sphere", (2.0, 1.2, 0.8), "#FFD23F", emissive=True)]),
        obj("Glow", pos=(0, 2.2, -1.2), comps=[mesh("sphere", (7, 4.5, 3), "#FF8A2A55", emissive=True)]),
    ] + [obj("Flame%d" % k, pos=(dx, 1.0 + dy, -0.2), rot=(-35, 0, tilt), comps=[
        mesh("cone", (0.7, 1.8, 0.7), "#FFB020" if k % 2 else "#FF6A10", emissive=True),
        comp("Rotation", x=0, y=11 + 3 * k, z=0)]) for k, (dx, dy, tilt) in enumerate(
            [(-1.2, 0.4, 25), (0, 1.0, 0), (1.2, 0.5, -25)])] + [
        obj("StackFire", pos=(2.5, 11.6, 3.2), comps=[mesh("cone", (1.1, 2.4, 1.1), "#FF8A1A", emissive=True),
                                                      comp("Rotation", x=0, y=9, z=0)])])
    # The emission: the raw material glows and light streams up from every lump while it
    # turns into diamond; a soft cyan haze over the table.
    emission = obj("Emission", active=False, pos=(-400, table_top, 311.9), children=[
        obj("Haze", pos=(0, 0.9, 0), comps=[mesh("sphere", (10.5, 2.6, 3.6), "#5FE3F538", emissive=True)]),
    ] + [obj("Beam%d" % i, pos=(x + 400, 2.0, 0.7), comps=[
        mesh("cylinder", (0.5, 4.0, 0.5), "#AFF4FF70", emissive=True)]) for i, x in enumerate(xs)] + [
        obj("Ring%d" % i, pos=(x + 400, 0.03, 0.0), comps=[
            mesh("cylinder", (1.7, 0.04, 2.6), "#5FE3F560", emissive=True)]) for i, x in enumerate(xs)])
    # Packed: boxes with the diamond mark on a pallet beside the table.
    boxes = obj("Boxes", active=False, pos=(-406.6, 0, 310.4), rot=(0, -25, 0), children=[
        machines.part("Pallet", "box", (2.6, 0.18, 1.9), (0, 0.09, 0), "#9C7A4C")] + [
        obj("Box%d" % i, pos=((i % 3) * 0.82 - 0.82, 0.58 + (i // 3) * 0.8, (i // 3) * 0.1),
            comps=[mesh("box", (0.78, 0.78, 0.78), "#B07A3C")], children=[
            obj("Mark", pos=(0, 0.05, -0.4), comps=[mesh("gem", (0.3, 0.3, 0.06), DIAMOND)]),
            obj("Tape", pos=(0, 0.395, 0), comps=[mesh("box", (0.8, 0.02, 0.16), "#D9C7A0")])])
        for i in range(6)])
    cut = obj("CutScene", active=False, children=[
        obj("Director", comps=[comp(
            "CutScene", fade="/HUD/Fade", p_blast="../Blast", p_emission="../Emission",
            materials=["../Materials/Coal%d" % i for i in range(4)],
            diamonds=["../Diamonds/Diamond%d" % i for i in range(4)],
            diamondBoxes="../Boxes")]),
        # A slow push in over the whole scene, from the furnace and its table to the table
        # and the boxes beside it.
        *intro_flight("CutCamera", CUT_SHOTS, 37, fov=50),
        furnace, table, blast, emission, materials, diamonds, boxes,
    ])
    return [drive_part, cut], [OK, drive([(-400, 290)], "complete", speed=10, timeout=80)]


# --- Level 8: the diamond boxes to the city market -----------------------------------------------

HIGHWAY = Road("Highway", [(-600, -150), (-600, 600), (-450, 600)], 12)
# The road the AI traffic crosses the market road on.
CROSSING = Road("Crossing", [(-800, 250), (-400, 250)], 10)


@level(8, roads=[HIGHWAY, CROSSING], map=(HIGHWAY.points, "Market"))
def level8():
    junction = obj("Junction", pos=(-600, 2, 250), comps=[
        box_collider((16, 4, 16), trigger=True), comp("AIController", chaser="../TrafficCar0")])
    sensor = obj("AISensor", tag="AI", pos=(0, 1.5, 0), comps=[box_collider((3, 2, 8), trigger=True)])
    kids = [
        vehicle_at(MACHINE["truck"], "Truck", -600, -145, 0, override=gc(isLastVehicle=True),
                   children=[sensor,
                             obj("Boxes", pos=(0, 2.2, -1.2), children=[
                                 prop_box("Box%d" % i, (i % 2) * 0.9 - 0.45, -(i // 2) * 0.9, (0.8, 0.8, 0.8),
                                          "#B07A3C", collide=False, y=0) for i in range(4)])]),
        camera_for("Truck"),
        zone("Market", "H", -455, 600, size=12),
        prop_box("MarketHall", -440, 630, (40, 10, 16), "#C9D1D9"),
        junction,
    ] + ai_traffic("Traffic", [(-780, 250), (-420, 250), (-420, 262), (-780, 262)], 1, 9)
    return kids, [OK, drive([(-600, 590), (-590, 600), (-455, 600)], "complete", speed=13)]


# --- Level 9: drive back to the mining sites (information sequence) ------------------------------

@level(9, map=([(-455, 590), (-455, 200)], None))
def level9():
    section = obj("Section", children=[
        vehicle_at(MACHINE["truck"], "Truck", -455, 590, 180, override=gc(isLastVehicle=True)),
        camera_for("Truck"),
        obj("Story", comps=[comp("Misc", scene1="../Camera", scene2="../Camera",
                                 UI_Drag="/HUD/Drive", Info="../InfoCanvas/Info")]),
        # The picture only informs: it lies under the HUD (whose pause panel and controls
        # stay in sight and take their presses) and lets every press through. A card at the
        # left, between the health bar and the steering buttons: the road ahead, the truck,
        # the countdown and the minimap stay in view while the narration plays.
        canvas("InfoCanvas", [
            ui("Info", anchor=(0, 0.5), pivot=(0, 0.5), pos=(30, 10), size=(420, 230),
               active=False, press_through=True, comps=[
                   image(PANEL, radius=20), comp("AudioSource", clip="narration")], children=[
                label("Heading", "How diamonds are made", pos=(0, 75), size=(400, 44), font=30,
                      bold=True, color=DIAMOND),
                label("Body", "Coal buried deep underground", pos=(0, 20), size=(400, 34),
                      font=22),
                label("Body2", "is pressed and heated for millions", pos=(0, -16),
                      size=(400, 34), font=22),
                label("Body3", "of years until it turns into diamond.", pos=(0, -52),
                      size=(400, 34), font=22),
            ])], sort=-1),
    ])
    return [section], [OK, drive([(-455, 300), (-455, 200)], "complete", speed=12, timeout=60)]


# --- Level 10: cut the large stones with the blade ----------------------------------------------

BLOCKED_ROAD = Road("BlockedRoad", [(400, -520), (400, -900)], 10)


def big_stone(i, z):
    return [
        obj("BigStone%d" % i, pos=(400, 1.5, z), comps=[
            box_collider((8, 4, 5), trigger=True),
            mesh("sphere", (6, 3.5, 4), "#7A746B"),
            comp("BreakStone", StoneMeshes="../Pieces%d" % i, bladeFill="/HUD/BladeBar"),
            work_site(3)], children=[
            obj("Core", comps=[box_collider((4.4, 3.0, 3.0))]),
            obj("Crack", pos=(0, 0.3, 1.95), rot=(0, 0, 70), comps=[mesh("box", (2.2, 0.12, 0.1), "#4E4942")])]),
        obj("Pieces%d" % i, active=False, pos=(400, 0.4, z), comps=[comp("Mics1")], children=[
            obj("Piece%d" % k, pos=((k % 3) * 1.0 - 1.0, 0.6 + 0.5 * (k // 3), (k // 3) * 0.8 - 0.4),
                comps=[mesh("sphere", (1.4, 1.0, 1.2), "#7A746B" if k % 2 else "#6B645B"),
                       comp("Ballistic", velocity=[((k % 3) - 1) * 2.2, 2.5, ((k // 3) - 0.5) * 2.6],
                            spin=[90, 60 * (k - 2), 40], groundHeight=0.4),
                       sounds.thrown_piece()]) for k in range(6)]),
    ]


@level(10, roads=[BLOCKED_ROAD], map=(BLOCKED_ROAD.points, "BigStone1"))
def level10():
    kids = [vehicle_at(MACHINE["excavator_blade"], "Excavator", 400, -520, 180,
                       override=gc(isLastVehicle=True)),
            camera_for("Excavator")] + big_stone(1, -670) + big_stone(2, -870)
    return kids, [
        OK, drive([(400, -663.4)], "arrive", speed=4.5), wait(1),
        hold("/HUD/Excav/Tools/DrillButton", "inactive:BigStone1", 15),
        drive([(400, -863.4)], "arrive", speed=4.5), wait(1),
        hold("/HUD/Excav/Tools/DrillButton", "inactive:BigStone2", 15),
        drive([(400, -863.4)], "complete", timeout=10)]


# --- Level 11: drill the road stones into small pieces --------------------------------------------

STONE_ROAD = Road("StoneRoad", [(60, -150), (420, -150)], 10)


@level(11, roads=[STONE_ROAD], map=(STONE_ROAD.points, "RoadStone0"))
def level11():
    xs = [110 + 50 * i for i in range(6)]
    stones = [obj("RoadStone%d" % i, pos=(x, 0.8, -150), comps=[
        box_collider((6, 4, 8), trigger=True),
        mesh("sphere", (2.4, 1.6, 2.2), "#7A746B"),
        comp("Stone", stoneMaterial="./Dust", drillFill="/HUD/DrillBar", cam=None, imageobj=None),
        work_site(1.5)],
        children=[obj("Core", comps=[box_collider((1.8, 1.4, 1.6))]),
                  obj("Dust", active=False, pos=(-1.5, -0.3, 0),
                      comps=[mesh("sphere", (0.004, 0.002, 0.004), "#A59C90")])])
        for i, x in enumerate(xs)]
    kids = [vehicle_at(MACHINE["excavator_drill"], "Excavator", 60, -150, 90,
                       override=gc(isLastVehicle=True)),
            camera_for("Excavator")] + stones
    steps = [OK]
    for i, x in enumerate(xs):
        steps += [drive([(x - 5.5, -150)], "arrive", speed=4.5), wait(0.5 if i else 2.5),
                  hold("/HUD/Excav/Tools/DrillButton",
                       "inactive:RoadStone%d" % i if i < 5 else "seconds:4.2", 12)]
    steps.append(drive([(xs[-1] - 5.5, -150)], "complete", timeout=10))
    return kids, steps


# --- Level 12: worker truck to the dumper, dumper to the blocked area -------------------------------

DUMPER_ROAD = Road("DumperRoad", [(700, 200), (700, -100), (720, -100), (720, -700)], 12)


@level(12, roads=[DUMPER_ROAD], map=(DUMPER_ROAD.points, ["DumperPark", "BlockedArea"]))
def level12():
    kids = [
        vehicle_at(MACHINE["truck"], "Truck", 700, 195, 180,
                   override=gc(nextVehicle="../Dumper", nextCP="../BlockedArea")),
        camera_for("Truck"),
        zone("DumperPark", "H", 700, -100, size=10),
        vehicle_at(MACHINE["dumper_empty"], "Dumper", 714, -100, 180, active=False, override={
            "": {"components": {"GameController": {"isLastVehicle": True, "cam": "../Camera"},
                                "Rigidbody": {"isKinematic": True}}}}),
        zone("BlockedArea", "H", 714, -700, size=12, active=False),
    ] + hazards_along("Barrel", (714, -150), (714, -650), 6, -1)
    return kids, [OK, drive([(700, -100)], "handover", speed=14),
                  drive([(714, -140), (714, -700)], "complete", speed=12)]


# --- Level 13: lift small stones with the bucket into the dumper ------------------------------------

def tipper(name, x, z, head, children=()):
    """A tipper semitrailer with its tractor, parked: a long open tub (12 m) to drop stones
    in. Its +z runs from the tub's rear to the tractor; the tub (one block to the rim) and
    the tractor are solid."""
    rows = [
        ("TubFloor", "box", (4.4, 0.15, 12), (0, 1.2, 0), "#C99A04"),  # clear of the tyres
        ("TubSideL", "box", (0.15, 1.5, 12), (2.125, 1.65, 0), ACCENT),
        ("TubSideR", "box", (0.15, 1.5, 12), (-2.125, 1.65, 0), ACCENT),
        ("TubRear", "box", (4.4, 1.5, 0.15), (0, 1.65, -5.925), ACCENT),
        ("TubFront", "box", (4.4, 1.9, 0.2), (0, 1.85, 5.9), ACCENT),
        ("RimL", "box", (0.3, 0.12, 12.1), (2.2, 2.45, 0), "#D9A404"),
        ("RimR", "box", (0.3, 0.12, 12.1), (-2.2, 2.45, 0), "#D9A404"),
    ] + [("Rib%d" % k, "box", (0.12, 1.1, 0.2), (sx * 2.24, 1.7, sz), "#D9A404")
         for k, (sx, sz) in enumerate([(1, -3), (1, 3), (-1, -3), (-1, 3)])] + [
        ("Chassis", "box", (2.0, 0.4, 16.5), (0, 0.8, 2.2), "#222222", {"solid": True}),
        ("Cab", "box", (2.6, 1.9, 2.0), (0, 2.0, 9.4), ACCENT, {"solid": True}),
        ("Windscreen", "box", (2.3, 0.75, 0.05), (0, 2.4, 10.41), "#9CC9E8"),
        ("SideWindows", "box", (2.64, 0.6, 1.0), (0, 2.45, 9.6), "#9CC9E8"),
        ("CabRoof", "box", (2.5, 0.15, 1.8), (0, 3.0, 9.3), "#D9A404"),
        ("Grille", "box", (1.8, 0.6, 0.06), (0, 1.4, 10.41), "#222222"),
    ]
    w = [(sx * 1.25, 0.55, sz) for sz in (-4.6, -3.3, 7.0, 9.6) for sx in (-1, 1)]
    tyres = [obj("Wheel%d" % k, pos=p, rot=(0, 0, 90), comps=[mesh("cylinder", (1.1, 0.5, 1.1), "#151515")],
                 children=[obj("Hub", comps=[mesh("box", (0.95, 0.54, 0.25), "#8A8F94")])])
             for k, p in enumerate(w)]
    hull = obj("TubHull", pos=(0, 1.65, 0), comps=[box_collider((4.4, 1.5, 12))])
    return obj(name, pos=(x, 0, z), rot=(0, head, 0),
               children=machines.parts(rows) + [hull] + tyres + list(children))


@level(13, map=([(196, 300), (204, 340)], "ParkedDumper"))
def level13():
    """Three stones in three lanes in front of a tipper parked broadside: hold the boom down
    to set the bucket at a stone, let the arm rise and the bucket curl up, carry the stone
    over the tub's side and it drops in."""
    x0, z0 = 200, 300
    lanes = [x0 - 4, x0, x0 + 4]
    stone_z = z0 + 22
    stones = [obj("GroundStone%d" % i, pos=(x, 0.3, stone_z), comps=[
        box_collider((0.9, 0.6, 0.9)), mesh("sphere", (0.9, 0.6, 0.9), "#7A746B"),
        comp("StoneCollection"), work_site(0.8)]) for i, x in enumerate(lanes)] + [
        obj("GroundStone%d" % (3 + i), pos=(x0 + 12 + 3 * i, 0.3, z0 + 8), comps=[
            box_collider((0.9, 0.6, 0.9)), mesh("sphere", (0.9, 0.6, 0.9), "#7A746B"),
            comp("StoneCollection"), work_site(0.8)]) for i in range(2)]
    # Broadside: the tub's 12 m run along x across the three lanes, its side towards them.
    dumper = tipper("ParkedDumper", x0 - 2, z0 + 40, 90, children=[
        obj("BedVolume", tag="Stone", pos=(0, 3.2, 0), rot=(0, -90, 0),
            comps=[box_collider((14, 3.5, 4), trigger=True), work_site(3)]),
        # The stones lying in the tub, each shown as its drop lands (the lanes cross the tub
        # at its z -2, 2 and 6).
        obj("Dropped", pos=(0, 1.3, 0), children=[
            obj("Stone%d" % k, active=False, pos=(dx, 0.28, dz), rot=(0, 40 * k, 0),
                comps=[mesh("sphere", (0.95, 0.6, 0.9), "#7A746B" if k % 2 else "#6B645B")])
            for k, (dx, dz) in enumerate([(0.4, -2.2), (-0.5, 1.8), (-0.3, 5.3)])]
            + [obj("DeliveredCue", comps=[sounds.delivered(["../Stone%d" % k for k in range(3)])])]),
    ])
    kids = [vehicle_at(MACHINE["excavator_bucket"], "Excavator", lanes[0], z0, 0,
                       override={"": {"components": {"GameController": {
                           "isLastVehicle": True, "cam": "../Camera"}}}, **{
                           "Boom/Stick/Claw/Tool/Carried%d" % k: {"components": {"StoneDrop": {
                               "stones": "^Level13/ParkedDumper/Dropped/Stone%d" % k}}}
                           for k in range(3)}}),
            camera_for("Excavator"), dumper] + stones
    boom = "/HUD/Excav/Arms/ExcavMain"
    steps = [OK, {"do": "click", "button": "/HUD/Excav/Tools/BucketButton"}]
    for i, x in enumerate(lanes):
        if i:
            steps.append(drive([(lanes[i - 1], z0 - 2)], "arrive", speed=3, reverse=True, timeout=40))
            steps.append(drive([(x, z0 + 6), (x, z0 + 8)], "arrive", speed=2.5, timeout=30))
        steps += [{"do": "slider", "slider": boom, "value": 0.0}, wait(2.5),
                  drive([(x, stone_z - 6.0)], "inactive:GroundStone%d" % i, speed=2, timeout=30),
                  {"do": "let_go", "slider": boom}, wait(2.5),
                  drive([(x, z0 + 33.8)], "arrive" if i < 2 else "complete", speed=2.5, timeout=40)]
        if i < 2:
            steps.append(wait(1.0))
    return kids, steps


# --- Level 14: discover the new mines --------------------------------------------------------------

NEW_MINE_ROAD = Road("NewMineRoad", [(200, 500), (200, 900)], 10)


@level(14, roads=[NEW_MINE_ROAD], map=(NEW_MINE_ROAD.points, "MineGate"))
def level14():
    kids = [vehicle_at(MACHINE["excavator_drill"], "Excavator", 200, 500, 0,
                       override=gc(isLastVehicle=True)),
            camera_for("Excavator"),
            zone("MineGate", "H", 200, 900, size=12),
            prop_box("GatePostL", 190, 905, (1, 6, 1), GREY),
            prop_box("GatePostR", 210, 905, (1, 6, 1), GREY)] + \
        hazards_along("Rock", (200, 540), (200, 860), 5, 1, "rock")
    return kids, [OK, drive([(200, 900)], "complete", speed=4.5)]
