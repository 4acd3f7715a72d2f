#!/usr/bin/env python3
"""Writes assets/templates/ui/MainCanvas.json, the game's interface: the touch
panel under everything, the menu with its upgrades pop-up, the play panel
with the level caption, the pause pop-up and the boss banner, the lose and
win panels, the settings pop-up, the testers' developer button and panel,
the ads error notice; and, beside it, assets/templates/ui/FadeCanvas.json,
the fade screen on a canvas of its own above it.
The layout lives here as code so that shared pieces (buttons with a lip and
a shadow, coin counters) stay alike; edit this and run it again:

  tools/make_main_canvas.py assets/templates/ui/MainCanvas.json

A second argument lists objects to show at start, for looking at one panel
(the fade cover then starts hidden), e.g. "Menu,Menu/Upgrades"; write that
into a copy of assets/ and run the game with --assets on the copy.
"""
import json
import os

import toolcli

_cli = toolcli.parser(__doc__)
_cli.add_argument("output", help="the canvas template to write (assets/templates/ui/MainCanvas.json)")
_cli.add_argument(
    "show", nargs="?", default="", help='objects to show at start, comma separated ("Menu,Menu/Upgrades")'
)
ARGS = _cli.parse_args()
if not os.path.isdir(os.path.dirname(os.path.abspath(ARGS.output))):
    _cli.error("no folder for %s" % ARGS.output)

NAVY = "#14213D"
INK = "#1B2845"
MUTED = "#6B7A99"
CARD = "#F7F9FD"
WHITE = "#FFFFFF"
GREEN = "#3DDC84"
GREEN_D = "#1FA35C"
YELLOW = "#FFC93C"
YELLOW_D = "#E09A00"
CORAL = "#FF5A5F"
CORAL_D = "#C93A42"
BLUE = "#4D96FF"
BLUE_D = "#2E6BD6"
PURPLE = "#9B5DE5"
PURPLE_D = "#6F3BC0"
GREY = "#C5CCDB"
GREY_D = "#98A2B8"


