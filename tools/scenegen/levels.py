"""The fifteen levels: each a root with its chain of machines, zones, hazards and task,
and the walkthrough the autopilot plays it by.

Walkthrough steps (read by src/app/autopilot):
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


def level_file(index, children, steps, route=None, target=None):
    route, target = MAPS.get(index, (route, target))
    if route:
        children = list(children) + [minimap(route, target)]
    if index != 7:
        # While no level has been completed, GamePlay hides child 1 of whichever level is
        # loaded (level 7 keeps its cut scene there): nothing the level needs sits there.
        children = list(children[:1]) + [obj("HiddenOnFirstPlay")] + list(children[1:])
    return {"root": obj("Level%d" % index, active=False, children=children),
            "walkthrough": steps}


def minimap(route, target=None, margin=80):
    """What the minimap shows of a level: its road, its bounds and the next target."""
    xs = [p[0] for p in route]
    zs = [p[1] for p in route]
    return obj("Map", children=[obj("Road", children=[
        obj("Point%d" % i, pos=(p[0], 0, p[1])) for i, p in enumerate(route)])], comps=[
        comp("MinimapInfo", boundsMin=[min(xs) - margin, min(zs) - margin],
             boundsMax=[max(xs) + margin, max(zs) + margin], roads=["./Road"],
             target=("../" + target) if target else None)])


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

L0_ROUTE = road([(400, 400), (400, -100), (400, -500), (860, -500)])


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
        [minimap(L0_ROUTE, "PickUp")]
    if first:
        kids += [
            obj("Intro", comps=[comp("Misc", scene1="../Overview", scene2="../DrivingView",
                                     UI_Drag="/HUD/Drive", Info=None)]),
            obj("Overview", pos=(520, 160, 120), rot=(45, -150, 0),
                comps=[comp("Camera", fieldOfView=55, priority=10)]),
            obj("DrivingView", active=False),
        ]
    return obj(name, active=first, children=kids)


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

L1_ROUTE = road([(300, -300), (596, -300)])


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
    return level_file(1, kids, [OK, drive([(590, -300), (614, -300)], "complete", speed=3.5)])


# --- Level 2: take the machinery truck to the mining site -----------------------------------

L2_ROUTE = road([(-520, -800), (700, -800), (700, -640)], 14)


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


def level2():
    kids = [
        vehicle_at(MACHINE["transporter"], "Transporter", -510, -803, 90,
                   override=gc(isLastVehicle=True)),
        camera_for("Transporter"),
        zone("PitEntrance", "H", 700, -650, size=14),
        strip("Cliff", "W", (-520, -815), (700, -815), 6, "#5A4630B0"),
    ] + ai_traffic("Traffic", [(690, -796), (-500, -796), (-500, -760), (690, -760)], 2, 8) \
      + hazards_along("Barrel", (-400, -800), (650, -800), 5, 1)
    return level_file(2, kids, [OK, drive([(300, -803), (692, -803), (700, -780), (700, -650)],
                                          "complete", speed=11)])


# --- Level 3: drill the cave for raw coal ----------------------------------------------------

L3_ROUTE = road([(-380, -300), (-650, -300)], 12)


def tunnel(prefix, a_x, b_x, z, width=14, height=8):
    length = abs(b_x - a_x)
    mid = (a_x + b_x) / 2
    return [prop_box(prefix + "WallN", mid, z + width / 2 + 1, (length, height, 2), "#5B4A3A"),
            prop_box(prefix + "WallS", mid, z - width / 2 - 1, (length, height, 2), "#5B4A3A"),
            prop_box(prefix + "Roof", mid, z, (length, 1, width + 4), "#4A3C30", y=height + 0.5,
                     collide=False)]


def level3():
    kids = [
        vehicle_at(MACHINE["excavator_drill2"], "Excavator", -380, -300, -90,
                   override=gc(isLastVehicle=True)),
        camera_for("Excavator"),
        obj("CoalFace", pos=(-661, 1.5, -300), comps=[
            box_collider((10, 5, 10), trigger=True),
            mesh("box", (4, 6, 12), COAL, offset=(-4, 1.5, 0)),
            comp("Stone", stoneMaterial="../Coal", drillFill="/HUD/DrillBar", cam="../RevealCam",
                 imageobj="/HUD/RawCoalFound")]),
        obj("Coal", active=False, pos=(-657, 0.4, -300), scale=(1, 1, 1),
            comps=[mesh("sphere", (0.004, 0.003, 0.004), "#2B2B2B")]),
        obj("RevealCam", active=False, pos=(-645, 4, -292), rot=(15, -120, 0),
            comps=[comp("Camera", fieldOfView=50, priority=10)]),
    ] + tunnel("Cave", -400, -668, -300)
    return level_file(3, kids, [OK, drive([(-500, -300), (-652, -300)], "arrive", speed=4),
                                wait(3), hold("/HUD/Excav/Tools/DrillButton", "active:RevealCam", 20),
                                drive([(-652, -300)], "complete", timeout=20)])


# --- Level 4: load raw coal into the four dumper trucks ---------------------------------------

def coal_truck(i, x, z, head):
    return obj("CoalTruck%d" % i, pos=(x, 0, z), rot=(0, head, 0), children=[
        prop_box("Cab", 0, 3.3, (2.8, 2.4, 1.6), ACCENT, y=1.8, collide=False),
        prop_box("Tub", 0, -0.8, (3.0, 1.6, 5.0), ACCENT, y=1.6, collide=False),
        obj("Volume", pos=(0, 3.5, -0.8), comps=[
            box_collider((5.0, 4.0, 6.0), trigger=True),
            comp("RadTruck", myMud="../Load", radMud="/Level4/Loader/LiftArm/Scoop/ScoopLoad")]),
        obj("Load", active=False, pos=(0, 2.3, -0.8), scale=(60, 60, 60),
            comps=[mesh("box", (0.018, 0.006, 0.03), COAL)]),
    ] + [obj("Wheel%d" % k, pos=(sx * 1.3, 0.7, sz), rot=(0, 0, 90),
             comps=[mesh("cylinder", (1.4, 0.6, 1.4), "#151515")])
         for k, (sx, sz) in enumerate([(-1, 2.4), (1, 2.4), (-1, -1.8), (1, -1.8)])])


def level4():
    x = -300
    pile_z = [-172 - 4 * i for i in range(4)]
    piles = [obj("Pile%d" % i, pos=(x, 0.8, z), scale=(120, 120, 120), comps=[
        box_collider((0.03, 0.02, 0.03), trigger=True),
        mesh("sphere", (0.035, 0.014, 0.03), COAL),
        comp("RadMaterial", Mud="/Level4/Loader/LiftArm/Scoop/ScoopLoad")]) for i, z in enumerate(pile_z)]
    trucks = [coal_truck(0, x, -200, 90)] + [coal_truck(i, x + 14 * i, -200, 90) for i in range(1, 4)]
    kids = [vehicle_at(MACHINE["loader"], "Loader", x, -160, 180, override=gc(isLastVehicle=True)),
            camera_for("Loader")] + piles + trucks
    steps = [OK]
    for i, z in enumerate(pile_z):
        steps += [{"do": "slider", "slider": "/HUD/RadLoader/Base", "value": 0.0},
                  wait(2.5 if i == 0 else 1.0),
                  drive([(x, z + 3.0)], "active:Loader/LiftArm/Scoop/ScoopLoad", speed=4, timeout=25),
                  {"do": "let_go", "slider": "/HUD/RadLoader/Base"}, wait(2.5),
                  drive([(x, -195.5)], "inactive:Loader/LiftArm/Scoop/ScoopLoad", speed=4,
                        timeout=30)]
        if i < 3:
            steps.append(drive([(x, -163)], "arrive", speed=5, reverse=True, timeout=30))
    steps.append(drive([(x, -195.5)], "complete", timeout=10))
    return level_file(4, kids, steps)


# --- Level 5: take the dumper truck out of the cave --------------------------------------------

L5_ROUTE = road([(-900, -420), (100, -420)], 12)


def level5():
    kids = [
        vehicle_at(MACHINE["dumper"], "Dumper", -895, -420, 90, override=gc(isLastVehicle=True)),
        camera_for("Dumper"),
        zone("CaveMouth", "H", 100, -420, size=12),
        zone("Barrier", "S", 100, -420, size=6, height=4),
    ] + tunnel("Tunnel", -900, 60, -420) + \
        hazards_along("FallenRock", (-850, -420), (40, -420), 8, 1, "rock")
    return level_file(5, kids, [OK, drive([(-200, -420), (100, -420)], "complete", speed=12)])


# --- Level 6: take the dumper to the factory and unload it -------------------------------------

L6_ROUTE = road([(0, -700), (0, 200), (-400, 200), (-400, 290)], 12)


def level6():
    kids = [
        vehicle_at(MACHINE["dumper"], "Dumper", 0, -695, 0, override=gc(
            isLastVehicle=True, mainBody="/HUD/Damper/DumperMain",
            baseTrailer="/HUD/Damper/DumperBase", myMud="./DumpBase/DumpBody/Load",
            roadMud="../Heap")),
        camera_for("Dumper"),
        zone("Hopper", "DT", -400, 292, size=10),
        obj("Heap", pos=(-400, 0, 300), scale=(50, 50, 50),
            comps=[mesh("cone", (0.03, 0.012, 0.03), COAL)]),
        prop_box("Factory", -400, 330, (40, 14, 20), "#8D99A6"),
    ] + hazards_along("Barrel", (0, -650), (0, 150), 6, 1)
    return level_file(6, kids, [OK, drive([(0, 190), (-390, 200), (-400, 230), (-400, 288)],
                                          "complete", speed=12)])


# --- Level 7: diamond formation cut scene --------------------------------------------------------

L7_ROUTE = road([(-400, 140), (-400, 290)], 12)


def level7():
    drive_part = obj("Drive", children=[
        vehicle_at(MACHINE["dumper"], "Dumper", -400, 140, 0, override=gc(isLastVehicle=True)),
        camera_for("Dumper"),
        zone("PlantDoor", "CS", -400, 292, size=10),
    ])
    materials = obj("Materials", pos=(-400, 1, 312), children=[
        obj("Coal%d" % i, pos=(i * 1.6 - 2.4, 0, 0), scale=(100, 100, 100),
            comps=[mesh("sphere", (0.01, 0.009, 0.01), COAL)]) for i in range(4)])
    diamonds = obj("Diamonds", pos=(-400, 1, 312), children=[
        obj("Diamond%d" % i, pos=(i * 1.6 - 2.4, 0.5, 0), scale=(0, 0, 0),
            comps=[mesh("cone", (0.02, 0.03, 0.02), DIAMOND, emissive=True),
                   comp("Rotation", x=0, y=3, z=0)]) for i in range(4)])
    cut = obj("CutScene", active=False, children=[
        obj("Director", comps=[comp(
            "CutScene", fade="/HUD/Fade", p_blast="../Blast", p_emission="../Emission",
            materials=["../Materials/Coal%d" % i for i in range(4)],
            diamonds=["../Diamonds/Diamond%d" % i for i in range(4)],
            diamondBoxes="../Boxes")]),
        obj("CutCamera", pos=(-392, 5, 300), rot=(15, -35, 0),
            comps=[comp("Camera", fieldOfView=50, priority=10)]),
        prop_box("Furnace", -400, 318, (10, 6, 4), "#5B4A3A"),
        obj("Blast", active=False, pos=(-400, 2, 314), comps=[
            mesh("sphere", (4, 3, 3), "#FF7A1A", emissive=True), comp("Rotation", x=0, y=5, z=2)]),
        obj("Emission", active=False, pos=(-400, 1.5, 312), comps=[
            mesh("sphere", (7, 2, 3), "#5FE3F5", emissive=True)]),
        materials, diamonds,
        obj("Boxes", active=False, pos=(-396, 0.4, 306), children=[
            prop_box("Box%d" % i, (i % 3) * 0.9, (i // 3) * 0.9, (0.8, 0.8, 0.8), "#B07A3C",
                     collide=False) for i in range(6)]),
    ])
    return level_file(7, [drive_part, cut], [OK, drive([(-400, 290)], "complete", speed=10,
                                                       timeout=80)])


# --- Level 8: the diamond boxes to the city market -----------------------------------------------

L8_ROUTE = road([(-600, -150), (-600, 600), (-450, 600)], 12)
road([(-800, 250), (-400, 250)], 10)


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
    return level_file(8, kids, [OK, drive([(-600, 590), (-590, 600), (-455, 600)], "complete",
                                          speed=13)])


# --- Level 9: drive back to the mining sites (information sequence) ------------------------------

def level9():
    section = obj("Section", children=[
        vehicle_at(MACHINE["truck"], "Truck", -455, 590, 180, override=gc(isLastVehicle=True)),
        camera_for("Truck"),
        obj("Story", comps=[comp("Misc", scene1="../Camera", scene2="../Camera",
                                 UI_Drag="/HUD/Drive", Info="../InfoCanvas/Info")]),
        canvas("InfoCanvas", [
            ui("Info", size=(900, 420), active=False, comps=[
                image(PANEL, radius=24), comp("AudioSource", clip="narration")], children=[
                label("Heading", "How diamonds are made", pos=(0, 150), font=40, bold=True,
                      color=DIAMOND),
                label("Body", "Coal buried deep underground is pressed and heated", pos=(0, 40),
                      size=(860, 50), font=28),
                label("Body2", "for millions of years until it turns into diamond.", pos=(0, -10),
                      size=(860, 50), font=28),
            ])], sort=5),
    ])
    return level_file(9, [section], [OK, drive([(-455, 300), (-455, 200)], "complete",
                                              speed=12, timeout=60)])


# --- Level 10: cut the large stones with the blade ----------------------------------------------

L10_ROUTE = road([(400, -520), (400, -900)], 10)


def big_stone(i, z):
    return [
        obj("BigStone%d" % i, pos=(400, 1.5, z), comps=[
            box_collider((8, 4, 5), trigger=True),
            mesh("sphere", (6, 3.5, 4), "#7A746B"),
            comp("BreakStone", StoneMeshes="../Pieces%d" % i, bladeFill="/HUD/BladeBar")]),
        obj("Pieces%d" % i, active=False, pos=(400, 0.4, z), comps=[comp("Mics1")], children=[
            obj("Piece%d" % k, pos=((k % 3) * 1.4 - 1.4, 0, (k // 3) * 1.2 - 0.6),
                comps=[mesh("sphere", (1.0, 0.7, 0.9), "#7A746B")]) for k in range(6)]),
    ]


def level10():
    kids = [vehicle_at(MACHINE["excavator_blade"], "Excavator", 400, -520, 180,
                       override=gc(isLastVehicle=True)),
            camera_for("Excavator")] + big_stone(1, -670) + big_stone(2, -870)
    return level_file(10, kids, [
        OK, drive([(400, -664.5)], "arrive", speed=4.5), wait(1),
        hold("/HUD/Excav/Tools/DrillButton", "inactive:BigStone1", 15),
        drive([(400, -864.5)], "arrive", speed=4.5), wait(1),
        hold("/HUD/Excav/Tools/DrillButton", "inactive:BigStone2", 15),
        drive([(400, -864.5)], "complete", timeout=10)])


# --- Level 11: drill the road stones into small pieces --------------------------------------------

L11_ROUTE = road([(60, -150), (420, -150)], 10)


def level11():
    xs = [110 + 50 * i for i in range(6)]
    stones = [obj("RoadStone%d" % i, pos=(x, 0.8, -150), comps=[
        box_collider((6, 4, 8), trigger=True),
        mesh("sphere", (2.4, 1.6, 2.2), "#7A746B"),
        comp("Stone", stoneMaterial="./Dust", drillFill="/HUD/DrillBar", cam=None, imageobj=None)],
        children=[obj("Dust", active=False, pos=(-1.5, -0.3, 0),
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
    return level_file(11, kids, steps)


# --- Level 12: worker truck to the dumper, dumper to the blocked area -------------------------------

L12_ROUTE = road([(700, 200), (700, -100), (720, -100), (720, -700)], 12)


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
    return level_file(12, kids, [OK, drive([(700, -100)], "handover", speed=14),
                                 drive([(714, -140), (714, -700)], "complete", speed=12)])


# --- Level 13: lift small stones with the bucket into the dumper ------------------------------------

def level13():
    x0, z0 = 200, 300
    lanes = [x0 - 5, x0, x0 + 5]
    stones = [obj("GroundStone%d" % i, pos=(x, 0.3, z0 + 22), comps=[
        box_collider((0.9, 0.6, 0.9)), mesh("sphere", (0.9, 0.6, 0.9), "#7A746B"),
        comp("StoneCollection")]) for i, x in enumerate(lanes)] + [
        obj("GroundStone%d" % (3 + i), pos=(x0 + 12 + 3 * i, 0.3, z0 + 8), comps=[
            box_collider((0.9, 0.6, 0.9)), mesh("sphere", (0.9, 0.6, 0.9), "#7A746B"),
            comp("StoneCollection")]) for i in range(2)]
    dumper = obj("ParkedDumper", pos=(x0, 0, z0 + 40), rot=(0, 90, 0), children=[
        prop_box("Tub", 0, 0, (5.0, 1.6, 12), ACCENT, y=1.6, collide=False),
        obj("BedVolume", tag="Stone", pos=(0, 3.2, 0), comps=[box_collider((4, 3.5, 14), trigger=True)]),
        obj("Dropped", active=False, pos=(0, 2.0, 0), comps=[mesh("sphere", (1.6, 0.8, 1.6), "#7A746B")]),
    ])
    kids = [vehicle_at(MACHINE["excavator_bucket"], "Excavator", lanes[0], z0, 0,
                       override={"": {"components": {"GameController": {
                           "isLastVehicle": True, "cam": "../Camera"}}},
                           "Boom/Stick/Claw/Tool/Carried0": {"components": {"StoneDrop": {"stones": "../../../../../../ParkedDumper/Dropped"}}},
                           "Boom/Stick/Claw/Tool/Carried1": {"components": {"StoneDrop": {"stones": "../../../../../../ParkedDumper/Dropped"}}},
                           "Boom/Stick/Claw/Tool/Carried2": {"components": {"StoneDrop": {"stones": "../../../../../../ParkedDumper/Dropped"}}}}),
            camera_for("Excavator"), dumper] + stones
    steps = [OK, {"do": "click", "button": "/HUD/Excav/Tools/BucketButton"}, wait(2.5)]
    for i, x in enumerate(lanes):
        start = (x, z0 - 2 if i else z0)
        if i:
            steps.append(drive([(lanes[i - 1], z0 - 4)], "arrive", speed=3, reverse=True, timeout=40))
            steps.append({"do": "let_go", "slider": "/HUD/Excav/Arms/ExcavMain"})
            steps.append(drive([(x, z0 + 8)], "arrive", speed=2.5, timeout=30))
        steps += [wait(2.5),
                  drive([(x, z0 + 20)], "inactive:GroundStone%d" % i, speed=2, timeout=30),
                  {"do": "slider", "slider": "/HUD/Excav/Arms/ExcavMain", "value": 0.2},
                  wait(2),
                  drive([(x, z0 + 34)], "arrive" if i < 2 else "complete", speed=2.5, timeout=40)]
        if i < 2:
            steps.append(wait(1.5))
    return level_file(13, kids, steps)


# --- Level 14: discover the new mines --------------------------------------------------------------

L14_ROUTE = road([(200, 500), (200, 900)], 10)


def level14():
    kids = [vehicle_at(MACHINE["excavator_drill"], "Excavator", 200, 500, 0,
                       override=gc(isLastVehicle=True)),
            camera_for("Excavator"),
            zone("MineGate", "H", 200, 900, size=12),
            prop_box("GatePostL", 190, 905, (1, 6, 1), GREY),
            prop_box("GatePostR", 210, 905, (1, 6, 1), GREY)] + \
        hazards_along("Rock", (200, 540), (200, 860), 5, 1, "rock")
    return level_file(14, kids, [OK, drive([(200, 900)], "complete", speed=4.5)])


# The minimap of each level: the road it follows and the target it points at.
MAPS = {
    1: (L1_ROUTE, "TrailerZone"), 2: (L2_ROUTE, "PitEntrance"), 3: (L3_ROUTE, "CoalFace"),
    4: ([(-300, -160), (-300, -200)], "CoalTruck0"), 5: (L5_ROUTE, "CaveMouth"),
    6: (L6_ROUTE, "Hopper"), 7: (L7_ROUTE, "Drive/PlantDoor"), 8: (L8_ROUTE, "Market"),
    9: ([(-455, 590), (-455, 200)], None), 10: (L10_ROUTE, "BigStone1"),
    11: (L11_ROUTE, "RoadStone0"), 12: (L12_ROUTE, "DumperPark"),
    13: ([(195, 300), (205, 340)], "ParkedDumper"), 14: (L14_ROUTE, "MineGate"),
}

LEVELS = [level0, level1, level2, level3, level4, level5, level6, level7, level8, level9,
          level10, level11, level12, level13, level14]
