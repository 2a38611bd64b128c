# SPDX-License-Identifier: MIT
"""Where the machines' parts sit and turn: the numbers the machine templates (machines.py)
and the machine models (tools/artgen) share, so that every drawn part lands on its scene
object and every ram reaches from one pin to the other.

Frames are those of the scene objects: the machine's root (origin on the ground under its
middle, +z ahead, +x its left), or the part named. Rams: a cylinder pinned to one part, a
rod pinned to the part that part turns, each pointing its +y at the other's pin."""

# --- Worker truck and delivery truck -------------------------------------------------------
TRUCK_WHEELS = [(-1.02, 0.5, 1.9), (1.02, 0.5, 1.9), (-1.02, 0.5, -1.9), (1.02, 0.5, -1.9)]
TRUCK_WHEEL_RADIUS = 0.5
TRUCK_CHASSIS = (0, 0.72, 0)
TRUCK_CAB = (0, 1.68, 1.95)

# --- Machinery transporter -------------------------------------------------------------------
TRANSPORTER_WHEELS = [(-1.1, 0.55, 5.1), (1.1, 0.55, 5.1), (-1.1, 0.55, 3.5), (1.1, 0.55, 3.5),
                      (-1.1, 0.55, -3.6), (1.1, 0.55, -3.6), (-1.1, 0.55, -4.8), (1.1, 0.55, -4.8)]
TRANSPORTER_WHEEL_RADIUS = 0.55
TRANSPORTER_CAB = (0, 2.05, 5.7)
TRANSPORTER_DECK = (0, 0.95, -1.6)
TRANSPORTER_LOAD = (0, 1.075, -1.8)   # where the excavator rides, on the deck

# --- Excavator -------------------------------------------------------------------------------
BOOM_PIVOT = (-0.3, 2.0, 1.0)
BOOM_LENGTH = 4.6
STICK_LENGTH = 3.0
TRACK_X = 1.1
TRACK_Y = 0.43
TRACK_LOOP = (3.7, 0.44)  # the tread's loop: straights between the rollers, end radius
TREAD_BARS = 18
EXC_ROLLERS = [(-1.1, 0.43, 1.85), (1.1, 0.43, 1.85), (-1.1, 0.43, -1.85), (1.1, 0.43, -1.85)]
EXC_WHEELS = [(-1.1, 0.45, 1.6), (1.1, 0.45, 1.6), (-1.1, 0.45, -1.6), (1.1, 0.45, -1.6)]
EXC_HOUSE = (0, 1.65, -0.45)
EXC_TOOL = {"Drill": (0, -0.95, 0), "Blade": (0, -0.85, 0.1), "Bucket": (0, -0.75, 0.15)}
EXC_CARGO_POSE = (-15, 35, 0)  # boom, stick and claw on the transporter (degrees about x)

# --- Wheel loader ---------------------------------------------------------------------------
LOADER_WHEELS = [(-1.15, 0.75, 1.5), (1.15, 0.75, 1.5), (-1.15, 0.75, -1.5), (1.15, 0.75, -1.5)]
LOADER_WHEEL_RADIUS = 0.75
LOADER_REAR = (0, 1.5, -1.5)
LOADER_ARM_PIVOT = (0, 1.9, 1.2)
LOADER_SCOOP_PIVOT = (0, 0, 2.8)     # in the arm's frame
LOADER_SCOOP_BODY = (0, -0.35, 0.55)  # in the scoop's frame

# --- Dumper truck --------------------------------------------------------------------------
DUMPER_WHEELS = [(-1.25, 0.7, 2.7), (1.25, 0.7, 2.7), (-1.25, 0.7, -1.2), (1.25, 0.7, -1.2),
                 (-1.25, 0.7, -2.7), (1.25, 0.7, -2.7)]
DUMPER_WHEEL_RADIUS = 0.7
DUMPER_CHASSIS = (0, 1.0, 0)
DUMPER_CAB = (0, 2.05, 3.2)
DUMPER_HINGE = (0, 1.45, -3.3)  # the tub's rear hinge: DumpBase and DumpBody turn about it

# --- AI car ----------------------------------------------------------------------------------
CAR_WHEELS = [(-0.85, 0.4, 1.35), (0.85, 0.4, 1.35), (-0.85, 0.4, -1.35), (0.85, 0.4, -1.35)]
CAR_WHEEL_RADIUS = 0.4

# --- Where the exhaust leaves each machine (the pipe's open end, in the root's frame) and
# the way it points: for the smoke.
EXHAUSTS = {
    "worker_truck": ((0.8, 0.45, -2.95), (0, 0, -1)),
    "delivery_truck": ((0.8, 0.45, -2.95), (0, 0, -1)),
    "transporter": ((1.1, 3.5, 4.47), (0, 1, 0)),
    "excavator": ((-0.9, 3.02, -0.89), (0, 1, 0)),
    "wheel_loader": ((0.55, 2.78, -2.1), (0, 1, 0)),
    "dumper": ((1.15, 2.83, 2.4), (0, 1, 0)),
    "ai_car": ((0.5, 0.25, -2.25), (0, 0, -1)),
}

# --- Rams: (name, part carrying the cylinder, its pin in that part's frame, the turning part
# carrying the rod, its pin in that part's frame, barrel radius). The turning part is a
# child of the cylinder's part (or of the machine's root when the cylinder's part is the
# root itself).
RAMS = {
    "excavator": [
        ("BoomRam", "", (-0.3, 1.32, 1.62), "Boom", (0, -0.42, 1.9), 0.1),
        ("StickRam", "Boom", (0, 0.7, 1.7), "Boom/Stick", (0, 0.3, -0.9), 0.085),
        ("ClawRam", "Boom/Stick", (0, 0.1, -0.55), "Boom/Stick/Claw", (0, 0.25, -0.3), 0.075),
    ],
    "wheel_loader": [
        ("LiftRamL", "", (0.55, 1.05, 0.55), "LiftArm", (0.55, -0.35, 1.0), 0.09),
        ("LiftRamR", "", (-0.55, 1.05, 0.55), "LiftArm", (-0.55, -0.35, 1.0), 0.09),
        ("TiltRam", "LiftArm", (0, 0.35, 0.7), "LiftArm/Scoop", (0, 0.55, -0.05), 0.085),
    ],
    "dumper": [
        ("HoistRam", "", (0, 0.62, 2.45), "DumpBase", (0, -0.12, 3.8), 0.11),
    ],
}