def rt(amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    if amax is None:
        amax = amin
    return {
        "type": "RectTransform",
        "anchorMin": list(amin),
        "anchorMax": list(amax),
        "pivot": list(pivot),
        "anchoredPosition": list(pos),
        "sizeDelta": list(size),
    }


def stretch(pad=(0, 0), pos=(0, 0)):
    return {
        "type": "RectTransform",
        "anchorMin": [0, 0],
        "anchorMax": [1, 1],
        "sizeDelta": list(pad),
        "anchoredPosition": list(pos),
    }


def img(color, sprite=None, ray=False, border=None, **kw):
    c = {"type": "Image", "color": color, "raycastTarget": ray}
    if sprite:
        c["sprite"] = sprite
    if border is not None:
        c["borderScale"] = border
    c.update(kw)
    return c


def lab(text, size, color=WHITE, bold=True, align="MiddleCenter", **kw):
    c = {"type": "Label", "text": text, "fontSize": size, "color": color, "bold": bold, "alignment": align}
    c.update(kw)
    return c


def node(name, comps, children=None, active=True, position=None):
    n = {"name": name, "components": comps}
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    if position:
        n["position"] = list(position)
    return n


def call(target, comp, method, arg=None):
    c = {"target": target, "component": comp, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def shadow_label(name, text, size, color, r, offset=8, shadow=None, alpha=0.35, **kw):
    """A label with a soft dark copy under it for depth."""
    sc = shadow if shadow else [0.04, 0.07, 0.17, alpha]
    return node(
        name,
        [r],
        [
            node("Shadow", [stretch(pos=(0, -offset)), lab(text, size, sc, **kw)]),
            node("Text", [stretch(), lab(text, size, color, **kw)]),
        ],
    )


def chunky(
    name,
    r,
    face,
    lip,
    text=None,
    size=84,
    click=None,
    icon=None,
    icon_size=96,
    text_dx=0,
    blob=None,
    lip_h=16,
    extra=None,
    text_color=WHITE,
):
    """A mobile-style button: soft shadow, a darker lip under a rounded face, a caption."""
    b = {"type": "BlobButton"}
    if click:
        b["onClick"] = click
    if blob:
        b.update(blob)
    ch = [
        node("Shadow", [stretch(pad=(70, 70), pos=(0, -lip_h - 10)), img([0, 0, 0, 0.55], "Shadow", border=1.2)]),
        node("Lip", [stretch(pos=(0, -lip_h)), img(lip, "RoundedRect", ray=True)]),
        node("Face", [stretch(), img(face, "RoundedRect", ray=True)]),
        node(
            "Shine",
            [
                rt((0, 1), (1, 1), (0.5, 1), (0, -8), (-36, 0.26 * r["sizeDelta"][1])),
                img([1, 1, 1, 0.13], "RoundedRect", border=0.5),
            ],
        ),
    ]
    if icon:
        ch.append(
            node(
                "Icon",
                [
                    rt(
                        (0.5, 0.5),
                        pos=(-(r["sizeDelta"][0] / 2) + icon_size / 2 + 40 if text else 0, 0),
                        size=(icon_size, icon_size),
                    ),
                    img(text_color, icon),
                ],
            )
        )
    if text:
        ch.append(node("Caption", [stretch(pos=(text_dx, 4)), lab(text, size, text_color)]))
    if extra:
        ch += extra
    return node(name, [r, b], ch)


def coin_counter(name, r, currency, full, back=(0.04, 0.07, 0.17, 0.55), sound=None):
    display = {
        "type": "CurrencyDisplay",
        "_countText": full + "/Count",
        "_icon": full + "/Icon",
        "_currency": currency,
        "_button": full,
    }
    if sound:
        display["_countSound"] = sound
    return node(
        name,
        [r, {"type": "BlobButton", "enableInputs": False, "_uniformScale": True, "_pressedScale": 1.0}, display],
        [
            node("Back", [stretch(), img(list(back), "RoundedRect", border=0.9)]),
            node("Icon", [rt((0, 0.5), (0, 0.5), (0, 0.5), (6, 0), (104, 104)), img(WHITE, "icon_coin")]),
            node("Count", [stretch(pad=(-140, 0), pos=(58, 2)), lab("0", 64, WHITE, align="MiddleLeft")]),
        ],
    )


def path(*parts):
    return "/".join(parts)


def find(n, p):
    for part in p.split("/"):
        n = next(c for c in n["children"] if c["name"] == part)
    return n


# ---------------------------------------------------------------- menu
def upgrade_row(name, y, upgrade, label, iconSprite, iconColor, iconLip, root):
    p = path(root, name)
    buy = chunky(
        "Buy",
        rt((1, 0.5), (1, 0.5), (1, 0.5), (-34, 0), (300, 132)),
        GREEN,
        GREEN_D,
        click=[call(p, "UpgradeButton", "OnClick")],
        lip_h=12,
        blob={"unscaledTime": True},
    )
    # the buy button: the affordable and unaffordable looks, then the price over both
    buy["children"] = [
        node("On", [stretch()], buy["children"][:4]),
        node(
            "Off",
            [stretch()],
            [
                node("Lip", [stretch(pos=(0, -12)), img(GREY_D, "RoundedRect", ray=True)]),
                node("Face", [stretch(), img(GREY, "RoundedRect", ray=True)]),
            ],
            active=False,
        ),
        node("Coin", [rt((0, 0.5), (0, 0.5), (0, 0.5), (22, 0), (76, 76)), img(WHITE, "icon_coin")]),
        node("Price", [stretch(pad=(-100, 0), pos=(44, 3)), lab("250", 62, WHITE)]),
    ]
    return node(
        name,
        [
            rt((0.5, 1), (0.5, 1), (0.5, 1), (0, y), (900, 210)),
            {
                "type": "UpgradeButton",
                "_upgrade": upgrade,
                "_currency": "CurrencyTotalCoins",
                "_levelText": path(p, "Level/Value"),
                "_priceText": path(p, "Buy/Price"),
                "_icon": path(p, "Buy/Coin"),
                "_enablebGO": path(p, "Buy/On"),
                "_disabledGO": path(p, "Buy/Off"),
                "_refuseShake": path(p, "Buy"),
            },
        ],
        [
            node("Back", [stretch(), img("#E9EEF8", "RoundedRect", border=0.8)]),
            node("IconLip", [rt((0, 0.5), (0, 0.5), (0, 0.5), (26, -8), (150, 150)), img(iconLip, "Circle")]),
            node("IconBack", [rt((0, 0.5), (0, 0.5), (0, 0.5), (26, 0), (150, 150)), img(iconColor, "Circle")]),
            node("Icon", [rt((0, 0.5), (0, 0.5), (0.5, 0.5), (101, 0), (92, 92)), img(WHITE, iconSprite)]),
            node(
                "Name", [rt((0, 0.5), (0, 0.5), (0, 0), (200, -2), (360, 70)), lab(label, 58, INK, align="LowerLeft")]
            ),
            node(
                "Level",
                [rt((0, 0.5), (0, 0.5), (0, 1), (200, -10), (360, 60))],
                [
                    node("Caption", [stretch(), lab("LEVEL", 44, MUTED, align="MiddleLeft")]),
                    node("Value", [stretch(pad=(-150, 0), pos=(75, 0)), lab("1", 48, iconLip, align="MiddleLeft")]),
                ],
            ),
            buy,
        ],
    )


def menu():
    R = "Menu"
    upg = "Menu/Upgrades"
    card = node(
        "Card",
        [rt(size=(960, 960))],
        [
            node("Shadow", [stretch(pad=(140, 140), pos=(0, -24)), img([0, 0, 0, 0.6], "Shadow", border=1.6)]),
            node("Back", [stretch(), img(CARD, "RoundedRect", ray=True, border=1.2)]),
            node(
                "Header",
                [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 200)), img(PURPLE, "RoundedRect", border=1.2)],
                [
                    node("Band", [rt((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 70)), img(PURPLE)]),
                    shadow_label("Title", "UPGRADES", 104, WHITE, stretch(pos=(0, 6)), offset=7),
                ],
            ),
            chunky(
                "Close",
                rt((1, 1), (1, 1), (0.5, 0.5), (-40, -40), (130, 130)),
                CORAL,
                CORAL_D,
                icon="IconClose",
                icon_size=72,
                click=[call(R, "PanelMenu", "OnClick_HideUpgrades")],
                lip_h=10,
                blob={"unscaledTime": True},
            ),
            upgrade_row("FireRate", -260, "UpgradeFireRate", "FIRE RATE", "IconBolt", BLUE, BLUE_D, upg + "/Card"),
            upgrade_row("Damage", -500, "UpgradeDamage", "DAMAGE", "IconCrosshair", CORAL, CORAL_D, upg + "/Card"),
            node(
                "Bank",
                [rt((0.5, 0), (0.5, 0), (0.5, 0), (0, 70), (900, 120))],
                [
                    node(
                        "Caption",
                        [
                            rt((0.5, 0.5), (0.5, 0.5), (1, 0.5), (-10, 0), (300, 100)),
                            lab("YOUR BANK", 50, MUTED, align="MiddleRight"),
                        ],
                    ),
                    coin_counter(
                        "Coins",
                        rt((0.5, 0.5), (0.5, 0.5), (0, 0.5), (10, 0), (380, 116)),
                        "CurrencyTotalCoins",
                        "Menu/Upgrades/Card/Bank/Coins",
                        back=(0.08, 0.13, 0.24, 1),
                    ),
                ],
            ),
        ],
    )
    upgrades = node(
        "Upgrades",
        [stretch()],
        [node("Dim", [stretch(pad=(2400, 0)), img([0.03, 0.05, 0.14, 0.72], ray=True)]), card],
        active=False,
    )
    main = node(
        "Main",
        [stretch()],
        [
            shadow_label("Title1", "CUBE", 250, WHITE, rt((0, 1), (1, 1), (0.5, 1), (0, -330), (0, 250)), offset=14),
            shadow_label("Title2", "DRIVE", 250, YELLOW, rt((0, 1), (1, 1), (0.5, 1), (0, -560), (0, 250)), offset=14),
            node(
                "Tagline",
                [
                    rt((0, 1), (1, 1), (0.5, 1), (0, -820), (0, 80)),
                    lab("SMASH THE BLOCKS. BEAT THE BOSS.", 48, [1, 1, 1, 0.85]),
                ],
            ),
            # The level to be played and its look ("LEVEL 3  -  DESERT"): the road
            # behind the menu already wears it.
            dict(
                shadow_label(
                    "Theme", "", 64, YELLOW, rt((0, 1), (1, 1), (0.5, 1), (0, -930), (0, 90)), offset=6, alpha=0.5
                ),
                components=[
                    rt((0, 1), (1, 1), (0.5, 1), (0, -930), (0, 90)),
                    {"type": "UILevelTheme", "text": "Menu/Main/Theme/Text", "_shadow": "Menu/Main/Theme/Shadow"},
                ],
            ),
            chunky(
                "Upgrade",
                rt((0.5, 0), (0.5, 0), (0.5, 0.5), (0, 780), (620, 170)),
                PURPLE,
                PURPLE_D,
                text="UPGRADES",
                size=70,
                icon="IconUp",
                icon_size=80,
                text_dx=50,
                click=[call(R, "PanelMenu", "OnClick_ShowUpgrades")],
                blob={"unscaledTime": True},
            ),
            chunky(
                "Play",
                rt((0.5, 0), (0.5, 0), (0.5, 0.5), (0, 480), (720, 250)),
                GREEN,
                GREEN_D,
                text="PLAY",
                size=140,
                icon="IconPlay",
                icon_size=130,
                text_dx=50,
                click=[call(R, "PanelMenu", "OnClick_Back")],
                lip_h=20,
                blob={"alwaysPulse": True, "_pulseAmplitude": 0.04, "_pulseFrequency": 4},
            ),
            node(
                "Hint",
                [
                    rt((0, 0), (1, 0), (0.5, 0), (0, 230), (0, 70)),
                    lab("Drag to steer  -  your guns fire by themselves", 44, [1, 1, 1, 0.8], bold=False),
                ],
            ),
            # Written by start-up: "Version " + the stored settings version. A long
            # press on it opens the testers' debug options (when they are enabled).
            node(
                "Version",
                [rt((0, 0), (1, 0), (0.5, 0), (0, 80), (0, 50)), lab("", 32, [1, 1, 1, 0.55], bold=False)],
                [
                    node(
                        "Hit",
                        [
                            rt((0.5, 0.5), size=(420, 90)),
                            img([0, 0, 0, 0], ray=True),
                            {
                                "type": "BlobButton",
                                "_pressedScale": 1.0,
                                "_uniformScale": True,
                                "longPressTime": 1.0,
                                "onLongPress": [call("Menu/Main/Version/Hit", "DebugOptionsButton", "Open")],
                            },
                            {"type": "DebugOptionsButton"},
                        ],
                    )
                ],
            ),
        ],
    )
    return node(
        R,
        [
            stretch(),
            {
                "type": "PanelMenu",
                "_upgradesPanel": upg,
                "_mainPanel": "Menu/Main",
                "_settingPanel": "Settings",
                "_upgradeDamage": "UpgradeDamage",
                "_upgradeSpeed": "UpgradeFireRate",
                "_currency": "CurrencyTotalCoins",
                "_upgradeButton": "Menu/Main/Upgrade",
            },
        ],
        [
            node("TopShade", [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 900)), img([0.05, 0.09, 0.25, 0.75], "FadeV")]),
            dict(
                node(
                    "BottomShade",
                    [rt((0, 0), (1, 0), (0.5, 0.5), (0, 550), (0, 1100)), img([0.05, 0.09, 0.25, 0.8], "FadeV")],
                ),
                rotation=[0, 0, 180],
            ),
            main,
            coin_counter(
                "Coins", rt((0, 1), (0, 1), (0, 1), (40, -40), (380, 116)), "CurrencyTotalCoins", "Menu/Coins"
            ),
            chunky(
                "Settings",
                rt((1, 1), (1, 1), (0.5, 0.5), (-110, -100), (140, 140)),
                BLUE,
                BLUE_D,
                icon="IconGear",
                icon_size=86,
                click=[call("Settings", "UISettingsMenu", "Open")],
                lip_h=10,
            ),
            upgrades,
        ],
        active=False,
    )


