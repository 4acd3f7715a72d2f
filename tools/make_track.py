#!/usr/bin/env python3
"""Writes the track's block lines, conveyor, bonus line and line presets, and
puts the block spawner into the level templates.

    python3 tools/make_track.py

Outputs (re-run after editing this script, never edit them by hand):
  assets/templates/track/Line.json, Chess2.json, Chess3.json   block lines (cells only)
  assets/templates/track/Conveyor.json, ConveyorCell.json      the Moving line and its cell
  assets/templates/track/BonusLine.json                        the gate row
  assets/config/LinePreset*.json                               the presets, their windows per stage and
                                                               their player levels (Enemy entries lay the
                                                               sentries of ENEMY_LINES, Hazard entries the
                                                               spike bars of HAZARD_LINES)
  assets/materials/Belt.json, BeltCell.json, Gate*.json        their materials
and, in assets/templates/levels/Level01.json and LevelCustom.json, only the
"Spawner" object, the Level's "_blockSpawner" field and the side walls'
pieces (their looks; the walls' colliders are left as they are).

The track is 7.2 units wide between its walls (x -3.6 to 3.6) and the
vehicle 1.4 units wide, so a gap the vehicle can take is 1.6 units or more;
every line leaves at least one, and the presets space lines with Empty
entries so the vehicle has room to swing from one gap to the next.
"""
import json
import math
import os
import toolcli

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def read(rel):
    with open(os.path.join(ROOT, rel)) as f:
        return json.load(f)


def cell(i, x):
    return {"name": "Cell%d" % i, "position": [x, 0, 0]}


def line(name, kind, xs, mirror):
    return {
        "name": name,
        "components": [
            {
                "type": "BlockLine",
                "BlockLineType": kind,
                "_cells": ["Cell%d" % i for i in range(len(xs))],
                "_mirror": mirror,
            }
        ],
        "children": [cell(i, x) for i, x in enumerate(xs)],
    }


# Line: a wall of five with one gap of 2.4 left of or right of the middle
# (the outer blocks lean into the walls).
LINE = [-3.2, -2.2, -1.2, 2.2, 3.2]
# Chess_2: two blocks, the way through is the middle (2.6 wide).
CHESS2 = [-1.8, 1.8]
# Chess_3: three blocks, two ways through (2.0 wide each) beside the middle.
CHESS3 = [-3.0, 0.0, 3.0]

# The belt runs between x -4.1 and 4.1 with two cells 3.1 apart, so its two
# blocks stay on the track (x -3.1 to 3.1) and the gap between them (2.1)
# moves across with them.
BELT_HALF = 4.1
BELT_STEP = 3.1


def conveyor():
    return {
        "name": "Conveyor",
        "components": [
            {
                "type": "Conveyor",
                "BlockLineType": "Moving",
                "_cells": [],
                "_cellTemplate": "track/ConveyorCell",
                "_startPoint": "Start",
                "_endPoint": "End",
                "_blocksParent": "Cells",
                "_speed": 1.4,
                "_step": BELT_STEP,
                "_lineRenderer": "Strip",
                "_wallsLayer": ["Walls"],
                "_bordersReach": 4.2,
                "_bordersGap": 1.2,
                "_textureRepeats": 10,
            }
        ],
        "children": [
            {"name": "Start", "position": [-BELT_HALF, 0, 0]},
            {"name": "End", "position": [BELT_HALF, 0, 0]},
            {"name": "Cells"},
            # The plane's v runs along its own z: turned a quarter about y it
            # runs along the belt, from Start to End.
            {
                "name": "Strip",
                "position": [0, 0.012, 0],
                "rotation": [0, 90, 0],
                "scale": [0.11, 1, 0.72],
                "components": [{"type": "MeshRenderer", "mesh": "Plane", "material": "Belt", "castShadows": False}],
            },
            {
                "name": "RailNear",
                "position": [0, 0.03, -0.6],
                "scale": [7.2, 0.06, 0.1],
                "components": [
                    {"type": "MeshRenderer", "mesh": "Cube", "material": "VehicleDark", "castShadows": False}
                ],
            },
            {
                "name": "RailFar",
                "position": [0, 0.03, 0.6],
                "scale": [7.2, 0.06, 0.1],
                "components": [
                    {"type": "MeshRenderer", "mesh": "Cube", "material": "VehicleDark", "castShadows": False}
                ],
            },
        ],
    }


