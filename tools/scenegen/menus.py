# SPDX-License-Identifier: MIT
"""The main menu and the level selection."""

from dsl import *
import sounds


def site_scenery():
    """The mining site of the game's world (depot, quarry pit, stockpiles) for the menus."""
    import random

    import scenery
    s = scenery.Scenery(scenery.Keepout())
    scenery.mining_site(s, random.Random(7))
    return obj("Site", pos=(-330, 0, 300), children=s.objects)


def backdrop(orbit):
    """A small mining site seen from a slowly turning camera."""
    props = [site_scenery(),
        obj("Ground", pos=(0, -0.05, 0), comps=[mesh("box", (400, 0.1, 400), SAND)]),
        obj("Road", pos=(0, 0.01, 0), comps=[mesh("box", (10, 0.02, 400), ROAD)]),
        obj("Truck", pos=(-6, 0, 10), rot=(0, 20, 0), children=[
            obj("Cab", pos=(0, 1.6, 2.2), comps=[mesh("box", (2.4, 2.2, 1.8), ACCENT)]),
            obj("Bed", pos=(0, 1.4, -1.0), comps=[mesh("box", (2.4, 1.2, 4.0), GREY)]),
        ]),
        obj("Excavator", pos=(12, 0, -8), rot=(0, -40, 0), children=[
            obj("Tracks", pos=(0, 0.5, 0), comps=[mesh("box", (3, 1, 4.5), "#222222")]),
            obj("House", pos=(0, 1.8, 0), comps=[mesh("box", (2.8, 1.6, 3), ACCENT)]),
            obj("Boom", pos=(0, 3, 2.6), rot=(-35, 0, 0), comps=[mesh("box", (0.5, 0.5, 4), GREY)]),
        ]),
        obj("Rocks", pos=(25, 0, 15), children=[
            obj("Rock%d" % i, pos=(i * 3.0 - 6, 0.8, (i % 2) * 3.0), comps=[mesh("sphere", (2.2, 1.6, 2.0), "#7A746B")])
            for i in range(5)
        ]),
    ]
    camera = obj("CameraPivot", comps=[comp("Rotation", x=0, y=orbit, z=0)], children=[
        obj("MenuCamera", pos=(0, 22, -55), rot=(18, 0, 0), comps=[comp("Camera", fieldOfView=50)]),
    ])
    return props + [camera]


def sound_mark():
    """The check mark of the sound choice in effect (hidden on the other button)."""
    return ui("Mark", anchor=(0, 0.5), pos=(6, 0), size=(20, 20), pivot=(0, 0.5),
              comps=[image(DARK, sprite="check", raycast=False)])


def sound_toggle(canvas_path):
    on, off = canvas_path + "/SoundOn", canvas_path + "/SoundOff"
    return dict(soundOn=on, soundOff=off, onLabel=on + "/Label", offLabel=off + "/Label",
                onMark=on + "/Mark", offMark=off + "/Mark", chosenColor=ACCENT,
                otherColor="#3A4756", chosenText=DARK, otherText="#C9D1D9")


def main_menu():
    canvas_children = [
        label("Title", "QUARRY", anchor=(0.5, 1), pos=(0, -110), size=(900, 120), font=96, bold=True,
              color=ACCENT),
        label("Subtitle", "Mining machines at work", anchor=(0.5, 1), pos=(0, -190), font=30),
        button("Play", "PLAY", on_click=[call("/Menu", "Main.Play")], size=(320, 110), font=48),
        # The row of smaller buttons runs below the native ad's card, which the menu shows at
        # the middle of the left edge (its bottom at y -150), so the card clips none of them.
        button("Exit", "EXIT", on_click=[call("/Menu", "Main.Exit")], pos=(-390, -230),
               size=(200, 64), color="#3A4756", text_color=WHITE),
        button("More", "MORE GAMES", on_click=[call("/Menu", "Main.More")], pos=(-130, -230),
               size=(240, 64), color="#3A4756", text_color=WHITE),
        button("Rate", "RATE US", on_click=[call("/Menu", "Main.OnRateUs")], pos=(130, -230),
               size=(200, 64), color="#3A4756", text_color=WHITE),
        button("SettingsButton", "SETTINGS",
               on_click=[call("/MenuCanvas/Settings", "SettingsScreen.Open")], pos=(390, -230),
               size=(220, 64), color="#3A4756", text_color=WHITE),
        # Below the banner strip at the top of the screen.
        # The pair shows which is in effect (SoundToggle): the chosen one lit, with a mark.
        button("SoundOn", "SOUND ON", on_click=[call("/Menu", "Main.SoundOn")], anchor=(1, 1),
               pos=(-220, -95), size=(190, 56), font=22, extra_children=[sound_mark()]),
        button("SoundOff", "SOUND OFF", on_click=[call("/Menu", "Main.SoundOff")], anchor=(1, 1),
               pos=(-20, -95), size=(190, 56), font=22, color="#3A4756", text_color=WHITE,
               extra_children=[sound_mark()]),
        # Over the menu, whatever is added to it: the answer it asks for comes first.
        panel("Consent", size=(820, 420), layer=ANSWER, raise_shown=True, modal=True, children=[
            label("Heading", "Your privacy", pos=(0, 140), font=40, bold=True),
            label("Body", "We use your data to show ads and improve the game.", pos=(0, 60),
                  size=(740, 60), font=26),
            label("Body2", "Please read and accept our privacy policy to continue.", pos=(0, 20),
                  size=(740, 60), font=26),
            button("Accept", "ACCEPT", on_click=[call("/Menu", "PrivacyPolicy.Accept")],
                   pos=(-190, -120), color=SUCCESS, text_color=WHITE),
            button("Later", "LATER", on_click=[call("/Menu", "PrivacyPolicy.Later")],
                   pos=(190, -120), color="#3A4756", text_color=WHITE),
            button("Policy", "READ THE POLICY",
                   on_click=[call("/Menu", "PrivacyPolicy.PrivacyPolicyRedirection")],
                   pos=(0, -40), size=(300, 56), font=22, color="#2C3A49", text_color=ACCENT),
        ]),
        instance("templates/ui/settings", name="Settings", override=ANSWER_OVERRIDE),
    ]
    objects = [
        obj("Ads", comps=[comp("AdsManager")]),
        obj("NativeAd", comps=[comp("NativeAds")]),
        obj("Music", tag="Music", comps=[
            comp("AudioSource", clip="menu_music", loop=True, playOnAwake=True, volume=0.6),
            comp("dontDestroyOnLoad")]),
        obj("Menu", comps=[comp("Main"), comp("PrivacyPolicy", policyPanel="/MenuCanvas/Consent"),
                           comp("SoundToggle", **sound_toggle("/MenuCanvas"))]),
        sounds.interface(),
    ] + backdrop(0.05) + [canvas("MenuCanvas", canvas_children)]
    return {"objects": objects}


