"""The main menu and the level selection."""

import os
import re

from dsl import *

def _missions():
    """The mission statements, read from the game's level table (one place for them)."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "src", "state", "game_constants.cpp")) as f:
        text = f.read()
    table = text[text.index("MissionStatement = {"):]
    table = table[:table.index("};")]
    return re.findall(r'"((?:[^"\\]|\\.)*)"', table)


MISSIONS = _missions()
assert len(MISSIONS) == 15, "the level table holds fifteen mission statements"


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
        button("Exit", "EXIT", on_click=[call("/Menu", "Main.Exit")], pos=(-390, -150),
               size=(200, 64), color="#3A4756", text_color=WHITE),
        button("More", "MORE GAMES", on_click=[call("/Menu", "Main.More")], pos=(-130, -150),
               size=(240, 64), color="#3A4756", text_color=WHITE),
        button("Rate", "RATE US", on_click=[call("/Menu", "Main.OnRateUs")], pos=(130, -150),
               size=(200, 64), color="#3A4756", text_color=WHITE),
        button("SettingsButton", "SETTINGS",
               on_click=[call("/MenuCanvas/Settings", "SettingsScreen.Open")], pos=(390, -150),
               size=(220, 64), color="#3A4756", text_color=WHITE),
        # Below the banner strip at the top of the screen.
        # The pair shows which is in effect (SoundToggle): the chosen one lit, with a mark.
        button("SoundOn", "SOUND ON", on_click=[call("/Menu", "Main.SoundOn")], anchor=(1, 1),
               pos=(-220, -95), size=(190, 56), font=22, extra_children=[sound_mark()]),
        button("SoundOff", "SOUND OFF", on_click=[call("/Menu", "Main.SoundOff")], anchor=(1, 1),
               pos=(-20, -95), size=(190, 56), font=22, color="#3A4756", text_color=WHITE,
               extra_children=[sound_mark()]),
        # Over the menu, whatever is added to it: the answer it asks for comes first.
        panel("Consent", size=(820, 420), layer=ANSWER, raise_shown=True, children=[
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
    ] + backdrop(0.05) + [canvas("MenuCanvas", canvas_children)]
    return {"objects": objects}


def level_selection():
    tiles = []
    for k in range(15):
        col, row = k % 5, k // 5
        words = " ".join(MISSIONS[k].split()[:4])
        tiles.append(button(
            "Level%d" % k, None,
            on_click=[call("/Selection", "LevelSelection.LoadLevel", k)],
            anchor=(0.5, 0.5), pos=(-440 + col * 220, 120 - row * 165), size=(196, 150),
            interactable=False,
            extra_children=[
                ui("Lock", size=(196, 150), comps=[image("#000000A0", sprite="lock", radius=14, raycast=False)]),
                label("Number", str(k + 1), pos=(0, 25), size=(190, 70), font=54, color=DARK,
                      bold=True),
                label("Words", words, pos=(0, -45), size=(186, 50), font=16, color=DARK),
                # Filled by LevelBestTimes once the level has been completed.
                label("Best", "", pos=(0, 60), size=(186, 26), font=17, color=DARK, bold=True,
                      active=False),
            ]))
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
            Levels=["/SelectionCanvas/Grid/Level%d" % k for k in range(15)],
            loading="/SelectionCanvas/Loading"),
            comp("LevelBestTimes",
                 bestTimes=["/SelectionCanvas/Grid/Level%d/Best" % k for k in range(15)])]),
    ] + backdrop(0.02) + [canvas("SelectionCanvas", canvas_children)]
    return {"objects": objects}
