# SPDX-License-Identifier: MIT
"""The gameplay scene's heads-up display: countdown, health, panels, machine controls."""

from dsl import *
import report

H = "/HUD"

# The HUD's layers (dsl.py): the fade, then hints and messages (which let presses through),
# the countdown, health, pause, driving and machine controls, and on top the panels the
# player must answer — objective, offers, failure pages, completion, rating request, pause,
# settings — the one shown last above the others.


def answer(name, modal=True, **kw):
    """A panel the player must answer: while it is up nothing under it takes a press."""
    return panel(name, layer=ANSWER, raise_shown=True, modal=modal, **kw)


def inform(name, **kw):
    """A hint or message: shown over the view, under the controls, never catching a press."""
    return ui(name, layer=INFORM, press_through=True, **kw)


def ring(name, pos=(0, 40)):
    return ui(name, pos=pos, size=(150, 150), comps=[image(ACCENT, sprite="ring", fill="radial")])


def offer(name, heading, ring_name, buttons):
    return panel(name, size=(760, 460), children=[
        label("Heading", heading, pos=(0, 170), size=(700, 60), font=34, bold=True),
        ring(ring_name, pos=(0, 50)),
    ] + buttons)


def ui_handler():
    return comp(
        "UIHandler",
        Excav=H + "/Excav", Damper=H + "/Damper", RadLoader=H + "/RadLoader",
        Complete=H + "/Complete", Fail=H + "/Fail", Pause=H + "/Pause",
        Objective=H + "/Objective", RateUs=H + "/RateUs",
        timerVal=H + "/Timer", Statement=H + "/Objective/Statement",
        DumperInst=H + "/DumperInst", TimeFail=H + "/TimeFail", HealthFail=H + "/HealthFail",
        timeFill=H + "/TimeFail/Ring", healthFill=H + "/HealthFail/Ring",
        renchFill=H + "/Fail/SkipOffer/Ring",
        Drill=H + "/Excav/Tools/DrillButton", DrillImage=H + "/Excav/Tools/DrillImage",
        touchControl=H + "/Scheme/Touch", steeringControl=H + "/Scheme/Wheel",
        touchControl1=H + "/Pause/TouchChoice/Marker",
        steeringControl1=H + "/Pause/WheelChoice/Marker",
    )


# What covers the view: the full-screen fade, the panels the player must answer, and the
# scripted picture of level 7 (the cut scene).
ANSWER_PANELS = [H + "/" + p for p in ("Objective", "Complete", "Fail", "Pause", "RateUs",
                                       "TimeFail", "HealthFail", "Settings/Panel")]
CUT_SCENE = "/Level7/CutScene"


def covered_by(widget, covers):
    """The widget steps aside (not drawn, not pressed) while any of `covers` is shown."""
    for c in widget["components"]:
        if c["type"] == "UIRect":
            c["coveredBy"] = list(covers)
    return widget


def u(op, arg=None):
    return call(H, "UIHandler." + op, arg)


def paced_fail():
    """Leaving a failed level also counts towards the paced failure interstitial."""
    return call("/PrimaryAds", "PrimaryAds.LevelFailedAdsCall")


def key(action):
    """The key (and gamepad button) of `action` presses the button as a finger would."""
    return comp("KeyShortcut", action=action)


# The gamepad's sticks in the two arm patterns (ISO, SAE) for the parts they move.
STICKS = {"boom": ("rightY", "leftY"), "stick": ("leftY", "rightY"), "bucket": ("rightX", "rightX"),
          "first": ("rightY", "rightY"), "second": ("rightX", "rightX"), "other": ("", "")}


def arm_slider(name, title, pos, slot, part):
    """An arm slider moved by a finger, by the keys of its slot (shown under its title)
    and by the gamepad stick its part takes in the player's arm pattern."""
    iso, sae = STICKS[part]
    return ui(name, pos=pos, size=(64, 180),
              comps=[image("#2C3A49", radius=12), comp("Slider", direction=2, minValue=0, maxValue=1),
                     comp("SliderKeys", slot=slot, isoStick=iso, saeStick=sae, hint="./Keys")],
              children=[label("Title", title, pos=(0, -108), size=(120, 30), font=18),
                        label("Keys", ["R/F", "T/G", "Y/H", "U/J"][slot], pos=(0, 104),
                              size=(120, 24), font=15, color="#C9D1D9")])


