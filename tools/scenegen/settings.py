# SPDX-License-Identifier: MIT
"""The SETTINGS screen: a template placed on the main menu's canvas and on the HUD (its
pause panel opens it). Two pages, GENERAL and CONTROLS; `SettingsScreen` fills them."""

from dsl import *

ROWS = 16  # control rows: the window's remappable controls fill them, the rest stay hidden
DIM = "#2C3A49"


def _op(name, arg=None):
    return call("~", "SettingsScreen." + name, arg)


def _small(name, label_text, op, arg, pos, size, font=20):
    return button(name, label_text, on_click=[_op(op, arg)], pos=pos, size=size, font=font,
                  color=DIM, text_color=WHITE)


def _heading(name, s, pos):
    return label(name, s, pos=pos, size=(480, 36), font=24, bold=True, color=ACCENT)


def _row_label(name, s, pos, width=180):
    return label(name, s, pos=pos, size=(width, 40), font=22, align=0)


def general_page():
    left, right = -270, 270
    return ui("General", stretch=True, children=[
        _heading("Sound", "SOUND", (left, 120)),
        _row_label("MasterLabel", "Master volume", (left - 160, 70)),
        ui("MasterSlider", pos=(left + 50, 70), size=(220, 40),
           comps=[comp("Slider", direction=0, minValue=0, maxValue=1, value=1)]),
        label("MasterValue", "100 %", pos=(left + 210, 70), size=(90, 40), font=22, align=2),
        _row_label("MusicLabel", "Music volume", (left - 160, 10)),
        ui("MusicSlider", pos=(left + 50, 10), size=(220, 40),
           comps=[comp("Slider", direction=0, minValue=0, maxValue=1, value=1)]),
        label("MusicValue", "100 %", pos=(left + 210, 10), size=(90, 40), font=22, align=2),
        _row_label("EffectsLabel", "Effects volume", (left - 160, -50)),
        ui("EffectsSlider", pos=(left + 50, -50), size=(220, 40),
           comps=[comp("Slider", direction=0, minValue=0, maxValue=1, value=1)]),
        label("EffectsValue", "100 %", pos=(left + 210, -50), size=(90, 40), font=22, align=2),
        _heading("Game", "GAME", (left, -110)),
        label("FocusLabel", "Pause the level when the window loses focus", pos=(left, -150),
              size=(480, 36), font=20),
        _small("FocusOn", "ON", "SetPauseOnFocusLoss", 1, (left - 60, -200), (110, 48)),
        _small("FocusOff", "OFF", "SetPauseOnFocusLoss", 0, (left + 60, -200), (110, 48)),

        _heading("Graphics", "GRAPHICS", (right, 120)),
        _row_label("DisplayLabel", "Display", (right - 180, 70), 140),
        _small("Window", "WINDOW", "SetFullscreen", 0, (right - 20, 70), (150, 48)),
        _small("Fullscreen", "FULLSCREEN", "SetFullscreen", 1, (right + 155, 70), (180, 48)),
        _row_label("VsyncLabel", "Vsync", (right - 180, 10), 140),
        _small("VsyncOn", "ON", "SetVsync", 1, (right - 45, 10), (100, 48)),
        _small("VsyncOff", "OFF", "SetVsync", 0, (right + 65, 10), (100, 48)),
        _row_label("QualityLabel", "Quality", (right - 180, -50), 140),
        _small("Low", "LOW", "SetQuality", 0, (right - 45, -50), (100, 48)),
        _small("Medium", "MEDIUM", "SetQuality", 1, (right + 75, -50), (130, 48)),
        _small("High", "HIGH", "SetQuality", 2, (right + 200, -50), (100, 48)),
        label("FrameTime", "", pos=(right, -110), size=(480, 36), font=20, color="#C9D1D9"),
    ])


def control_row(k):
    col, r = k // (ROWS // 2), k % (ROWS // 2)
    x, y = (-270 if col == 0 else 270), 100 - 40 * r
    return ui("Row%d" % k, pos=(x, y), size=(520, 36), active=False, children=[
        label("Label", "", pos=(-150, 0), size=(210, 36), font=18, align=0),
        _small("Key", "\u2013", "CaptureKey", k, (25, 0), (120, 34), font=18),
        _small("Pad", "\u2013", "CaptureButton", k, (160, 0), (120, 34), font=18),
    ])


def controls_page():
    heads = []
    for x in (-270, 270):
        heads.append(label("KeyHead%d" % (x > 0), "KEY", pos=(x + 25, 140), size=(120, 30),
                           font=18, bold=True, color=ACCENT))
        heads.append(label("PadHead%d" % (x > 0), "GAMEPAD", pos=(x + 160, 140), size=(120, 30),
                           font=18, bold=True, color=ACCENT))
    return ui("Controls", stretch=True, active=False, children=heads + [
        control_row(k) for k in range(ROWS)] + [
        label("Prompt", "", pos=(0, -222), size=(1000, 34), font=20, color="#C9D1D9"),
        _row_label("PatternLabel", "Gamepad arm pattern", (-400, -262), 240),
        _small("Iso", "ISO", "SetArmPattern", 0, (-200, -262), (100, 44)),
        _small("Sae", "SAE", "SetArmPattern", 1, (-90, -262), (100, 44)),
        button("Reset", "RESET TO DEFAULTS", on_click=[_op("ResetControls")], pos=(390, -262),
               size=(260, 44), font=20, color="#3A4756", text_color=WHITE),
    ])


def settings_panel():
    P = "~/Panel/Window"
    G, K = P + "/General", P + "/Controls"
    window = ui("Window", pos=(0, -30), size=(1100, 580), comps=[image("#1F2A36", radius=24)],
                children=[
        label("Title", "SETTINGS", pos=(0, 245), size=(400, 56), font=40, bold=True),
        button("Back", "BACK", on_click=[_op("Close")], pos=(-460, 245), size=(140, 52), font=22,
               color="#3A4756", text_color=WHITE),
        _small("GeneralTab", "GENERAL", "ShowPage", 0, (-120, 185), (220, 50), font=22),
        _small("ControlsTab", "CONTROLS", "ShowPage", 1, (120, 185), (220, 50), font=22),
        general_page(),
        controls_page(),
    ])
    screen = comp(
        "SettingsScreen", panel="~/Panel", pages=[G, K],
        tabs=[P + "/GeneralTab", P + "/ControlsTab"],
        masterSlider=G + "/MasterSlider", musicSlider=G + "/MusicSlider",
        masterValue=G + "/MasterValue", musicValue=G + "/MusicValue",
        effectsSlider=G + "/EffectsSlider", effectsValue=G + "/EffectsValue",
        display=[G + "/Window", G + "/Fullscreen"], vsync=[G + "/VsyncOff", G + "/VsyncOn"],
        quality=[G + "/Low", G + "/Medium", G + "/High"],
        focusPause=[G + "/FocusOff", G + "/FocusOn"], armPattern=[K + "/Iso", K + "/Sae"],
        frameTime=G + "/FrameTime", rows=[K + "/Row%d" % k for k in range(ROWS)],
        prompt=K + "/Prompt")
    # The dimmed backdrop takes the clicks meant for the screen behind it (modal: on the
    # canvases under it too).
    return {"root": ui("Settings", stretch=True, comps=[screen], children=[
        ui("Panel", stretch=True, active=False, modal=True,
           comps=[image("#10161DD9", raycast=True)], children=[window])])}