# ---------------------------------------------------------------- play
def play():
    R = "Play"
    pause_root = "Play/PauseControl"
    popup = node(
        "PausePopup",
        [rt(size=(880, 900))],
        [
            node("Shadow", [stretch(pad=(140, 140), pos=(0, -24)), img([0, 0, 0, 0.6], "Shadow", border=1.6)]),
            node("Back", [stretch(), img(CARD, "RoundedRect", ray=True, border=1.2)]),
            node(
                "Header",
                [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 200)), img(BLUE, "RoundedRect", border=1.2)],
                [
                    node("Band", [rt((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 70)), img(BLUE)]),
                    shadow_label("Title", "PAUSED", 110, WHITE, stretch(pos=(0, 6)), offset=7),
                ],
            ),
            node(
                "Info",
                [
                    rt((0, 1), (1, 1), (0.5, 1), (0, -250), (-80, 90)),
                    lab("Take a breath - the blocks will wait.", 48, MUTED, bold=False),
                ],
            ),
            chunky(
                "Continue",
                rt((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, -20), (640, 190)),
                GREEN,
                GREEN_D,
                text="CONTINUE",
                size=84,
                icon="IconPlay",
                icon_size=90,
                text_dx=40,
                click=[call(pause_root, "PausePanel", "Continue")],
                blob={"unscaledTime": True},
            ),
            chunky(
                "Exit",
                rt((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, -270), (640, 190)),
                CORAL,
                CORAL_D,
                text="EXIT",
                size=84,
                icon="IconClose",
                icon_size=80,
                text_dx=40,
                click=[call(pause_root, "PausePanel", "ExitGame")],
                blob={"unscaledTime": True},
            ),
            # Testers only: a copy of the session's kept recording for a bug report.
            node(
                "SaveLast60s",
                [
                    rt((0.5, 0), (0.5, 0), (0.5, 0.5), (0, 36), (600, 56)),
                    {"type": "DebugBuildOnly"},
                    img([0.42, 0.48, 0.6, 0.18], "RoundedRect", ray=True),
                    {
                        "type": "BlobButton",
                        "onClick": [call(pause_root + "/PausePopup/SaveLast60s", "RecordingSaveButton", "Save")],
                        "unscaledTime": True,
                    },
                    {"type": "RecordingSaveButton", "_caption": pause_root + "/PausePopup/SaveLast60s/Caption"},
                ],
                [node("Caption", [stretch(pos=(0, 2)), lab("SAVE THE LAST 60 S (TESTERS)", 32, MUTED)])],
            ),
        ],
        active=False,
    )
    pause = node(
        "PauseControl",
        [
            stretch(),
            {
                "type": "PausePanel",
                "_pauseBackGO": pause_root + "/PauseBack",
                "_pausePopupGO": pause_root + "/PausePopup",
            },
        ],
        [
            chunky(
                "Pause",
                rt((1, 1), (1, 1), (0.5, 0.5), (-110, -100), (140, 140)),
                BLUE,
                BLUE_D,
                icon="IconPause",
                icon_size=76,
                click=[call(pause_root, "PausePanel", "PauseGame")],
                lip_h=10,
                blob={"unscaledTime": True},
            ),
            node("PauseBack", [stretch(), img([0.03, 0.05, 0.14, 0.7], ray=True)], active=False),
            popup,
        ],
    )
    markers = [
        node("Bonus%d" % i, [rt((0, 0.5), (0, 0.5), (0.5, 0.5), (0, 0), (34, 34)), img(WHITE, "Circle")], active=False)
        for i in range(4)
    ]
    progress = node(
        "Progress",
        [
            rt((0.5, 1), (0.5, 1), (0.5, 0.5), (-30, -100), (500, 44)),
            {"type": "Slider", "interactable": False, "value": 0, "fillRect": "Play/Progress/Track/Fill"},
            {
                "type": "ProgressBar",
                "_ProgressLine": "Play/Progress/Track",
                "_slider": "Play/Progress",
                "_bonusPoints": ["Play/Progress/Track/Bonus%d" % i for i in range(4)],
                "_bonusAheadColor": GREEN,
                "_bonusPassedColor": [1, 1, 1, 0.45],
            },
        ],
        [
            node(
                "Track",
                [stretch(), img([0.04, 0.07, 0.17, 0.6], "RoundedRect", border=0.4)],
                [node("Fill", [stretch(), img(YELLOW, "RoundedRect", border=0.4)])] + markers,
            ),
            node(
                "Start",
                [rt((0, 0.5), (0, 0.5), (0.5, 0.5), (-10, 0), (84, 84)), img(YELLOW, "Circle")],
                [node("Icon", [rt(size=(48, 48)), img(WHITE, "IconPlay")])],
            ),
            node(
                "Boss",
                [rt((1, 0.5), (1, 0.5), (0.5, 0.5), (10, 0), (96, 96)), img(CORAL, "Circle")],
                [node("Icon", [rt(size=(58, 58)), img(WHITE, "IconStar")])],
            ),
        ],
    )
    boss = node(
        "BossBanner",
        [rt((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 420), (0, 260))],
        [
            node("Shadow", [stretch(pad=(0, 120), pos=(0, -16)), img([0, 0, 0, 0.5], "Shadow", border=1.4)]),
            node("Band", [stretch(), img(CORAL), {"type": "AppearOfImage", "_duration": 0.3}]),
            node("Edge", [rt((0, 0), (1, 0), (0.5, 1), (0, 0), (0, 16)), img(CORAL_D)]),
            node(
                "Text",
                [stretch(), {"type": "PulseObjectAnimation", "_sizeEnd": [0.08, 0.08, 0], "_duration": 0.35}],
                [
                    node(
                        "Shadow", [stretch(pad=(0, -90), pos=(0, 36)), lab("BOSS FIGHT!", 124, [0.3, 0.02, 0.05, 0.45])]
                    ),
                    node("Label", [stretch(pad=(0, -90), pos=(0, 45)), lab("BOSS FIGHT!", 124, WHITE)]),
                    # The boss's name, written by the bar's BossHealthBar at the fight's start.
                    node("Name", [stretch(pad=(0, -170), pos=(0, -68)), lab("", 72, YELLOW)]),
                ],
            ),
        ],
        active=False,
    )
    # The boss's hit-point bar: in the place of the track's progress bar and
    # the level caption (hidden while it shows), its name over it, the
    # blocks' hit points left in the fill and a pale trail after each bite.
    bb = "Play/BossBar/Bar"
    bar = node(
        "Bar",
        [
            rt((0.5, 1), (0.5, 1), (0.5, 1), (-30, -36), (700, 136)),
            {"type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False},
        ],
        [
            node(
                "Name",
                [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 64))],
                [
                    node("Shadow", [stretch(pos=(0, -5)), lab("", 54, [0.04, 0.07, 0.17, 0.55])]),
                    node("Text", [stretch(), lab("", 54, WHITE)]),
                ],
            ),
            node(
                "Frame",
                [
                    rt((0, 0), (1, 0), (0.5, 0), (0, 8), (0, 60)),
                    img([0.04, 0.07, 0.17, 0.75], "RoundedRect", border=0.45),
                ],
            ),
            node(
                "Trail",
                [
                    rt((0, 0), (1, 0), (0.5, 0), (0, 16), (-16, 44)),
                    {"type": "Slider", "interactable": False, "value": 1, "fillRect": bb + "/Trail/Fill"},
                ],
                [node("Fill", [stretch(), img([1, 0.92, 0.8, 0.9], "RoundedRect", border=0.35)])],
            ),
            node(
                "Fill",
                [
                    rt((0, 0), (1, 0), (0.5, 0), (0, 16), (-16, 44)),
                    {"type": "Slider", "interactable": False, "value": 1, "fillRect": bb + "/Fill/Fill"},
                ],
                [node("Fill", [stretch(), img(CORAL, "RoundedRect", border=0.35)])],
            ),
            node(
                "Badge",
                [rt((0, 0), (0, 0), (0.5, 0.5), (-6, 38), (90, 90)), img(CORAL_D, "Circle")],
                [node("Icon", [rt(size=(58, 58)), img(WHITE, "IconStar")])],
            ),
        ],
        active=False,
    )
    # The holder stays on (its component listens for the fight); the bar under it shows.
    bossbar = node(
        "BossBar",
        [
            stretch(),
            {
                "type": "BossHealthBar",
                "_bar": bb,
                "_group": bb,
                "_fill": bb + "/Fill",
                "_trail": bb + "/Trail",
                "_names": [bb + "/Name/Text", bb + "/Name/Shadow", "Play/BossBanner/Text/Name"],
                "_hideWhileShown": ["Play/Progress", "Play/LevelCaption"],
            },
        ],
        [bar],
    )
    caption = node(
        "LevelCaption",
        [
            rt((0.5, 1), (0.5, 1), (0.5, 0.5), (-30, -170), (500, 70)),
            {"type": "UINameLevel", "text": "Play/LevelCaption/Text", "_prefix": "LEVEL "},
        ],
        [
            node("Shadow", [stretch(pos=(0, -5)), lab("", 52, [0.04, 0.07, 0.17, 0.45])]),
            node("Text", [stretch(), lab("", 52, WHITE)]),
        ],
    )
    # The first-run steering hint: a hand sweeping along a rail under the
    # vehicle and a caption between the two, over the road already driven,
    # so that it never hides what is coming; nothing here takes presses.
    hint_root = "Play/SteerHint"
    arrow = lambda n, x, rot: dict(
        node(n, [rt((0.5, 0.5), pos=(x, 0), size=(64, 64)), img([1, 1, 1, 0.9], "IconPlay")]), rotation=[0, 0, rot]
    )
    hint = node(
        "SteerHint",
        [
            stretch(),
            {
                "type": "SteerHint",
                "_visual": hint_root + "/Visual",
                "_group": hint_root + "/Visual",
                "_hand": hint_root + "/Visual/Hand",
                "_sweep": 250,
                "_period": 1.6,
                "_maxSeconds": 9,
            },
        ],
        [
            node(
                "Visual",
                [stretch(), {"type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False}],
                [
                    shadow_label(
                        "Caption",
                        "DRAG TO STEER",
                        104,
                        WHITE,
                        rt((0, 0), (1, 0), (0.5, 0.5), (0, 540), (0, 140)),
                        offset=8,
                        alpha=0.55,
                    ),
                    node(
                        "Rail",
                        [rt((0.5, 0), (0.5, 0), (0.5, 0.5), (0, 330), (0, 0))],
                        [
                            node(
                                "Line", [rt(size=(560, 22)), img([0.04, 0.07, 0.17, 0.45], "RoundedRect", border=0.3)]
                            ),
                            arrow("Left", -345, 180),
                            arrow("Right", 345, 0),
                        ],
                    ),
                    node(
                        "Hand",
                        [rt((0.5, 0), (0.5, 0), (0.5, 0.5), (0, 330), (0, 0))],
                        [
                            node("Touch", [rt(size=(96, 96)), img([1, 1, 1, 0.45], "Circle")]),
                            node(
                                "Shadow",
                                [
                                    rt((0.5, 0.5), (0.5, 0.5), (0.42, 0.92), (8, -10), (190, 190)),
                                    img([0.04, 0.07, 0.17, 0.45], "IconHand"),
                                ],
                            ),
                            node(
                                "Glyph",
                                [rt((0.5, 0.5), (0.5, 0.5), (0.42, 0.92), (0, 0), (190, 190)), img(WHITE, "IconHand")],
                            ),
                        ],
                    ),
                ],
                active=False,
            )
        ],
    )
    # Moments of play: the power-up toast and flash, the stage-won banner.
    fb = "Play/Feedback"
    feedback = node(
        "Feedback",
        [
            stretch(),
            {
                "type": "PlayFeedback",
                "_toast": fb + "/Toast",
                "_toastGroup": fb + "/Toast",
                "_toastIcon": fb + "/Toast/Icon",
                "_toastText": fb + "/Toast/Text",
                "_flash": fb + "/Flash",
                "_stageClear": fb + "/StageClear",
                "_stageClearGroup": fb + "/StageClear",
            },
        ],
        [
            node("Flash", [stretch(), img([1, 0.95, 0.7, 0])], active=False),
            node(
                "Toast",
                [
                    rt((0.5, 1), (0.5, 1), (0.5, 0.5), (0, -430), (780, 150)),
                    {"type": "CanvasGroup", "interactable": False, "blocksRaycasts": False},
                ],
                [
                    node("Shadow", [stretch(pad=(60, 60), pos=(0, -12)), img([0, 0, 0, 0.45], "Shadow", border=1.2)]),
                    node("Back", [stretch(), img([0.04, 0.07, 0.17, 0.82], "RoundedRect", border=0.9)]),
                    node("Icon", [rt((0, 0.5), (0, 0.5), (0, 0.5), (18, 0), (116, 116)), img(WHITE, "icon_fire_rate")]),
                    node(
                        "Text",
                        [
                            stretch(pad=(-170, 0), pos=(70, 2)),
                            lab("POWER-UP", 62, YELLOW, align="MiddleLeft", bestFit=True, minFontSize=36),
                        ],
                    ),
                ],
                active=False,
            ),
            node(
                "StageClear",
                [
                    rt((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 420), (0, 260)),
                    {"type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False},
                ],
                [
                    node("Shadow", [stretch(pad=(0, 120), pos=(0, -16)), img([0, 0, 0, 0.5], "Shadow", border=1.4)]),
                    node("Band", [stretch(), img(GREEN)]),
                    node("Edge", [rt((0, 0), (1, 0), (0.5, 1), (0, 0), (0, 16)), img(GREEN_D)]),
                    node("Shadow2", [stretch(pos=(0, -9)), lab("STAGE CLEAR!", 124, [0.02, 0.25, 0.1, 0.45])]),
                    node("Label", [stretch(), lab("STAGE CLEAR!", 124, WHITE)]),
                ],
                active=False,
            ),
        ],
    )
    return node(
        R,
        [stretch(), {"type": "PanelPlay", "_bossPanel": "Play/BossBanner"}],
        [
            node("TopShade", [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 420)), img([0.05, 0.09, 0.25, 0.6], "FadeV")]),
            progress,
            caption,
            coin_counter(
                "Coins", rt((0, 1), (0, 1), (0, 1), (40, -190), (340, 110)), "CurrencyCoin", "Play/Coins", sound="Coin"
            ),
            bossbar,
            boss,
            feedback,
            hint,
            power_up(),
            pause,
        ],
        active=False,
    )


# The power-up choice: three full-width cards, each one big thumb target
# (icon, name, level), stacked in the middle of the screen. It sits under the
# pause control so that the pause button and its pop-up stay above it.
def power_up():
    R = "Play/PowerUp"
    root = R + "/Panel/Root"

    def offer(i, y):
        return node(
            "Offer%d" % i,
            [
                rt((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, y), (940, 300)),
                {
                    "type": "BlobButton",
                    "unscaledTime": True,
                    "_pressedScale": 1.06,
                    "onClick": [call(R, "SelectPowerUp", "ActivePowerUp", i)],
                },
            ],
            [
                node("Shadow", [stretch(pad=(80, 80), pos=(0, -26)), img([0, 0, 0, 0.5], "Shadow", border=1.2)]),
                node("Lip", [stretch(pos=(0, -16)), img(GREY_D, "RoundedRect", ray=True, border=1.0)]),
                node("Face", [stretch(), img(CARD, "RoundedRect", ray=True, border=1.0)]),
                node("Icon", [rt((0, 0.5), (0, 0.5), (0, 0.5), (40, 0), (220, 220)), img(WHITE)]),
                node(
                    "Name",
                    [
                        rt((0, 0.5), (1, 0.5), (0, 0), (300, -6), (-340, 110)),
                        lab("", 84, INK, align="LowerLeft", bestFit=True, minFontSize=50),
                    ],
                ),
                node(
                    "Level",
                    [rt((0, 0.5), (1, 0.5), (0, 1), (300, -14), (-340, 80)), lab("", 60, BLUE_D, align="UpperLeft")],
                ),
                node(
                    "Go",
                    [rt((1, 0.5), (1, 0.5), (0.5, 0.5), (-70, 0), (90, 90)), img(GREEN, "Circle")],
                    [node("Icon", [rt(size=(50, 50)), img(WHITE, "IconPlay")])],
                ),
            ],
        )

    card = node(
        "Root",
        [rt(size=(1000, 1400))],
        [
            shadow_label(
                "Title",
                "CHOOSE A POWER-UP",
                92,
                YELLOW,
                rt((0, 1), (1, 1), (0.5, 1), (0, -20), (0, 130)),
                offset=8,
                alpha=0.5,
            ),
            node(
                "Hint",
                [
                    rt((0, 1), (1, 1), (0.5, 1), (0, -150), (0, 70)),
                    lab("Tap one - the run goes on", 50, [1, 1, 1, 0.85], bold=False),
                ],
            ),
            offer(0, 270),
            offer(1, -80),
            offer(2, -430),
        ],
    )
    panel = node(
        "Panel",
        [stretch()],
        [node("Dim", [stretch(pad=(2400, 0)), img([0.03, 0.05, 0.14, 0.72], ray=True)]), card],
        active=False,
    )
    return node(
        "PowerUp",
        [
            stretch(),
            {
                "type": "SelectPowerUp",
                "_transformRoot": root,
                "_panel": R + "/Panel",
                "_amount": 3,
                "_buttons": [path(root, "Offer%d" % i, "Icon") for i in range(3)],
                "_bonusNames": [path(root, "Offer%d" % i, "Name") for i in range(3)],
                "_bonusLevels": [path(root, "Offer%d" % i, "Level") for i in range(3)],
                "_cards": [path(root, "Offer%d" % i) for i in range(3)],
            },
        ],
        [panel],
    )


# ---------------------------------------------------------------- lose / win
def lose():
    R = "Lose"
    return node(
        R,
        [stretch(), {"type": "LosePanel"}],
        [
            node(
                "Dim",
                [
                    stretch(),
                    img([0.10, 0.03, 0.08, 0.72], ray=True),
                    {"type": "AppearOfImage", "_endValue": 0.72, "_duration": 0.4},
                ],
            ),
            node(
                "Card",
                [rt(size=(900, 900))],
                [
                    node("Shadow", [stretch(pad=(140, 140), pos=(0, -24)), img([0, 0, 0, 0.6], "Shadow", border=1.6)]),
                    node("Back", [stretch(), img(CARD, "RoundedRect", ray=True, border=1.2)]),
                    node(
                        "Badge",
                        [rt((0.5, 1), (0.5, 1), (0.5, 0.5), (0, 0), (260, 260)), img(CORAL, "Circle")],
                        [
                            node("Ring", [stretch(pad=(-36, -36)), img([1, 1, 1, 0.25], "Circle")]),
                            node("Icon", [rt(size=(140, 140)), img(WHITE, "IconRestart")]),
                        ],
                    ),
                    shadow_label(
                        "Title",
                        "CRASHED!",
                        130,
                        CORAL,
                        rt((0, 1), (1, 1), (0.5, 1), (0, -170), (0, 160)),
                        offset=8,
                        alpha=0.18,
                    ),
                    node(
                        "Info",
                        [
                            rt((0, 1), (1, 1), (0.5, 1), (0, -350), (-100, 140)),
                            lab("The coins you earned\nare safe in your bank.", 54, MUTED, bold=False, wrap=True),
                        ],
                    ),
                    chunky(
                        "Restart",
                        rt((0.5, 0), (0.5, 0), (0.5, 0.5), (0, 190), (680, 220)),
                        GREEN,
                        GREEN_D,
                        text="RESTART",
                        size=100,
                        icon="IconRestart",
                        icon_size=110,
                        text_dx=50,
                        click=[call(R, "LosePanel", "Click_RestartLevel")],
                        lip_h=18,
                        blob={"unscaledTime": True, "alwaysPulse": True, "_pulseAmplitude": 0.04, "_pulseFrequency": 4},
                    ),
                ],
            ),
        ],
        active=False,
    )


def win():
    R = "Win"
    star = lambda n, x, y, s: node(
        n,
        [rt((0.5, 1), (0.5, 1), (0.5, 0.5), (x, y), (s, s))],
        [
            node("Shadow", [stretch(pos=(0, -10)), img(YELLOW_D, "IconStar")]),
            node("Star", [stretch(), img(YELLOW, "IconStar")]),
        ],
    )
    popup = node(
        "Popup",
        [rt(size=(900, 1050))],
        [
            node("Shadow", [stretch(pad=(140, 140), pos=(0, -24)), img([0, 0, 0, 0.6], "Shadow", border=1.6)]),
            node("Back", [stretch(), img(CARD, "RoundedRect", ray=True, border=1.2)]),
            node(
                "Header",
                [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 240)), img(GREEN, "RoundedRect", border=1.2)],
                [node("Band", [rt((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 80)), img(GREEN)])],
            ),
            star("StarLeft", -250, -40, 220),
            star("StarRight", 250, -40, 220),
            star("StarMiddle", 0, -10, 300),
            shadow_label(
                "Title",
                "LEVEL COMPLETE!",
                86,
                GREEN_D,
                rt((0, 1), (1, 1), (0.5, 1), (0, -320), (0, 140)),
                offset=7,
                alpha=0.15,
            ),
            node(
                "Earned",
                [rt((0.5, 1), (0.5, 1), (0.5, 0.5), (0, -505), (620, 130))],
                [
                    node("Back", [stretch(), img("#E9EEF8", "RoundedRect", border=0.8)]),
                    node("Icon", [rt((0, 0.5), (0, 0.5), (0, 0.5), (24, 0), (100, 100)), img(WHITE, "icon_coin")]),
                    node("Count", [stretch(pad=(-150, 0), pos=(60, 2)), lab("+0", 84, YELLOW_D)]),
                ],
            ),
            node(
                "Info",
                [
                    rt((0, 1), (1, 1), (0.5, 1), (0, -600), (-100, 90)),
                    lab("The coins of this level\nare in your bank.", 44, MUTED, bold=False, wrap=True),
                ],
            ),
            chunky(
                "Next",
                rt((0.5, 0), (0.5, 0), (0.5, 0.5), (0, 190), (680, 220)),
                GREEN,
                GREEN_D,
                text="NEXT",
                size=110,
                icon="IconPlay",
                icon_size=110,
                text_dx=50,
                click=[call(R, "WinPanel", "Click_NextLevel")],
                lip_h=18,
                blob={"unscaledTime": True, "alwaysPulse": True, "_pulseAmplitude": 0.04, "_pulseFrequency": 4},
            ),
        ],
    )
    return node(
        R,
        [
            stretch(),
            {
                "type": "WinPanel",
                "_winPopup": "Win/Popup",
                "_coinsText": "Win/Popup/Earned/Count",
                "_currency": "CurrencyCoin",
            },
        ],
        [
            node(
                "Dim",
                [
                    stretch(),
                    img([0.03, 0.08, 0.14, 0.7], ray=True),
                    {"type": "AppearOfImage", "_endValue": 0.7, "_duration": 0.4},
                ],
            ),
            popup,
        ],
        active=False,
    )