def machine_panel(name, children, height=380):
    return covered_by(ui(name, anchor=(1, 0), pos=(-20, 20), size=(300, height), pivot=(1, 0),
                         active=False, comps=[image("#1F2A36B0", radius=20)], children=children),
                      [CUT_SCENE])


def hud():
    C = []
    # The top row sits below the banner strip the main menu leaves on screen.
    # The cut scene is a picture of its own: the countdown (stopped), the health, the
    # driving and machine controls and the view button step aside while it plays.
    C.append(covered_by(label("Timer", "", anchor=(0.5, 1), pos=(0, -125), size=(260, 70), font=56,
                              bold=True), [CUT_SCENE]))
    C.append(ui("HealthBar", anchor=(0, 1), pos=(30, -100), size=(300, 30), pivot=(0, 1),
                comps=[image("#00000080", radius=8)], children=[
                    ui("Fill", stretch=True, comps=[image(SUCCESS, fill="h", radius=8)]),
                    label("Title", "HEALTH", pos=(0, 0), size=(300, 30), font=18, bold=True)]))
    covered_by(C[-1], [CUT_SCENE])
    C.append(ui("Scheme", anchor=(0, 1), pos=(30, -140), size=(120, 40), pivot=(0, 1), children=[
        ui("Touch", pos=(-30, 0), size=(40, 40), comps=[image(ACCENT, sprite="arrow_left")]),
        ui("Wheel", pos=(30, 0), size=(40, 40), comps=[image(ACCENT, sprite="wheel")]),
    ]))
    covered_by(C[-1], [CUT_SCENE])
    C.append(button("PauseButton", None,
                    on_click=[u("OnPause"), call("/PrimaryAds", "PrimaryAds.LevelCompleteOrPauseAdsCall")],
                    anchor=(1, 1), pos=(-200, -100), size=(72, 72), sprite="pause",
                    extra_comps=[key("pause")]))
    # The minimap under the pause button; it steps aside for fades, panels and cut scenes.
    C.append(ui("Minimap", anchor=(1, 1), pos=(-20, -120), size=(180, 180), pivot=(1, 1), comps=[
        image("#1F2A36E6", sprite="minimap", radius=14, raycast=False),
        comp("MinimapFrame", coveredBy=[H + "/Fade"] + ANSWER_PANELS + [CUT_SCENE])]))
    # The camera view: follow, work, orbit (also the C key).
    C.append(button("ViewButton", "VIEW", on_click=[call(H + "/ViewButton", "CameraSwitch.NextView")],
                    anchor=(1, 1), pos=(-300, -108), size=(96, 56), font=20, color="#3A4756",
                    text_color=WHITE, extra_comps=[comp("CameraSwitch")]))
    # It steps aside for the panels (it would half cover their top edge) and while a
    # scripted camera has the picture (the first play's fly-over, the cut scene).
    covered_by(C[-1], ANSWER_PANELS + [CUT_SCENE, "/Level0/FirstPlay/Overview"])
    # The progress bars of zones, holes and cuts start empty: each fills in its own time.
    C.append(ui("ZoneFill", anchor=(0.5, 0), pos=(0, 200), size=(420, 26), active=False,
                comps=[image(SUCCESS, fill="h", radius=10, fill_amount=0)]))
    C.append(ui("DrillBar", anchor=(0.5, 0), pos=(0, 240), size=(420, 26), active=False,
                comps=[image("#F28C28", fill="h", radius=10, fill_amount=0)]))
    C.append(ui("BladeBar", anchor=(0.5, 0), pos=(0, 280), size=(420, 26), active=False,
                comps=[image("#9B59F5", fill="h", radius=10, fill_amount=0)]))
    # Below the countdown, above the seam the reveal camera looks at.
    C.append(inform("RawCoalFound", pos=(0, 105), size=(520, 90), active=False,
                comps=[image(PANEL, radius=18)],
                children=[label("Text", "Raw coal found!", size=(500, 80), font=44, bold=True,
                                color=ACCENT)]))
    # Driving controls: touch buttons, or the steering wheel with pedals (the vehicle
    # package shows the set the control scheme chooses).
    D = H + "/Drive"
    C.append(ui("Drive", stretch=True, comps=[comp(
        "MobileDrivingControls", touchControls=D + "/Touch", left=D + "/Touch/Left",
        right=D + "/Touch/Right", accelerate=D + "/Touch/Accelerate", brake=D + "/Touch/Brake",
        steeringControls=D + "/WheelControls", steeringWheel=D + "/WheelControls/Wheel",
        gasPedal=D + "/WheelControls/Accelerate", brakePedal=D + "/WheelControls/Brake")],
        children=[ui("Touch", stretch=True, children=[
        button("Left", None, anchor=(0, 0), pos=(40, 40), size=(120, 120), sprite="arrow_left",
               color="#FFFFFFB0"),
        button("Right", None, anchor=(0, 0), pos=(190, 40), size=(120, 120), sprite="arrow_right",
               color="#FFFFFFB0"),
        button("Brake", None, anchor=(1, 0), pos=(-560, 40), size=(110, 140), sprite="brake",
               color="#FFFFFFB0"),
        button("Accelerate", None, anchor=(1, 0), pos=(-430, 40), size=(110, 160), sprite="pedal",
               color="#FFFFFFB0"),
    ]),
    ui("WheelControls", stretch=True, active=False, children=[
        # Grabbed and turned about its centre; it turns back when let go.
        button("Wheel", None, anchor=(0, 0), pos=(40, 30), size=(250, 250),
               sprite="steering_wheel", color="#FFFFFFC8"),
        button("Brake", None, anchor=(1, 0), pos=(-560, 40), size=(110, 140), sprite="brake",
               color="#FFFFFFB0"),
        button("Accelerate", None, anchor=(1, 0), pos=(-430, 40), size=(110, 160), sprite="pedal",
               color="#FFFFFFB0"),
    ])]))
    covered_by(C[-1], [CUT_SCENE])
    # Machine panels on the right.
    C.append(machine_panel("Excav", [
        ui("Arms", stretch=True, children=[
            arm_slider("ExcavMain", "BOOM", (-95, 45), 0, "boom"),
            arm_slider("Driller", "STICK", (0, 45), 1, "stick"),
            arm_slider("Panja", "CLAW", (95, 45), 2, "bucket"),
        ]),
        ui("Tools", stretch=True, children=[
            # The pictogram alone: where the level hides the drill's image (the bucket
            # level), nothing of the control is left on screen to be pressed in vain.
            button("DrillButton", None, on_press=[call(H + "/DrillSwitch", "Drilling.DrillDown")],
                   on_release=[call(H + "/DrillSwitch", "Drilling.DrillUp")], pos=(-75, -130),
                   size=(100, 100), sprite="drill", font=20, extra_comps=[key("drill")]),
            ui("DrillImage", pos=(20, -110), size=(56, 56), comps=[image(ACCENT, sprite="drill")]),
            button("BucketButton", "BUCKET", on_click=[u("BucketCase")], pos=(90, -160),
                   size=(100, 40), font=16, color="#3A4756", text_color=WHITE,
                   extra_comps=[key("bucket")]),
        ]),
        # Where the drill's controls are on the other levels (hidden on the bucket's), clear
        # of the sliders' key labels.
        ui("BucketPage", pos=(-50, -135), size=(170, 76), active=False, press_through=True,
           comps=[image(PANEL, radius=12)],
           children=[label("Hint", "Scoop a stone, drop it in the dumper", size=(160, 70),
                           font=16)]),
    ]))
    C.append(machine_panel("RadLoader", [
        arm_slider("Base", "ARM", (-55, 25), 0, "boom"),
        arm_slider("Collector", "SCOOP", (55, 25), 1, "bucket"),
    ], height=300))
    C.append(machine_panel("Damper", [
        arm_slider("DumperBase", "BASE", (-55, 25), 0, "first"),
        arm_slider("DumperMain", "BODY", (55, 25), 1, "second"),
    ], height=300))
    C.append(inform("DumperInst", anchor=(0.5, 1), pos=(0, -200), size=(420, 60), active=False,
                comps=[image(PANEL, radius=12)],
                children=[label("Text", "Raise the body to unload", size=(350, 50), font=22)]))
    C.append(inform("Warning", pos=(0, 200), size=(520, 70), active=False,
                comps=[image(DANGER, radius=14)],
                children=[label("Text", "Careful! The machine was hit", size=(500, 60), font=28,
                                bold=True)]))
    # The panels the player must answer (layer ANSWER).
    # The briefing is the one panel to answer that is not modal: the level may already run
    # behind it (its countdown, when the previous level left it running), and the pause
    # button stays at hand (pausing on level 7 before OK, then RESUME, is the level's own).
    C.append(answer("Objective", modal=False, size=(820, 380), children=[
        label("Heading", "MISSION", pos=(0, 130), font=40, bold=True, color=ACCENT),
        # One letter a frame: the mission types itself in under a second and is read in
        # full also where the level starts with game time standing still (the first play,
        # level 7), whose waits of game time would hold it at its first letter.
        label("Statement", "", pos=(0, 30), size=(760, 120), font=30,
              extra=[comp("AudioSource"), comp("ObjectiveTextTyper", clip="typing", letterSpeed=0)]),
        button("OK", "OK", on_click=[u("OK")], pos=(0, -120)),
    ]))
    # The run's report (report.py) fills the middle of the completion panel.
    C.append(answer("Complete", size=(900, 560), pos=(0, -30), children=[
        label("Heading", "LEVEL COMPLETE", pos=(30, 225), font=42, bold=True, color=SUCCESS),
        ui("Check", pos=(-230, 225), size=(56, 56), comps=[image(SUCCESS, sprite="check")]),
        report.report_panel(),
        button("Next", "NEXT", on_click=[u("OnNext"),
                                         call("/PrimaryAds", "PrimaryAds.LevelCompleteOrPauseAdsCall")],
               pos=(0, -220)),
        button("Home", "HOME", on_click=[u("OnHome")], pos=(-250, -220), size=(180, 72),
               color="#3A4756", text_color=WHITE),
        button("Restart", "RESTART", on_click=[u("Restart")], pos=(250, -220), size=(180, 72),
               color="#3A4756", text_color=WHITE),
    ]))
    C.append(answer("RateUs", children=[
        label("Heading", "Enjoying Quarry?", pos=(0, 130), font=42, bold=True),
        label("Body", "Rate us on the store!", pos=(0, 40), font=28),
        button("Rate", "RATE", on_click=[u("Rate")], pos=(-150, -110)),
        button("Later", "LATER", on_click=[u("RateLater")], pos=(150, -110), color="#3A4756",
               text_color=WHITE),
    ]))
    C.append(answer("TimeFail", children=[
        label("Heading", "Time's up! Watch a video for +60 s", pos=(0, 170), size=(720, 60),
              font=32, bold=True),
        ring("Ring"),
        button("Watch", "WATCH +60 s", on_click=[u("show_RewardedVideo")], pos=(-240, -130),
               size=(220, 72), color=SUCCESS, text_color=WHITE),
        button("Revive", "+45 s", on_click=[u("Revive")], pos=(0, -130), size=(200, 72)),
        button("NoThanks", "NO THANKS", on_click=[u("noThanks")], pos=(240, -130),
               size=(220, 72), color="#3A4756", text_color=WHITE),
    ]))
    C.append(answer("HealthFail", children=[
        label("Heading", "Machine damaged! Watch a video to repair", pos=(0, 170),
              size=(720, 60), font=30, bold=True),
        ring("Ring"),
        button("Watch", "WATCH", on_click=[u("show_RewardedVideo")], pos=(-240, -130),
               size=(220, 72), color=SUCCESS, text_color=WHITE),
        button("Repair", "REPAIR", on_click=[u("repair")], pos=(0, -130), size=(200, 72)),
        button("NoThanks", "NO THANKS", on_click=[u("noThanks")], pos=(240, -130),
               size=(220, 72), color="#3A4756", text_color=WHITE),
    ]))
    # The failure pages: the health offer stays up when it runs out or is declined, and
    # the final page shown then lies above it (shown last) and takes the press.
    C.append(answer("Fail", children=[
        ui("FinalPage", stretch=True, children=[
            label("Heading", "LEVEL FAILED", pos=(0, 150), font=46, bold=True, color=DANGER),
            button("Home", "HOME", on_click=[u("OnHome"), paced_fail()], pos=(-250, -110),
                   size=(180, 72)),
            button("Restart", "RESTART", on_click=[u("Restart"), paced_fail()], pos=(0, -110),
                   size=(180, 72)),
            button("Levels", "LEVELS", on_click=[u("OnNext"), paced_fail()], pos=(250, -110),
                   size=(180, 72)),
        ]),
        ui("SkipOffer", stretch=True, active=False, children=[
            label("Heading", "Accident! Watch a video to skip this level", pos=(0, 170),
                  size=(720, 60), font=30, bold=True),
            ring("Ring", pos=(0, 50)),
            button("Watch", "WATCH", on_click=[u("show_RewardedVideo")], pos=(-150, -130),
                   color=SUCCESS, text_color=WHITE),
            button("NoThanks", "NO THANKS", on_click=[u("noThanks")], pos=(150, -130),
                   color="#3A4756", text_color=WHITE),
        ]),
        ui("NoVideo", stretch=True, active=False, children=[
            label("Heading", "No video available right now", pos=(0, 60), size=(720, 60),
                  font=32, bold=True),
            button("OK", "OK", on_click=[u("noAds")], pos=(0, -80)),
        ]),
    ]))
    C.append(answer("Pause", children=[
        label("Heading", "PAUSED", pos=(0, 160), font=46, bold=True),
        button("SettingsButton", "SETTINGS", on_click=[call(H + "/Settings", "SettingsScreen.Open")],
               pos=(265, 150), size=(170, 52), font=20, color="#3A4756", text_color=WHITE),
        button("Resume", "RESUME", on_click=[u("OnResume")], pos=(0, 70), extra_comps=[key("pause")]),
        button("Home", "HOME", on_click=[u("OnHome")], pos=(-150, -20), size=(180, 64),
               color="#3A4756", text_color=WHITE),
        button("Restart", "RESTART", on_click=[u("Restart")], pos=(150, -20), size=(180, 64),
               color="#3A4756", text_color=WHITE),
        label("Controls", "CONTROLS", pos=(0, -95), font=22),
        button("TouchChoice", "BUTTONS", on_click=[u("OnClickTouchControlls")],
               pos=(-150, -160), size=(220, 64), color="#2C3A49", text_color=WHITE,
               extra_children=[ui("Marker", pos=(-90, 0), size=(30, 30),
                                  comps=[image(ACCENT, sprite="check", raycast=False)])]),
        button("WheelChoice", "WHEEL", on_click=[u("OnClickSteeringControlls")],
               pos=(150, -160), size=(220, 64), color="#2C3A49", text_color=WHITE,
               extra_children=[ui("Marker", pos=(-90, 0), size=(30, 30),
                                  comps=[image(ACCENT, sprite="check", raycast=False)])]),
    ]))
    C.append(ui("Fade", stretch=True, active=False, layer=FADE, press_through=True, comps=[
        image("#000000FF", raycast=False), comp("ImageFade", fadeIn=0.5, hold=0.5, fadeOut=1.0)]))
    C.append(obj("DrillSwitch", active=False, comps=[comp("Drilling")]))
    # Opened from the pause panel: answered above it.
    C.append(instance("templates/ui/settings", name="Settings", override=ANSWER_OVERRIDE))
    return canvas("HUD", C, comps=[ui_handler(), report.level_report()])
