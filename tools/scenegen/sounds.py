# SPDX-License-Identifier: MIT
"""The game's sounds as scene data: the clips of audio.json (each a recipe of the
synthesizer) and the sound components the machines, their tools, the material, the places
and the screens carry. The other builders call these; the components only listen (see
src/runtime/audio/sound_sources.h)."""

from dsl import comp, obj

# (name, seconds, recipe). Loops are whole loops; one-shots as long as they ring.
CLIPS = [
    # What the menu plays first: the window makes them first.
    ("menu_music", 16.0, "menu_music"),
    ("ui_click", 0.07, "ui_click"),
    ("ui_grab", 0.06, "ui_grab"),
    ("typing", 0.12, "click"),
    ("complete", 1.6, "complete"),
    ("fail", 1.6, "fail"),
    ("cue", 0.8, "cue"),
    ("countdown_tick", 0.18, "countdown_tick"),
    ("countdown_last", 0.6, "countdown_last"),
    ("engine", 2.0, "engine"),
    ("drill", 0.35, "drill"),
    ("blade", 0.35, "blade"),
    ("debris", 0.3, "debris"),
    ("narration", 17.0, "narration"),
    ("engine_truck", 2.0, "engine_truck"),
    ("engine_transporter", 2.0, "engine_transporter"),
    ("engine_excavator", 2.0, "engine_excavator"),
    ("engine_loader", 2.0, "engine_loader"),
    ("engine_dumper", 2.0, "engine_dumper"),
    ("engine_car", 1.0, "engine_car"),
    ("gear_shift", 0.4, "gear_shift"),
    ("reverse_beep", 1.0, "reverse_beep"),
    ("tyres_gravel", 2.0, "tyres_gravel"),
    ("tyres_asphalt", 2.0, "tyres_asphalt"),
    ("track_clank", 1.0, "track_clank"),
    ("impact", 0.5, "impact"),
    ("damage", 0.9, "damage"),
    ("hydraulic_whine", 2.0, "hydraulic_whine"),
    ("hydraulic_strain", 0.8, "hydraulic_strain"),
    ("drill_motor", 1.0, "drill_motor"),
    ("drill_grind", 2.0, "drill_grind"),
    ("saw_grind", 2.0, "saw_grind"),
    ("scrape", 2.0, "scrape"),
    ("stone_thud", 0.6, "stone_thud"),
    ("lump", 0.25, "lump"),
    ("pour", 2.0, "pour"),
    ("slide", 2.0, "slide"),
    ("wind", 8.0, "wind"),
    ("birds", 1.3, "birds"),
    ("site", 8.0, "site"),
    ("cave", 6.0, "cave"),
    ("drip", 0.4, "drip"),
    ("town", 8.0, "town"),
]


def clips():
    return {"clips": [{"name": n, "length": s, "synth": r} for n, s, r in CLIPS]}


# --- Machines ---------------------------------------------------------------------------

# Per kind: engine clip, idle and top rates, gears, running gear.
_ENGINES = {
    "truck": dict(engine="engine_truck", idlePitch=0.7, maxPitch=1.75, gears=5),
    "transporter": dict(engine="engine_transporter", idlePitch=0.7, maxPitch=1.6, gears=6),
    "excavator": dict(engine="engine_excavator", idlePitch=0.75, maxPitch=1.5, gears=0),
    "loader": dict(engine="engine_loader", idlePitch=0.72, maxPitch=1.65, gears=4),
    "dumper": dict(engine="engine_dumper", idlePitch=0.7, maxPitch=1.6, gears=5),
    "car": dict(engine="engine_car", idlePitch=0.8, maxPitch=2.2, gears=4, volume=0.25),
}


def machine(kind, sliders=()):
    """The engine, running gear and knocks of a machine (on its root), and its hydraulics
    when it has arm sliders."""
    tracked = kind == "excavator"
    fields = dict(_ENGINES[kind], impact="impact", damage="damage")
    if tracked:
        fields["track"] = "track_clank"
    else:
        fields.update(gravel="tyres_gravel", asphalt="tyres_asphalt")
        if kind != "car":
            fields["gearShift"] = "gear_shift"
    if kind in ("truck", "transporter", "loader", "dumper", "excavator"):
        fields["reverseBeep"] = "reverse_beep"
    out = [comp("MachineSound", **fields)]
    if sliders:
        out.append(comp("HydraulicSound", sliders=list(sliders), whine="hydraulic_whine",
                        strain="hydraulic_strain"))
    return out