# ---------------------------------------------------------------- settings
def switch_row(name, y, label, icon, iconColor, iconLip, method, root):
    """A row with an icon, a caption and an on/off switch; Check is the "on" look over the "off" one."""
    pill = lambda face, lip: [
        node("Lip", [stretch(pos=(0, -10)), img(lip, "RoundedRect", ray=True)]),
        node("Face", [stretch(), img(face, "RoundedRect", ray=True)]),
    ]
    switch = node(
        "Switch",
        [
            rt((1, 0.5), (1, 0.5), (1, 0.5), (-40, 0), (260, 120)),
            {
                "type": "ButtonBase",
                "transition": "None",
                "buttonAnimType": "Back",
                "onClick": [call("Settings", "UISettingsMenu", method)],
            },
            img([0, 0, 0, 0], ray=True),
        ],
        [
            node(
                "Off",
                [stretch()],
                pill(GREY, GREY_D)
                + [
                    node("Knob", [rt((0, 0.5), (0, 0.5), (0, 0.5), (12, 0), (96, 96)), img(WHITE, "Circle")]),
                    node("Caption", [stretch(pad=(-120, 0), pos=(50, 3)), lab("OFF", 50, WHITE)]),
                ],
            ),
            node(
                "Check",
                [stretch()],
                pill(GREEN, GREEN_D)
                + [
                    node(
                        "Knob",
                        [rt((1, 0.5), (1, 0.5), (1, 0.5), (-12, 0), (96, 96)), img(WHITE, "Circle")],
                        [node("Tick", [rt(size=(60, 60)), img(GREEN_D, "IconCheck")])],
                    ),
                    node("Caption", [stretch(pad=(-120, 0), pos=(-50, 3)), lab("ON", 50, WHITE)]),
                ],
            ),
        ],
    )
    return node(
        name,
        [rt((0.5, 1), (0.5, 1), (0.5, 1), (0, y), (820, 190))],
        [
            node("Back", [stretch(), img("#E9EEF8", "RoundedRect", border=0.8)]),
            node("IconLip", [rt((0, 0.5), (0, 0.5), (0, 0.5), (26, -8), (140, 140)), img(iconLip, "Circle")]),
            node("IconBack", [rt((0, 0.5), (0, 0.5), (0, 0.5), (26, 0), (140, 140)), img(iconColor, "Circle")]),
            node("Icon", [rt((0, 0.5), (0, 0.5), (0.5, 0.5), (96, 0), (92, 92)), img(WHITE, icon)]),
            node(
                "Name", [rt((0, 0.5), (0, 0.5), (0, 0.5), (196, 0), (320, 90)), lab(label, 50, INK, align="MiddleLeft")]
            ),
            switch,
        ],
    )


