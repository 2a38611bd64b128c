# SPDX-License-Identifier: MIT
"""The report on the level-complete panel: the run's figures, the best time and a plot."""

from dsl import *

H = "/HUD"
R = H + "/Complete/Report"
SPEED = ACCENT
HEALTH = SUCCESS
GREYTEXT = "#AEB7C2"


def row(name, title, y, active=True):
    """A figure: its title on the left, its value on the right."""
    return ui(name, pos=(-190, y), size=(380, 40), active=active, children=[
        label("Title", title, pos=(-85, 0), size=(210, 40), font=20, color=GREYTEXT, align=0),
        label("Value", "", pos=(105, 0), size=(170, 40), font=26, bold=True, align=2),
    ])


def report_panel():
    """The report's widgets, placed in the completion panel above its buttons."""
    return ui("Report", stretch=True, children=[
        row("Time", "TIME", 150),
        row("Countdown", "COUNTDOWN LEFT", 110),
        row("Damage", "DAMAGE TAKEN", 70),
        row("Cycles", "WORK CYCLES", 30, active=False),
        ui("Best", pos=(230, 130), size=(300, 110), comps=[image("#2C3A49", radius=16)], children=[
            label("Title", "BEST TIME", pos=(0, 30), size=(280, 30), font=18, color=GREYTEXT),
            label("Value", "", pos=(0, -10), size=(280, 50), font=40, bold=True),
            ui("NewBest", pos=(0, -75), size=(200, 36), active=False,
               comps=[image(ACCENT, radius=18)], children=[
                   label("Text", "NEW BEST", size=(200, 36), font=20, bold=True, color=DARK)]),
        ]),
        label("SpeedKey", "SPEED", pos=(-280, -10), size=(220, 26), font=16, bold=True,
              color=SPEED, align=0),
        label("HealthKey", "HEALTH (0-100 %)", pos=(-50, -10), size=(220, 26), font=16,
              bold=True, color=HEALTH, align=0),
        ui("Plot", pos=(0, -85), size=(820, 120),
           comps=[comp("Plot", background="#10161D99", gridColor="#FFFFFF22", lineWidth=3)]),
    ])


def level_report():
    """The component that watches the level and fills the report."""
    return comp(
        "LevelReport",
        complete=H + "/Complete", rateUs=H + "/RateUs", health=H + "/HealthBar/Fill",
        timeValue=R + "/Time/Value", countdownValue=R + "/Countdown/Value",
        damageValue=R + "/Damage/Value", cyclesValue=R + "/Cycles/Value",
        bestValue=R + "/Best/Value", cyclesRow=R + "/Cycles", newBest=R + "/Best/NewBest",
        plot=R + "/Plot", speedKey=R + "/SpeedKey", speedColor=SPEED, healthColor=HEALTH,
    )