def conveyor_cell():
    return {
        "name": "ConveyorCell",
        "children": [
            {
                "name": "Plate",
                "position": [0, 0.02, 0],
                "scale": [1.1, 0.04, 1.1],
                "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "BeltCell", "castShadows": False}],
            }
        ],
    }


# Three gates between the walls and two blocks: the middle way is 1.8 wide,
# the side ways 1.7.
GATES_X = [-2.75, 0.0, 2.75]
BONUS_BLOCKS_X = [-1.4, 1.4]
# The colour class of the line's blocks: green, the class of multiplier 1,
# so their hit points are exactly twice an ordinary green block's there.
BONUS_BLOCK_CLASS = "GREEEN"
POSTS_X = [-3.5, -1.4, 1.4, 3.5]
GATE_TOP = 2.0


def gate(i, x):
    return {
        "name": "Gate%d" % i,
        "position": [x, 0, 0],
        "layer": "Bonus",
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.6, 0], "size": [1.7, 1.2, 0.6]},
            {"type": "BonusTrigger", "_spriteRenderer": "Gate%d/Icon" % i, "_bonusName": "Gate%d/Name" % i},
        ],
        "children": [
            {
                "name": "Panel",
                "position": [0, 0.95, 0.05],
                "scale": [1.75, 1.9, 1],
                "components": [
                    {
                        "type": "MeshRenderer",
                        "mesh": "Quad",
                        "material": "GatePanel",
                        "castShadows": False,
                        "receiveShadows": False,
                    }
                ],
            },
            {
                "name": "Icon",
                "position": [0, 1.25, -0.1],
                "scale": [1.05, 1.05, 1.05],
                "components": [
                    {"type": "SpriteRenderer", "sprite": "icon_front_shot", "billboard": True, "sortingOrder": 2}
                ],
            },
            {
                "name": "Name",
                "position": [0, 0.42, -0.1],
                "components": [
                    {
                        "type": "TextLabel",
                        "text": "",
                        "fontSize": 0.34,
                        "color": "#FFFFFF",
                        "width": 2.3,
                        "billboard": True,
                    }
                ],
            },
        ],
    }


def post(i, x):
    # A pillar of small cubes; its (switched-off) box is the builder's volume.
    return {
        "name": "Post%d" % i,
        "position": [x, 0, 0.15],
        "components": [
            {"type": "BoxCollider", "enabled": False, "center": [0, GATE_TOP / 2, 0], "size": [0.2, GATE_TOP, 0.2]},
            {"type": "BlockBuilder", "_volume": "Post%d" % i, "_cubeSize": 0.2},
            {"type": "BlockSplitter", "_cubeTemplate": "voxel/LooseCube"},
        ],
        "children": [
            {
                "name": "Body",
                "position": [0, GATE_TOP / 2, 0],
                "scale": [0.2, GATE_TOP, 0.2],
                "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "GatePost"}],
            }
        ],
    }


def bonus_block(i, x):
    # One of the line's own blocks: it stays with the line (broken, it hides
    # until the line is laid again) and its class is its own, not drawn.
    return {
        "template": "blocks/Block",
        "name": "Block%d" % i,
        "position": [x, 0, 0],
        "overrides": {"Block3D": {"_colorType": BONUS_BLOCK_CLASS, "_keptByHolder": True}},
    }


def bonus_line():
    beam = {
        "name": "Beam",
        "position": [0, GATE_TOP + 0.1, 0.15],
        "components": [
            {"type": "BoxCollider", "enabled": False, "size": [7.1, 0.2, 0.2]},
            {"type": "BlockBuilder", "_volume": "Beam", "_cubeSize": 0.2},
            {"type": "BlockSplitter", "_cubeTemplate": "voxel/LooseCube"},
        ],
        "children": [
            {
                "name": "Body",
                "scale": [7.1, 0.2, 0.2],
                "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "GatePost"}],
            }
        ],
    }
    builders = ["Post%d" % i for i in range(len(POSTS_X))] + ["Beam"]
    return {
        "name": "BonusLine",
        "components": [
            {
                "type": "BonusLine",
                "_bonusTriggers": ["Gate%d" % i for i in range(len(GATES_X))],
                "_blocks": ["Block%d" % i for i in range(len(BONUS_BLOCKS_X))],
                "_blockBuilders": builders,
                "_cubesMaterials": ["GatePost"] * len(builders),
                "_amount": 3,
            }
        ],
        "children": [gate(i, x) for i, x in enumerate(GATES_X)]
        + [bonus_block(i, x) for i, x in enumerate(BONUS_BLOCKS_X)]
        + [post(i, x) for i, x in enumerate(POSTS_X)]
        + [beam],
    }