def settings():
    R = "Settings"
    card = node(
        "Card",
        [rt(size=(900, 820))],
        [
            node("Shadow", [stretch(pad=(140, 140), pos=(0, -24)), img([0, 0, 0, 0.6], "Shadow", border=1.6)]),
            node("Back", [stretch(), img(CARD, "RoundedRect", ray=True, border=1.2)]),
            node(
                "Header",
                [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 200)), img(BLUE, "RoundedRect", border=1.2)],
                [
                    node("Band", [rt((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 70)), img(BLUE)]),
                    shadow_label("Title", "SETTINGS", 104, WHITE, stretch(pos=(0, 6)), offset=7),
                ],
            ),
            chunky(
                "Close",
                rt((1, 1), (1, 1), (0.5, 0.5), (-40, -40), (130, 130)),
                CORAL,
                CORAL_D,
                icon="IconClose",
                icon_size=72,
                click=[call(R, "UISettingsMenu", "Closed")],
                lip_h=10,
                blob={"unscaledTime": True},
            ),
            switch_row("Sound", -250, "SOUND", "IconSound", BLUE, BLUE_D, "SoundToggleButton", "Settings/Card"),
            switch_row("Vibra", -470, "VIBRATION", "IconVibra", PURPLE, PURPLE_D, "VibraToggleButton", "Settings/Card"),
            node(
                "Info",
                [
                    rt((0, 0), (1, 0), (0.5, 0), (0, 50), (-100, 80)),
                    lab("Your choice is kept for the next time you play.", 36, MUTED, bold=False),
                ],
            ),
        ],
    )
    # The dimming is faded through its group; the card scales in on real time.
    return node(
        R,
        [
            stretch(),
            {
                "type": "UISettingsMenu",
                "_background": "Settings/Dim",
                "_panel": "Settings/Card",
                "_checkSound": "Settings/Card/Sound/Switch/Check",
                "_checkVibra": "Settings/Card/Vibra/Switch/Check",
            },
        ],
        [
            node(
                "Dim",
                [stretch(pad=(2400, 0)), {"type": "CanvasGroup", "alpha": 0}],
                [node("Image", [stretch(), img([0.03, 0.05, 0.14, 1], ray=True)])],
            ),
            card,
        ],
        active=False,
    )