# The level selection's grid: tiles of 196 x 150 every 220 x 165 canvas pixels, centred on
# (0, GRID_Y); more columns or rows than GRID_FITS shrink the whole grid to fit the same box.
TILE, PITCH, GRID_Y, GRID_FITS = (196, 150), (220, 165), -45, (5, 3)


def grid_scale(columns, rows):
    """How much a grid of that many columns and rows is shrunk to keep inside the box."""
    box = [PITCH[i] * (GRID_FITS[i] - 1) + TILE[i] for i in (0, 1)]
    need = [PITCH[0] * (columns - 1) + TILE[0], PITCH[1] * (rows - 1) + TILE[1]]
    return min(1.0, box[0] / need[0], box[1] / need[1])


def level_tile(entry, columns, rows):
    """The button of one level at its place in the grid (`entry`: a row of the level table),
    its label the first words of the mission statement."""
    k, (col, row) = entry["level"], entry["tile"]
    s = grid_scale(columns, rows)

    def px(v):
        v = round(v * s, 1)
        return int(v) if v == int(v) else v

    words = " ".join(entry["missionStatement"].split()[:4])
    return button(
        "Level%d" % k, None,
        on_click=[call("/Selection", "LevelSelection.LoadLevel", k)],
        anchor=(0.5, 0.5),
        pos=(px((col - (columns - 1) / 2) * PITCH[0]), GRID_Y + px(((rows - 1) / 2 - row) * PITCH[1])),
        size=(px(TILE[0]), px(TILE[1])), interactable=False,
        extra_children=[
            # The padlock in the tile's corner, clear of the number.
            ui("Lock", anchor=(1, 1), pos=(px(-8), px(-8)), size=(px(40), px(40)), pivot=(1, 1),
               comps=[image("#2C3440", sprite="lock", raycast=False)]),
            label("Number", str(k + 1), pos=(0, px(25)), size=(px(190), px(70)), font=px(54), color=DARK,
                  bold=True),
            label("Words", words, pos=(0, px(-45)), size=(px(186), px(50)), font=px(16), color=DARK),
            # Filled by LevelBestTimes once the level has been completed.
            label("Best", "", pos=(0, px(60)), size=(px(186), px(26)), font=px(17), color=DARK, bold=True,
                  active=False),
        ])


def level_selection(table):
    """The level selection: a tile a level of `table` (the level table's rows)."""
    columns = 1 + max(e["tile"][0] for e in table)
    rows = 1 + max(e["tile"][1] for e in table)
    tiles = [level_tile(e, columns, rows) for e in table]
    count = len(table)
    canvas_children = [
        label("Title", "SELECT LEVEL", anchor=(0.5, 1), pos=(0, -85), size=(800, 60), font=44,
              bold=True),
        button("Back", "BACK", on_click=[call("/Selection", "LevelSelection.Back")],
               anchor=(0, 1), pos=(30, -85), size=(160, 56), color="#3A4756", text_color=WHITE),
        ui("Grid", stretch=True, children=tiles),
        # Over everything once a tile or BACK is pressed: nothing else answers then.
        ui("Loading", stretch=True, active=False, layer=LOADING, comps=[image("#10161DF2")], children=[
            label("Text", "Loading…", font=48, bold=True)]),
    ]
    objects = [
        obj("Selection", comps=[comp(
            "LevelSelection",
            Levels=["/SelectionCanvas/Grid/Level%d" % k for k in range(count)],
            loading="/SelectionCanvas/Loading"),
            comp("LevelBestTimes",
                 bestTimes=["/SelectionCanvas/Grid/Level%d/Best" % k for k in range(count)])]),
        sounds.interface(),
    ] + backdrop(0.02) + [canvas("SelectionCanvas", canvas_children)]
    return {"objects": objects}