# name: (lines, stage 1 window, stage 2 window, stage 3 window), each window
# (start progress, end progress, start weight, end weight) or None where the
# preset does not come on that stage. The three stages of a level climb:
#   stage 1, an introduction that reads at a glance: single rows with wide
#     ways through, a zigzag or a double row now and then; nothing moves and
#     nothing shoots but the boss (a belt or a sentry there cost the bot two
#     runs in three: tools/balance.py, docs/balance.md);
#   stage 2 brings the belts and the sweeping hazards: belts and belt pairs
#     from the start, zigzags and double rows taking over from the single
#     rows, sentries from a fifth of the track, ambushes and the first
#     gauntlets in its second half;
#   stage 3 is dense: single rows only at the start, zigzags, doubles, belt
#     pairs and gauntlets most of the way, sentries and ambushes throughout
#     and the crossfire pairs from a third of the track.
# Within a stage the weights still cross over, so each stage gets denser
# and tougher as the spawn point advances. Hit points climb with the stage
# on their own (the difficulty settings).
#
# A vehicle (1.9 long) touches a row (1 deep) over about 3 units of travel,
# so two rows whose ways through do not line up stand 5 units apart (four
# Empty entries): the vehicle gets a third of a second to swing across.
E4 = ["Empty"] * 4
PRESETS = {
    "Single": (["Line"], (0.0, 1.0, 1.0, 0.6), (0.0, 1.0, 0.6, 0.2), (0.0, 0.5, 0.3, 0.0)),
    "Pair": (["Chess_3"], (0.0, 1.0, 0.8, 0.6), (0.0, 1.0, 0.6, 0.3), (0.0, 0.6, 0.4, 0.1)),
    "Middle": (["Chess_2"], (0.0, 1.0, 0.6, 0.4), (0.0, 0.6, 0.4, 0.1), (0.0, 0.3, 0.2, 0.0)),
    "Zigzag": (["Chess_2"] + E4 + ["Chess_3"], (0.3, 1.0, 0.2, 0.5), (0.0, 1.0, 0.5, 0.9), (0.0, 1.0, 0.8, 1.0)),
    "Double": (["Line"] + E4 + ["Line"], (0.5, 1.0, 0.1, 0.3), (0.1, 1.0, 0.3, 0.6), (0.0, 1.0, 0.6, 0.9)),
    "Belt": (["Moving"], None, (0.0, 1.0, 0.5, 0.8), (0.0, 1.0, 0.6, 0.7)),
    "BeltPair": (["Moving"] + E4 + ["Moving"], None, (0.3, 1.0, 0.2, 0.6), (0.0, 1.0, 0.4, 0.9)),
    "Gauntlet": (
        ["Line"] + E4 + ["Chess_3"] + E4 + ["Chess_2"] + E4 + ["Line"],
        None,
        (0.6, 1.0, 0.1, 0.4),
        (0.2, 1.0, 0.4, 1.2),
    ),
    # Track enemies (Enemy: a sentry from ENEMY_LINES): one alone, one
    # behind the middle way of a Chess_2 row (its shots come down that way),
    # and a pair 6 units apart.
    "Sentry": (["Enemy"], None, (0.2, 1.0, 0.2, 0.4), (0.0, 1.0, 0.3, 0.5)),
    "Ambush": (["Chess_2"] + E4 + ["Enemy"], None, (0.5, 1.0, 0.1, 0.3), (0.1, 1.0, 0.3, 0.7)),
    "Crossfire": (["Enemy"] + ["Empty"] * 5 + ["Enemy"], None, None, (0.3, 1.0, 0.3, 0.6)),
    # Later player levels bring rows of their own (LEVELS below), so that
    # levels 1, 3, 6 and 10 play differently, not only with more hit points.
    # From level 3: zigzags through a belt, and a weave of three rows
    # (a belt comes on the first stage too now, late and seldom: the player
    # has met them on level 1's later stages).
    "BeltZigzag": (
        ["Chess_2"] + E4 + ["Moving"] + E4 + ["Chess_3"],
        (0.5, 1.0, 0.1, 0.25),
        (0.0, 1.0, 0.3, 0.6),
        (0.0, 1.0, 0.4, 0.7),
    ),
    "Weave": (
        ["Line"] + E4 + ["Chess_2"] + E4 + ["Line"],
        (0.3, 1.0, 0.2, 0.4),
        (0.0, 1.0, 0.3, 0.5),
        (0.0, 1.0, 0.3, 0.6),
    ),
    # From level 6: gauntlets with a sentry in them, and a belt covered by one.
    "SentryGauntlet": (
        ["Line"] + E4 + ["Chess_3"] + E4 + ["Enemy"] + E4 + ["Chess_2"],
        (0.6, 1.0, 0.1, 0.2),
        (0.2, 1.0, 0.3, 0.6),
        (0.0, 1.0, 0.6, 1.0),
    ),
    "BeltSentry": (["Moving"] + E4 + ["Empty"] * 2 + ["Enemy"], None, (0.3, 1.0, 0.2, 0.4), (0.0, 1.0, 0.4, 0.7)),
    # From level 10: spike bars between the rows (HAZARD_LINES), at the side
    # that leaves a way on (the spawner picks the lane), a sentry waiting
    # after one from the second stage (on the first it cost the bot a third
    # of its attempts at level 10). The sentries weigh heavier from level 6 on the later
    # stages: belts and sentries keep off the hazards, and with their first
    # weights the levels with four hazards were cleared in about a third of
    # their attempts against a fifth to a quarter before (docs/balance.md).
    "SpikeRun": (
        ["Line"] + E4 + ["Hazard"] + E4 + ["Line"] + E4 + ["Empty", "Enemy"],
        None,
        (0.0, 1.0, 0.3, 0.6),
        (0.0, 1.0, 0.4, 0.7),
    ),
    "SpikeZigzag": (
        ["Chess_3"] + E4 + ["Hazard"] + E4 + ["Chess_2"] + E4 + ["Chess_3"],
        (0.4, 1.0, 0.1, 0.3),
        (0.0, 1.0, 0.3, 0.5),
        (0.0, 1.0, 0.3, 0.6),
    ),
}