# ---------------------------------------------------------------- developer screens (testers only)
def developer():
    R = "Developer"
    panel_path = R + "/Panel"
    small = lambda name, x, y, w, text, click, face=BLUE, lip=BLUE_D, size=56: chunky(
        name,
        rt((0.5, 1), (0.5, 1), (0.5, 0.5), (x, y), (w, 120)),
        face,
        lip,
        text=text,
        size=size,
        click=click,
        lip_h=10,
        blob={"unscaledTime": True},
    )
    level = lambda m: [call(panel_path, "UILevelSelection", m)]
    test = lambda m: [call(panel_path + "/Test", "UITest", m)]
    card = node(
        "Card",
        [rt(size=(900, 1000))],
        [
            node("Shadow", [stretch(pad=(140, 140), pos=(0, -24)), img([0, 0, 0, 0.6], "Shadow", border=1.6)]),
            node("Back", [stretch(), img(CARD, "RoundedRect", ray=True, border=1.2)]),
            node(
                "Header",
                [rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 180)), img(INK, "RoundedRect", border=1.2)],
                [
                    node("Band", [rt((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 60)), img(INK)]),
                    shadow_label("Title", "DEVELOPER", 90, WHITE, stretch(pos=(0, 6)), offset=6),
                ],
            ),
            node("LevelsCaption", [rt((0, 1), (1, 1), (0.5, 1), (0, -220), (0, 70)), lab("LEVELS", 50, MUTED)]),
            small("Prev", -280, -360, 240, "PREV", level("PressButtonLeft")),
            small("Custom", 0, -360, 260, "CUSTOM", level("PressButtonCenter"), PURPLE, PURPLE_D),
            small("Next", 280, -360, 240, "NEXT", level("PressButtonRight")),
            node("TestCaption", [rt((0, 1), (1, 1), (0.5, 1), (0, -470), (0, 70)), lab("TEST VALUE", 50, MUTED)]),
            small("Down", -250, -610, 180, "-", test("PressButtonLeft"), CORAL, CORAL_D, 90),
            small("Up", 250, -610, 180, "+", test("PressButtonRight"), GREEN, GREEN_D, 90),
            small(
                "Options", 0, -790, 600, "DEBUG OPTIONS", [call(panel_path, "DebugOptionsButton", "Open")], INK, NAVY
            ),
        ],
    )
    card["children"].append(
        node(
            "Value",
            [rt((0.5, 1), (0.5, 1), (0.5, 0.5), (0, -610), (260, 120))],
            [node("Text", [stretch(), lab("0", 80, INK)])],
        )
    )
    panel = node(
        "Panel",
        [stretch(), {"type": "UILevelSelection"}, {"type": "DebugOptionsButton"}],
        [
            node("Dim", [stretch(pad=(2400, 0)), img([0.03, 0.05, 0.14, 0.7], ray=True)]),
            dict(
                card,
                children=card["children"]
                + [
                    node(
                        "Close",
                        [rt((1, 1), (1, 1), (0.5, 0.5), (-40, -40), (120, 120))],
                        [
                            chunky(
                                "Button",
                                stretch(),
                                CORAL,
                                CORAL_D,
                                icon="IconClose",
                                icon_size=64,
                                click=[call(R + "/Button", "UIDeveloperButton", "ClickButton")],
                                lip_h=10,
                                blob={"unscaledTime": True},
                            )
                        ],
                    )
                ],
            ),
        ],
        active=False,
    )
    # UITest lives on the card's value so its label is its own child.
    find(panel, "Card/Value")["components"].append({"type": "UITest", "text": panel_path + "/Card/Value/Text"})
    for b in ("Down", "Up"):
        find(panel, "Card/" + b)["components"][1]["onClick"] = [
            call(panel_path + "/Card/Value", "UITest", "PressButtonLeft" if b == "Down" else "PressButtonRight")
        ]
    button = chunky(
        "Button",
        rt((0, 0), (0, 0), (0, 0), (30, 40), (150, 100)),
        INK,
        NAVY,
        text="DEV",
        size=48,
        click=[call(R + "/Button", "UIDeveloperButton", "ClickButton")],
        lip_h=10,
        blob={"unscaledTime": True},
    )
    button["components"].append({"type": "UIDeveloperButton", "_panel": panel_path})
    # Only testers get it: Debug builds, or --debug-options.
    return node(R, [stretch(), {"type": "DebugBuildOnly"}], [panel, button])