def drill_tool():
    """The drill's motor and its grinding in rock (its hammer is the tool's own clip)."""
    return [comp("ToolSound", motor="drill_motor", grind="drill_grind")]


def blade_tool():
    return [comp("ToolSound", motor="drill_motor", grind="saw_grind", volume=0.5)]


def bucket_tool(carried):
    """Scraping through the ground and the stones it takes up."""
    return [comp("ToolSound", scrape="scrape", thud="stone_thud", loads=list(carried))]


def scoop_tool(load):
    return [comp("ToolSound", scrape="scrape", thud="lump", loads=[load], volume=0.5)]


# --- Material -------------------------------------------------------------------------------

def load_in_tub():
    """A dumper's load: it slides out as the tub tips."""
    return comp("MaterialSound", shrink="slide", fullRate=60, volume=0.7)


def filling_tub():
    """A tub the loader fills: lumps landing as it grows, a cue when a load is in."""
    return comp("MaterialSound", grow="pour", lump="lump", cue="cue", fullRate=60)


def heap():
    """A heap on the ground that a dumper fills: a cue when the tub is empty."""
    return comp("MaterialSound", grow="pour", lump="lump", cue="cue", fullRate=60, volume=0.7)


def pile():
    """A pile the loader digs into."""
    return comp("MaterialSound", shrink="scrape", fullRate=60, volume=0.5)


def carried_stone(floor=1.7):
    """A stone the bucket lets go of: it falls through the tub; a thud by its speed as it
    passes the tub's floor."""
    return comp("ImpactSound", clip="stone_thud", floor=floor)


def delivered(paths):
    """A cue as each of these shows (a stone lying in the tub)."""
    return comp("ProgressCue", shows=list(paths), cue="cue")


def thrown_piece():
    """A chip of a cut stone: a knock where it comes down."""
    return comp("ImpactSound", clip="debris", volume=0.5, fullSpeed=6)


# --- Places -----------------------------------------------------------------------------------

_PLACES = {
    "country": dict(bed="wind", calls="birds", volume=0.3, callVolume=0.25),
    "site": dict(bed="site", calls="birds", volume=0.35, callVolume=0.12, minGap=6, maxGap=14),
    "town": dict(bed="town", volume=0.35),
    "cave": dict(bed="cave", calls="drip", volume=0.4, callVolume=0.3, minGap=1.5, maxGap=4,
                 echo=1.0),
}

# Where each level is played.
LEVEL_PLACES = {0: "country", 1: "site", 2: "country", 3: "site", 4: "site", 5: "site",
                6: "town", 7: "site", 8: "town", 9: "country", 10: "country", 11: "country",
                12: "site", 13: "site", 14: "country"}

# The caves of the levels: (centre, size) of the tunnel's inside.
LEVEL_CAVES = {3: ((-534, 4, -300), (268, 12, 16)), 5: ((-420, 4, -420), (960, 12, 16))}


def ambience(level):
    """The objects that sound the place of `level`."""
    out = [obj("Ambience", comps=[comp("Ambience", **_PLACES[LEVEL_PLACES.get(level, "site")])])]
    if level in LEVEL_CAVES:
        centre, size = LEVEL_CAVES[level]
        out.append(obj("CaveAmbience", pos=centre,
                       comps=[comp("Ambience", area=list(size), **_PLACES["cave"])]))
    return out


# --- Screens ----------------------------------------------------------------------------------

def interface():
    """The clicks of a scene's buttons and sliders."""
    return obj("InterfaceSound", comps=[comp("InterfaceSound", press="ui_click", grab="ui_grab")])


def hud_cues(hud):
    """The countdown's warning and the cue of a filled bar, on the HUD `hud` ("/HUD")."""
    return obj("HudSounds", comps=[
        comp("CountdownSound", timer=hud + "/Timer", tick="countdown_tick",
             last="countdown_last"),
        comp("ProgressCue", bars=[hud + "/ZoneFill", hud + "/DrillBar", hud + "/BladeBar"],
             cue="cue")])