# The player levels (0-based: level 3 is 2) a preset comes on, from and to
# (None: no end); presets not named here come on every level. The single
# middle rows give way from level 6, the single rows from level 10.
LEVELS = {
    "Middle": (0, 4),
    "Single": (0, 8),
    "BeltZigzag": (2, None),
    "Weave": (2, None),
    "SentryGauntlet": (5, None),
    "BeltSentry": (5, None),
    "SpikeRun": (9, None),
    "SpikeZigzag": (9, None),
}

# What an Enemy entry lays: a template and the lanes (x) it may stand at.
# The sweeping sentry moves 1.7 either way, so it stays near the middle.
ENEMY_LINES = [
    {"Template": "enemies/Sentry", "Lanes": [-2.4, -1.2, 0.0, 1.2, 2.4]},
    {"Template": "enemies/SentrySweep", "Lanes": [-0.9, 0.0, 0.9]},
]
# What a Hazard entry lays: a short spike bar against either wall (it covers
# 2.8 of the 7.2), the lane drawn among those that leave a way through.
HAZARD_LINES = [{"Template": "obstacles/SpikeBarShort", "Lanes": [-2.2, 2.2]}]


def spawner(start_z, end_z):
    return {
        "name": "Spawner",
        "components": [
            {
                "type": "BlockSpawner",
                "_startPoint": "Spawner/From",
                "_endPoint": "Spawner/To",
                "_blocksParent": "Spawner/Lines",
                "_spawnDistance": 34,
                "_stepAfterMin": 4.5,
                "_stepAfterMax": 7,
                "_blockLineTemplates": ["track/Line", "track/Chess2", "track/Chess3", "track/Conveyor"],
                "_bonusLineTemplate": "track/BonusLine",
                "_blockLinePresets": ["LinePreset" + n for n in PRESETS],
                "_enemyLines": ENEMY_LINES,
                "_hazardLines": HAZARD_LINES,
                # Near a hazard a way through may ask 5 units a second sideways of
                # the vehicle (the bot manages 8); a block in line with a hazard
                # stands 3 units before it or more (never a bar right behind
                # blocks the guns clear), belts and sentries keep 4.5 off any
                # hazard (their ways move).
                "_sideSpeed": 5,
                "_rowMargin": 3,
                "_hazardClearance": 4.5,
            }
        ],
        "children": [
            {"name": "From", "position": [0, 0, start_z]},
            {"name": "To", "position": [0, 0, end_z]},
            {"name": "Lines"},
        ],
    }


