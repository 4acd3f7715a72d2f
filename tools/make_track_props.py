#!/usr/bin/env python3
"""Writes the moving obstacles, the scenery beside the track and the looks
and hazards that change with the player level:

  assets/templates/obstacles/SwingBar.json   a spiked bar sliding across half the track on a rail
  assets/templates/obstacles/SpinBlade.json  a two-bladed spinner that turns and shifts across a lane
  assets/templates/scenery/*.json            each theme's trees, rocks, buildings ... for the template spawner
  assets/models/scenery/*.vox                their voxel models (tools/scenery_art.py; written once,
                                             designers own them after: --models writes them again)
  assets/config/Theme*.json                  the themes: colours by material, sky, sun, scenery set
  assets/config/LevelBands.json              which theme each player level gets, and each band's hazards
  assets/materials/Props.json                the one material of every obstacle cube
  assets/templates/levels/Level01.json       only its objects "MovingHazards", "BandHazards", "GroundFar",
                                             "SceneryStart" and "SceneryAhead" (replaced by
                                             name, or appended; everything else is kept) and the
                                             root's LevelDressing

Run from the repository root; the output is committed.

The obstacles are made of the built-in Cube mesh and one shared material,
so the renderer draws all their cubes in one instanced call; each scenery
model is one instanced call for all its copies. Each scenery template
carries one trigger box on the "Scenery" layer (which collides with
nothing) so the spawner can keep copies apart.

The obstacles are rigs: a static root with the rail drawn on the track, and a
moving child with a kinematic Rigidbody (its solid box pushes loose cubes),
a MovingObstacle and, on a grandchild, the Obstacle trigger that costs the
vehicle a shield or the run."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenery_art  # noqa: E402
from voxwrite import write_models_once  # noqa: E402
import toolcli  # noqa: E402

# Every obstacle cube shares one material and carries its colour as a
# per-renderer override, so all of them are one instanced batch.
PROPS = "Props"
COLORS = {"Steel": "#9AA5B1", "SteelDark": "#434B57", "Hazard": "#F2C230", "Thorn": "#E63946"}


def r(v):
    return [round(float(a), 4) for a in v]


def cube(name, pos, scale, color, rot=None):
    node = {
        "name": name,
        "position": r(pos),
        "scale": r(scale),
        "components": [
            {"type": "MeshRenderer", "mesh": "Cube", "material": PROPS},
            {"type": "RendererColor", "color": COLORS[color]},
        ],
    }
    if rot:
        node["rotation"] = r(rot)
    return node


# --- obstacles -----------------------------------------------------------------


def rail(length):
    """A dark groove on the track along the sweep, with yellow end stops."""
    kids = [cube("Groove", (0, 0.006, 0), (length, 0.012, 0.34), "SteelDark")]
    for side in (-1, 1):
        kids.append(cube("Stop", (side * (length / 2 - 0.1), 0.08, 0), (0.2, 0.16, 0.5), "Hazard"))
    return {"name": "Rail", "children": kids}


def moving(name, mover, collider_size, hazard_size, visuals, sound):
    body = {
        "name": name,
        "layer": "Enemy",
        "components": [
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "BoxCollider", "center": [0, 0.45, 0], "size": r(collider_size)},
            {"type": "AudioSource", "spatialBlend": 1, "minDistance": 5, "maxDistance": 32, "volume": 0.55},
            dict(
                {
                    "type": "MovingObstacle",
                    "_playSoundOnForward": True,
                    "_playSoundOnBack": True,
                    "_forwardSound": sound,
                    "_backSound": sound,
                },
                **mover
            ),
        ],
        "children": [
            {
                "name": "Hazard",
                "layer": "Enemy",
                "components": [
                    {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.45, 0], "size": r(hazard_size)},
                    {"type": "Obstacle", "_damage": 1},
                ],
            },
        ]
        + visuals,
    }
    return body


def swing_bar():
    length, amp = 2.2, 1.25
    visuals = []
    n = 5
    step = length / n
    for i in range(n):
        x = -length / 2 + step * (i + 0.5)
        visuals.append(cube("Block", (x, 0.42, 0), (step * 0.94, 0.46, 0.46), "SteelDark" if i % 2 else "Steel"))
        visuals.append(cube("Spike", (x, 0.78, 0), (0.2, 0.26, 0.2), "Thorn", rot=(0, 45, 0)))
        for side in (-1, 1):
            visuals.append(cube("Tooth", (x, 0.42, side * 0.31), (0.16, 0.16, 0.18), "Thorn", rot=(0, 0, 45)))
    for side in (-1, 1):
        visuals.append(cube("Cap", (side * (length / 2 + 0.06), 0.42, 0), (0.12, 0.54, 0.54), "Hazard"))
    bar = moving(
        "Bar",
        {
            "isMoving": True,
            "movePeriod": 1.3,
            "_forwardPause": 0.45,
            "_backwardPause": 0.45,
            "moveAmplitude": [amp, 0, 0],
        },
        (length, 0.5, 0.5),
        (length, 0.9, 0.55),
        visuals,
        "Swing",
    )
    return {"name": "SwingBar", "children": [rail(length + 2 * amp + 0.3), bar]}


def spin_blade():
    span, amp = 2.8, 0.8
    visuals = [
        cube("Hub", (0, 0.45, 0), (0.5, 0.6, 0.5), "Hazard"),
        cube("Cap", (0, 0.8, 0), (0.3, 0.12, 0.3), "SteelDark"),
    ]
    for side in (-1, 1):
        for k in range(3):
            x = side * (0.45 + 0.34 * k)
            visuals.append(
                cube("Blade", (x, 0.45, 0), (0.32, 0.3, 0.36 - 0.06 * k), "Steel" if k % 2 == 0 else "SteelDark")
            )
        visuals.append(cube("Tip", (side * (span / 2 - 0.08), 0.45, 0), (0.2, 0.24, 0.2), "Thorn", rot=(45, 0, 0)))
        # Saw teeth on the leading edge of each blade (the blade turns anticlockwise seen from above).
        for k in range(3):
            x = side * (0.5 + 0.34 * k)
            visuals.append(cube("Tooth", (x, 0.45, side * 0.2), (0.13, 0.13, 0.13), "Thorn", rot=(0, 45, 0)))
    blade = moving(
        "Blade",
        {
            "isRotating": True,
            "rotateSpeed": 160,
            "rotateAxis": [0, 1, 0],
            "isMoving": True,
            "movePeriod": 1.7,
            "_forwardPause": 0.7,
            "_backwardPause": 0.7,
            "moveAmplitude": [amp, 0, 0],
        },
        (span, 0.32, 0.4),
        (span, 0.8, 0.5),
        visuals,
        "Blade",
    )
    return {"name": "SpinBlade", "children": [rail(span + 2 * amp), blade]}


# --- scenery and themes -----------------------------------------------------------

# The level's look changes as the player climbs (LevelDressing, in the game):
# each theme colours the level's renderers by material, sets the sky (the
# camera's background, which the fog fades to) and the sun, and brings its
# own scenery set. Block colours and their labels must stay readable on
# every theme: tests/game/play/LevelDressingTest.cpp holds each theme's
# lit blocks against the meadow's and against its road.
#
# name: (title, {material: colour}, sky, (sun colour, intensity, ambient),
#        scenery models by name with how often each is drawn)
THEMES = {
    "Meadow": (
        "MEADOW",
        {"Ground": "#7FB77E", "Track": "#5A6373", "TrackEdge": "#E8E3D9"},
        "#8EC5E8",
        ("#FFF4E0", 0.95, "#7C8799"),
        [("TreeRound", 2), ("TreePine", 1), ("Rocks", 1), ("House", 1), ("Bushes", 1)],
    ),
    "Desert": (
        "DESERT",
        {"Ground": "#E3C07A", "Track": "#6E6259", "TrackEdge": "#F4E9D2"},
        "#F2D3A2",
        ("#FFE9C9", 0.9, "#847868"),
        [("Saguaro", 2), ("BarrelCacti", 1), ("Mesa", 1), ("Adobe", 1), ("Palm", 1), ("DryBush", 1)],
    ),
    "Snow": (
        "SNOW",
        {"Ground": "#EEF3F8", "Track": "#4D5868", "TrackEdge": "#B8CADF"},
        "#CFDFEE",
        ("#F0F4FF", 0.84, "#8290A6"),
        [("SnowPine", 2), ("SnowTree", 1), ("SnowRocks", 1), ("Cabin", 1), ("Snowman", 1), ("IceCrystals", 1)],
    ),
    "Night": (
        "NIGHT",
        {"Ground": "#2F4A3A", "Track": "#373E4E", "TrackEdge": "#C8CDE0"},
        "#1B2240",
        ("#C8D2FF", 0.8, "#56628A"),
        [("NightTree", 2), ("NightPine", 1), ("NightHouse", 1), ("Lamp", 2), ("NightBushes", 1), ("NightRocks", 1)],
    ),
}
LEVELS_PER_THEME = 2
MODELS = {}
ART = {}
for maker in (scenery_art.meadow, scenery_art.desert, scenery_art.snow, scenery_art.night):
    ART.update(maker())


def scenery(name):
    """A template drawing one model, with a trigger box on the "Scenery"
    layer (which collides with nothing) so the spawner keeps copies apart."""
    grid, footprint, height = ART[name]
    return {
        "name": name,
        "layer": "Scenery",
        "components": [
            {
                "type": "BoxCollider",
                "isTrigger": True,
                "center": [0, round(height / 2, 4), 0],
                "size": r((footprint[0], height, footprint[1])),
            },
            grid.renderer(MODELS),
        ],
    }


def theme(name):
    title, colors, sky, (sun, intensity, ambient), props = THEMES[name]
    return {
        "type": "LevelThemeSO",
        "_title": title,
        "_colors": [{"Material": m, "Color": c} for m, c in colors.items()],
        "_sky": sky,
        "_lightColor": sun,
        "_lightIntensity": intensity,
        "_ambientColor": ambient,
        "_scenery": ["scenery/" + n for n, times in props for _ in range(times)],
    }


# Player levels (0-based) from which each band's hazards stand on the track,
# besides the level's own (the opening spike bar at z 26, the swing bar at
# 117.5). The block spawner keeps its rows clear of them (a row never shuts
# the way past one, no block stands just before one in line with it, belts
# and sentries keep 4.5 units off), so they stand among the rows: each
# leaves one side of the track free, and they alternate sides so the way
# weaves. Levels 1-2 get two short spike bars against the walls; 3-5 a
# swinging bar between two; 6-9 the spinning blade; 10 on, two blades, a
# long bar and a swinging one, 24 units apart so that the belts and
# sentries still find room between them, the last blade far enough from
# the level's last swing bar (on the other side) to swing across between
# the two. Nothing before z 40: nothing may end a run in its first seconds
# (FirstSecondsTest).
SPIKE, SPIKE_LONG = "obstacles/SpikeBarShort", "obstacles/SpikeBarLong"
SWING, BLADE = "obstacles/SwingBar", "obstacles/SpinBlade"
BANDS = [
    (0, [(SPIKE, (2.2, 0, 54)), (SPIKE, (-2.2, 0, 86))]),
    (2, [(SPIKE, (2.2, 0, 46)), (SWING, (-1.5, 0, 70)), (SPIKE, (2.2, 0, 94))]),
    (5, [(SPIKE, (-2.2, 0, 44)), (BLADE, (1.9, 0, 66)), (SWING, (-1.5, 0, 92))]),
    (9, [(BLADE, (-1.9, 0, 44)), (SPIKE_LONG, (2.0, 0, 68)), (SWING, (1.5, 0, 92)), (BLADE, (-1.9, 0, 108))]),
]


def level_bands():
    return {
        "type": "LevelBandsSO",
        "_themes": ["Theme" + n for n in THEMES],
        "_levelsPerTheme": LEVELS_PER_THEME,
        "_bands": [
            {"FromLevel": lv, "Hazards": [{"Template": t, "Position": r(p)} for t, p in hazards]}
            for lv, hazards in BANDS
        ],
    }


# The meadow's set: what the level's spawners list before a theme gives
# them its own (a level without LevelDressing keeps it).
SCENERY = theme("Meadow")["_scenery"]


def spawner(name, area_pos, area_size, fields, follow_camera):
    # The road and its walls (3.9 either side of the middle) plus the
    # spawner's own 2.2 of room stay clear along the whole area, even where
    # no track stands yet: the boss fight's endless pieces jump ahead onto
    # ground the band may already have filled.
    road = {
        "name": "Road",
        "components": [{"type": "BoxCollider", "enabled": False, "size": r((2 * (3.9 + 2.2), 0, area_size[2]))}],
    }
    area = {
        "name": "Area",
        "position": r(area_pos),
        "components": [
            # Marks the area only: off, so it costs the physics nothing.
            {"type": "BoxCollider", "enabled": False, "size": r(area_size)}
        ],
        "children": [road],
    }
    if follow_camera:
        # Travels along the track with the view, staying ahead of it.
        area["components"].append(
            {
                "type": "Follower",
                "_followMainCamera": True,
                "_typeMovement": "MoveTowards",
                "_speedFollow": 1000,
                "_freezX": True,
                "_freezY": True,
            }
        )
    return {
        "name": name,
        "components": [
            dict(
                {
                    "type": "TemplateSpawner",
                    "_spawnVolume": name + "/Area",
                    "_blocksParent": name + "/Props",
                    "_blockTemplates": SCENERY,
                    "_blockLayer": ["Scenery", "Track", "Walls"],
                    "_keepClear": [name + "/Area/Road"],
                    "_minY": 0,
                    "_maxY": 0,
                    "_minDistance": 2.2,
                    "_spawnOnLevelLoad": True,
                    "_randomRotation": True,
                    "_usePool": True,
                },
                **fields
            )
        ],
        "children": [area, {"name": "Props", "components": [{"type": "BehindCameraRecycler", "_distanceBehind": 10}]}],
    }


def level_objects():
    # Every level ends on a swing bar between the last rows and the finish
    # line; the hazards among the rows come with the player level (BANDS).
    # The block spawner keeps its rows clear of all of them.
    hazards = {
        "name": "MovingHazards",
        "children": [
            obstacle("obstacles/SwingBar", "SwingBar1", (1.5, 0, 117.5)),  # a last switch before the finish
        ],
    }
    ground_far = {
        "name": "GroundFar",
        "position": [0, -0.6, 290.0],
        "scale": [80, 1, 260],
        "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Ground"}],
    }
    # The start's view is filled at once (on screen allowed); further on,
    # copies appear only out of view, in a band past the top of the screen
    # that travels with the camera, and top up as the recycler takes back
    # what fell behind.
    # Density: about 0.6 copies per unit of track (both sides), so the ahead
    # spawner's count covers the whole stretch it lives on, from 10 behind
    # the camera to the far end of its band (about 90 units): 54. Its band
    # (24 units, just past the top of the screen) holds fewer than that, so
    # it stays full and fills the room that opens at its front as it moves.
    start = spawner(
        "SceneryStart",
        (0, 0, 22),
        (22, 0, 60),
        {"_needBlocks": 34, "_spawnOnScreen": True, "_maxSpawnPerFrame": 4},
        False,
    )
    ahead = spawner(
        "SceneryAhead",
        (0, 0, 61.5),
        (22, 0, 24),
        {"_needBlocks": 54, "_respawn": True, "_maxSpawnPerFrame": 2, "_maxChecksPerFrame": 10},
        True,
    )
    # The band's hazards are placed here when the level is built.
    band_hazards = {"name": "BandHazards"}
    return [hazards, band_hazards, ground_far, start, ahead]


def obstacle(template, name, pos):
    return {"template": template, "name": name, "position": r(pos)}


def dressing():
    return {
        "type": "LevelDressing",
        "_bands": "LevelBands",
        "_hazardsParent": "BandHazards",
        "_scenery": ["SceneryStart", "SceneryAhead"],
    }


def place_in_level(path):
    with open(path) as f:
        text = f.read()
    level = json.loads(text)
    comps = [c for c in level["components"] if c["type"] != "LevelDressing"]
    level["components"] = comps + [dressing()]
    for obj in level_objects():
        kids = level["children"]
        for i, k in enumerate(kids):
            if k.get("name") == obj["name"]:
                kids[i] = obj
                break
        else:
            kids.append(obj)
    with open(path, "w") as f:
        json.dump(level, f, indent=1)  # the level's own layout, final newline as it was
        if text.endswith("\n"):
            f.write("\n")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    write("assets/materials/%s.json" % PROPS, {"type": "Material", "color": "#FFFFFF"})
    write("assets/templates/obstacles/SwingBar.json", swing_bar())
    write("assets/templates/obstacles/SpinBlade.json", spin_blade())
    for name in ART:
        write("assets/templates/scenery/%s.json" % name, scenery(name))
    for name in THEMES:
        write("assets/config/Theme%s.json" % name, theme(name))
    write("assets/config/LevelBands.json", level_bands())
    place_in_level("assets/templates/levels/Level01.json")
    for path in write_models_once(MODELS, ARGS.models):
        print("wrote", path)


if __name__ == "__main__":
    ARGS = toolcli.parse(__doc__, models=True)
    main()