def touch_panel():
    # Under every panel: a transparent full-screen picture whose presses and
    # drags go to the event hub (the buttons above take their own).
    return node("TouchPanel", [stretch(), img([0, 0, 0, 0], ray=True), {"type": "TouchPanel"}])


# ---------------------------------------------------------------- ads error, fade
def ads():
    return node(
        "AdsError",
        [stretch(), {"type": "AdsErrorScreen", "_backImage": "AdsError/Back", "_firstImage": "AdsError/Notice"}],
        [
            node("Back", [stretch(), img([0.03, 0.05, 0.14, 0.9], ray=True)], active=False),
            node(
                "Notice",
                [rt(size=(860, 320)), img(CORAL, "RoundedRect", ray=True, border=1.2)],
                [
                    node(
                        "Text",
                        [
                            stretch(pad=(-60, 0)),
                            lab(
                                "VIDEO NOT AVAILABLE\n<color=#FFE3E4>Please try again later</color>",
                                64,
                                WHITE,
                                wrap=True,
                            ),
                        ],
                    )
                ],
                active=False,
            ),
        ],
    )


def fade():
    # Its own top-level canvas, drawn over the game's: an object keeps across
    # scene loads only at the top level, and the cover must stay up while a
    # scene is swapped under it.
    cover = "Cover"
    # Everything on the cover follows its alpha, so it is drawn in opaque colours.
    deco = [
        node("Glow", [rt((0.5, 0.5), pos=(0, 260), size=(1700, 1700)), img("#62A2FF", "Circle")]),
        dict(
            node("Shade", [rt((0, 0), (1, 0), (0.5, 0.5), (0, 450), (0, 900)), img("#2F5FC8", "FadeV")]),
            rotation=[0, 0, 180],
        ),
    ]
    # The logo is the menu's title, letter for letter and in the same place,
    # so that the cover fading out over the menu leaves the title standing
    # while the world comes in around it (two titles never cross); the cubes
    # sit above it and the loading bar in the band the menu leaves empty
    # between its tagline and its buttons, on any screen height.
    cubes = [
        node("Cube%d" % i, [rt((0.5, 1), pos=(x, y), size=(s, s)), img(c, "RoundedRect", border=s / 400.0)])
        for i, (x, y, s, c) in enumerate(
            [(-120, -190, 110, YELLOW), (10, -160, 80, WHITE), (120, -210, 95, CORAL), (-10, -265, 90, GREEN)]
        )
    ]
    logo = [
        shadow_label(
            "Logo1", "CUBE", 250, WHITE, rt((0, 1), (1, 1), (0.5, 1), (0, -330), (0, 250)), offset=14, shadow="#2B4FA8"
        ),
        shadow_label(
            "Logo2",
            "DRIVE",
            250,
            YELLOW,
            rt((0, 1), (1, 1), (0.5, 1), (0, -560), (0, 250)),
            offset=14,
            shadow="#2B4FA8",
        ),
    ]
    progress = node(
        "Loading",
        [rt((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, -40), (620, 44))],
        [
            node("Track", [stretch(), img("#2F63C9", "RoundedRect", border=0.4)]),
            node("Fill", [stretch(), img(YELLOW, "RoundedRect", border=0.4)]),
            node("Caption", [rt((0, 1), (1, 1), (0.5, 0), (0, 20), (0, 70)), lab("LOADING", 48, WHITE)]),
        ],
        active=False,
    )
    cover_node = node("Cover", [stretch(), img(BLUE, ray=True)], deco + cubes + logo + [progress], active=False)
    images = (
        [cover + "/" + n for n in ["Glow", "Shade"]]
        + [cover + "/Cube%d" % i for i in range(4)]
        + [cover + "/Loading/Track", cover + "/Loading/Fill"]
    )
    labels = [cover + "/Logo%d/%s" % (i, part) for i in (1, 2) for part in ("Shadow", "Text")] + [
        cover + "/Loading/Caption"
    ]
    return node(
        "Fade",
        [
            {"type": "Canvas", "screenMatchMode": "MatchWidthOrHeight", "matchWidthOrHeight": 0, "sortOrder": 100},
            {
                "type": "FadeScreen",
                "_fadeImage": cover,
                "_progress": cover + "/Loading",
                "_progressFill": cover + "/Loading/Fill",
                "_secondaryImages": images,
                "_secondaryLabels": labels,
                "_fadeOnAwake": True,
                "_showLogo": True,
                "_showProgress": True,
            },
        ],
        [cover_node],
    )