def put_spawner(rel, start_z, end_z):
    level = read(rel)
    # The hand-placed rows and sentries give way to the spawner.
    children = [c for c in level["children"] if c.get("name") not in ("Spawner", "Blocks", "Sentries")]
    children.append(spawner(start_z, end_z))
    level["children"] = children
    for comp in level["components"]:
        if comp["type"] == "Level":
            comp["_blockSpawner"] = "Spawner"
    write(rel, level)


def put_wall_pieces(rel, start_z, end_z):
    """Draws each side wall of a level as pieces under its collider: one
    unit long beside the spawner's stretch (a belt laid there opens the
    pieces beside it, Conveyor.RemoveBorders), one piece before and one
    after. The wall object, its collider and its physics stay as they were;
    the pieces are in the wall's own (scaled) space."""
    level = read(rel)
    for wall in level["children"]:
        if wall.get("name") not in ("WallLeft", "WallRight"):
            continue
        look = next((c for c in wall["components"] if c["type"] == "MeshRenderer"), None)
        if look is None:  # already in pieces: the first piece's look
            look = wall["children"][0]["components"][0]
        wall["components"] = [c for c in wall["components"] if c["type"] != "MeshRenderer"]
        centre, length = wall["position"][2], wall["scale"][2]
        first, last = centre - length / 2, centre + length / 2
        # The stretch, and the cells' overhang past its ends.
        a, b = max(first, math.floor(start_z) - 2), min(last, math.ceil(end_z) + 4)
        cuts = [first] + list(range(int(a), int(b) + 1)) + [last]
        cuts = sorted(set(cuts))
        wall["children"] = [
            {
                "name": "Piece%d" % i,
                "position": [0, 0, round((lo + hi) / 2 - centre, 4) / length],
                "scale": [1, 1, (hi - lo) / length],
                "components": [dict(look)],
            }
            for i, (lo, hi) in enumerate(zip(cuts, cuts[1:]))
        ]
    write(rel, level)


def main():
    write("assets/templates/track/Line.json", line("Line", "Line", LINE, True))
    write("assets/templates/track/Chess2.json", line("Chess2", "Chess_2", CHESS2, False))
    write("assets/templates/track/Chess3.json", line("Chess3", "Chess_3", CHESS3, False))
    write("assets/templates/track/Conveyor.json", conveyor())
    write("assets/templates/track/ConveyorCell.json", conveyor_cell())
    write("assets/templates/track/BonusLine.json", bonus_line())
    for name, (lines, *stages) in PRESETS.items():
        # A stage the preset does not come on gets a window of weight 0.
        windows = [
            {"StartProgress": w[0], "EndProgress": w[1], "StartProb": w[2], "EndProb": w[3]}
            if w
            else {"StartProgress": 0.0, "EndProgress": 1.0, "StartProb": 0.0, "EndProb": 0.0}
            for w in stages
        ]
        preset = {"type": "BlockLinePresetSO", "_lines": lines, "_stageWindows": windows}
        if name in LEVELS:
            first, last = LEVELS[name]
            preset["_fromLevel"] = first
            preset["_toLevel"] = -1 if last is None else last
        write("assets/config/LinePreset%s.json" % name, preset)
    write(
        "assets/materials/Belt.json",
        {"type": "Material", "color": "#3A4150", "texture": "Stripes", "castShadows": False},
    )
    write("assets/materials/BeltCell.json", {"type": "Material", "color": "#8A93A6", "castShadows": False})
    write("assets/materials/GatePost.json", {"type": "Material", "color": "#E8EEF7"})
    write(
        "assets/materials/GatePanel.json",
        {
            "type": "Material",
            "color": "#4FC3FF66",
            "unlit": True,
            "transparent": True,
            "castShadows": False,
            "receiveShadows": False,
        },
    )
    # The first rows from z 32, and the opening spike bar (placed in the level,
    # on the left lane) at z 26: a new player drives four and a half seconds
    # (stage 1 runs at 5.5 units a second) before anything can end the run.
    for rel, start_z, end_z in (
        ("assets/templates/levels/Level01.json", 32, 114),
        ("assets/templates/levels/LevelCustom.json", 12, 54),
    ):
        put_spawner(rel, start_z, end_z)
        put_wall_pieces(rel, start_z, end_z)  # belts are laid only along the stretch


if __name__ == "__main__":
    toolcli.parse(__doc__)
    main()