root = node(
    "Canvas",
    [
        {"type": "Canvas", "screenMatchMode": "MatchWidthOrHeight", "matchWidthOrHeight": 0, "sortOrder": 10},
        {
            "type": "MainCanvasManager",
            "_menuPanel": "Menu",
            "_playPanel": "Play",
            "_losePanel": "Lose",
            "_winPanel": "Win",
        },
    ],
    [touch_panel(), menu(), play(), lose(), win(), settings(), developer(), ads()],
)
fade_root = fade()


# compact writer: one line per component, nested nodes indented
def dump(n, ind=0):
    sp = "  " * ind
    out = [sp + "{" + '"name": ' + json.dumps(n["name"]) + ","]
    for k in ("active", "position", "rotation"):
        if k in n:
            out.append(sp + "  " + json.dumps(k) + ": " + json.dumps(n[k]) + ",")
    comps = ",\n".join(sp + "    " + json.dumps(c) for c in n["components"])
    out.append(sp + '  "components": [\n' + comps + "]" + ("," if "children" in n else ""))
    if "children" in n:
        out.append(sp + '  "children": [')
        out.append(",\n".join(dump(c, ind + 2) for c in n["children"]))
        out.append(sp + "  ]")
    out.append(sp + "}")
    return "\n".join(out)


# preview: force some objects active ("Menu,Menu/Upgrades") and the cover off
if ARGS.show:
    for p in ARGS.show.split(","):
        if p:
            try:
                find(root, p).pop("active", None)
            except (KeyError, StopIteration, IndexError):
                _cli.error("no object %s in the canvas" % p)
    fade_root["components"][1]["_fadeOnAwake"] = False
with open(ARGS.output, "w") as out:
    out.write(dump(root) + "\n")
with open(os.path.join(os.path.dirname(ARGS.output), "FadeCanvas.json"), "w") as out:
    out.write(dump(fade_root) + "\n")
