#!/usr/bin/env python3
"""Writes the bosses, their gun and bullet, the thorns they throw, and the endless track of the levels.

    python3 tools/make_bosses.py            # leaves existing .vox files alone
    python3 tools/make_bosses.py --models   # also rewrites the bosses' body models

Outputs (re-run after editing this script, never edit them by hand):
  assets/templates/bosses/<Name>.json     one boss: BossAI on the root, its blocks under "Blocks"
  assets/templates/bosses/BossThorn.json  the thorn a boss throws into a lane (a pooled thorn block)
  assets/models/bosses/<Name>/<Block>.vox the piece of the boss's body that stands on that block
  assets/templates/shooting/BulletEnemy.json  the boss guns' bullet: a trigger with an Obstacle
  assets/config/BonusBossGun.json         the weapon asset of a gun block
  assets/templates/levels/Level*.json     only the "_bossSets" of the Level and the "Endless" object

A boss is a footprint of one-unit blocks on the track (every block stands at
y = 0, so the vehicle's bullets reach each one once the blocks in front are
gone). Rows are listed from the one facing the vehicle backwards; letters:
S plain, T thorn (comes loose below half its hit points and stays on the
track), G gun, H plain carrying the body, "." empty. Each letter has its
colour class, so a boss's palette is also how tough its blocks are.

The body (a head, a shell, a tower, a wall, a fortress, a hive: `body`
below, solids in the boss's own space) is a voxel model cut into one piece
per H block, standing on it: when the block breaks, its piece bursts with it
(BossPart), so the silhouette comes apart as the fight goes. The models are
designer data once written (README, "Voxel art"): this script leaves
existing .vox files alone unless run with --models.

A boss's `attacks` play in order, round and round (BossAI): "aim" shots at
the vehicle, "spread" fans of the gun's pattern 1, "thorns" thrown into
lanes; each with its tell (seconds of warning), the shots of a burst and
whether every gun fires. The danger climbs with the stage: more guns, more
lanes, shorter tells, faster bullets.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from voxwrite import VoxGrid, write_models_once  # noqa: E402
import toolcli  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# name -> look and behaviour; "stage" is the stage set the boss belongs to.
# shoot: seconds between attacks (on top of each attack's own time); first:
# added to the first wait (below 0: the first attack comes sooner, its shot
# within the fight's first three seconds); hp: x the blocks' starting hit points;
# fan: the spread's bullets and the angle between them.
BOSSES = {
    # Stage 1 of a level: aimed shots with long tells, a narrow spread.
    "BossScout": dict(
        stage=0,
        name="Scout",
        rows=["TSSST", "SGSGS", "HHHHH"],
        colors=dict(S="GREEEN", T="ORANGE", G="ORANGE", H="GREEEN"),
        side=(0.9, 1.3),
        front=(0.8, 1.2),
        shoot=(1.7, 2.3),
        first=0.0,
        bullet=5.5,
        dist=(7.5, 10.5),
        hp=0.7,
        fan=(3, 18),
        body="beetle",
        attacks=[
            dict(kind="aim", tell=0.85),
            dict(kind="aim", tell=0.85),
            dict(kind="spread", tell=0.9),
            dict(kind="aim", tell=0.85, shots=2),
        ],
    ),
    "BossCrab": dict(
        stage=0,
        name="Crab",
        rows=["G...G", "TSSST", "HHHHH"],
        colors=dict(S="GREEEN", T="GREEEN", G="RED", H="ORANGE"),
        side=(1.4, 1.8),
        front=(0.8, 1.2),
        shoot=(1.7, 2.3),
        first=0.0,
        bullet=5.5,
        dist=(7.5, 10.5),
        hp=0.7,
        fan=(3, 18),
        body="crab",
        attacks=[
            dict(kind="aim", tell=0.85),
            dict(kind="spread", tell=0.9),
            dict(kind="aim", tell=0.85, shots=2),
            dict(kind="spread", tell=0.9, all=True),
        ],
    ),
    # Stage 2: bursts, wider spreads, thorns in two lanes.
    "BossTower": dict(
        stage=1,
        name="Watchtower",
        rows=["TSSST", "SSGSS", ".HHH."],
        colors=dict(S="ORANGE", T="RED", G="RED", H="ORANGE"),
        side=(1.0, 1.5),
        front=(1.0, 1.5),
        shoot=(1.5, 2.1),
        first=0.0,
        bullet=5.75,
        dist=(8, 11),
        hp=0.85,
        fan=(5, 14),
        body="tower",
        attacks=[
            dict(kind="aim", tell=0.8),
            dict(kind="thorns", tell=0.8, shots=2),
            dict(kind="spread", tell=0.8),
            dict(kind="aim", tell=0.75, shots=2),
        ],
    ),
    "BossWall": dict(
        stage=1,
        name="Rampart",
        rows=["TSSST", "GSSSG", "HHHHH"],
        colors=dict(S="ORANGE", T="ORANGE", G="RED", H="ORANGE"),
        side=(0.7, 1.0),
        front=(1.0, 1.5),
        shoot=(1.5, 2.1),
        first=0.0,
        bullet=6.0,
        dist=(8, 11),
        hp=0.8,
        fan=(5, 14),
        body="rampart",
        attacks=[
            dict(kind="aim", tell=0.8),
            dict(kind="spread", tell=0.8),
            dict(kind="thorns", tell=0.8, shots=2),
            dict(kind="aim", tell=0.75, shots=2, all=True),
        ],
    ),
    # Stage 3, the last of a level: every gun at once, thorns in three lanes, short tells.
    "BossFortress": dict(
        stage=2,
        name="Fortress",
        rows=["TSSST", "GSTSG", "HHHHH"],
        colors=dict(S="RED", T="PURPLE", G="RED", H="RED"),
        side=(0.9, 1.3),
        front=(1.2, 1.8),
        shoot=(1.5, 2.1),
        first=0.0,
        bullet=5.75,
        dist=(8, 11),
        hp=1.0,
        fan=(5, 14),
        body="fortress",
        attacks=[
            dict(kind="aim", tell=0.8),
            dict(kind="thorns", tell=0.8, shots=3),
            dict(kind="spread", tell=0.75),
            dict(kind="aim", tell=0.7, shots=2, all=True),
        ],
    ),
    "BossHive": dict(
        stage=2,
        name="Hive Queen",
        rows=["TSSST", "SGTGS", "HHHHH"],
        colors=dict(S="PURPLE", T="RED", G="PURPLE", H="PURPLE"),
        side=(1.3, 1.7),
        front=(1.2, 1.8),
        shoot=(1.5, 2.1),
        first=0.0,
        bullet=5.75,
        dist=(8, 11),
        hp=0.9,
        fan=(5, 13),
        body="hive",
        attacks=[
            dict(kind="thorns", tell=0.8, shots=2),
            dict(kind="spread", tell=0.75),
            dict(kind="aim", tell=0.75, shots=2),
            dict(kind="thorns", tell=0.75, shots=3),
        ],
    ),
}

# --- the bodies: solids in the boss's space (x across, y up from the track,
# z back from the front row's centre; the blocks' tops are at y = 1). Each is
# a list of (test(x, y, z), colour, glow), the last that holds wins; a colour
# of None carves. Only the cells over H blocks are kept.
VOXEL = 0.2


def ellipsoid(cx, cy, cz, rx, ry, rz):
    return lambda x, y, z: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 + ((z - cz) / rz) ** 2 <= 1.0


def box(x0, x1, y0, y1, z0, z1):
    return lambda x, y, z: x0 <= x <= x1 and y0 <= y <= y1 and z0 <= z <= z1


def disc_front(cx, cy, r, z0, z1):
    """A round patch on a face that looks at the vehicle (between z0 and z1)."""
    return lambda x, y, z: (x - cx) ** 2 + (y - cy) ** 2 <= r * r and z0 <= z <= z1


def both(*tests):
    return lambda x, y, z: all(t(x, y, z) for t in tests)


def body_solids(kind, back):
    """`back`: z of the body row's centre."""
    f0, f1 = back - 0.5, back - 0.5 + 0.45  # the front skin of the body row
    if kind == "beetle":
        shell = ellipsoid(0, 1.0, back, 2.2, 2.2, 0.62)
        return [
            (shell, "#2F8F46", False),
            (both(shell, lambda x, y, z: y > 2.65), "#56C46A", False),  # lighter crown
            (both(shell, lambda x, y, z: abs(x) < 0.12 and y > 1.6), "#1E5E2E", False),  # the seam
            (both(shell, disc_front(-0.8, 2.2, 0.42, f0, f1)), "#FFF05A", True),  # eyes
            (both(shell, disc_front(0.8, 2.2, 0.42, f0, f1)), "#FFF05A", True),
            (both(shell, disc_front(-0.8, 2.2, 0.16, f0, f1)), "#1B1B1B", False),  # pupils
            (both(shell, disc_front(0.8, 2.2, 0.16, f0, f1)), "#1B1B1B", False),
            (both(shell, box(-0.7, 0.7, 1.35, 1.5, f0, f1)), "#10300F", False),  # the mouth
            (
                lambda x, y, z: abs(abs(x) - 0.5 - (y - 3.0) * 0.4) < 0.12
                and 3.0 <= y <= 3.95
                and abs(z - back) < 0.12,
                "#1E5E2E",
                False,
            ),  # antennae
            (lambda x, y, z: abs(abs(x) - 0.85) < 0.17 and 3.85 <= y <= 4.2 and abs(z - back) < 0.17, "#FFF05A", True),
        ]
    if kind == "crab":
        shell = ellipsoid(0, 1.0, back, 2.4, 1.4, 0.62)
        return [
            (shell, "#D9542F", False),
            (both(shell, lambda x, y, z: y > 2.0), "#F07A45", False),
            (both(shell, lambda x, y, z: (x * 3.0 + y * 2.0) % 1.0 < 0.18 and y > 1.3), "#A8391C", False),  # ridges
            (both(shell, box(-0.9, 0.9, 1.25, 1.4, f0, f1)), "#5A1A0A", False),  # the mouth
            (
                lambda x, y, z: abs(abs(x) - 0.7) < 0.11 and 2.2 <= y <= 3.1 and abs(z - back) < 0.11,
                "#A8391C",
                False,
            ),  # eye stalks
            (ellipsoid(-0.7, 3.25, back, 0.3, 0.3, 0.3), "#FFFFFF", True),
            (ellipsoid(0.7, 3.25, back, 0.3, 0.3, 0.3), "#FFFFFF", True),
            (ellipsoid(-0.7, 3.25, back - 0.2, 0.13, 0.13, 0.14), "#111111", False),
            (ellipsoid(0.7, 3.25, back - 0.2, 0.13, 0.13, 0.14), "#111111", False),
        ]
    if kind == "tower":
        keep = box(-0.5, 0.5, 1.0, 4.7, back - 0.5, back + 0.5)
        wings = box(-1.5, 1.5, 1.0, 2.6, back - 0.5, back + 0.5)
        return [
            (wings, "#8C8279", False),
            (keep, "#A89C92", False),
            (lambda x, y, z: wings(x, y, z) and y > 2.4 and int(math.floor((x + 1.5) / 0.4)) % 2 == 0, None, False),
            (lambda x, y, z: keep(x, y, z) and y > 4.5 and int(math.floor((x + 0.5) / 0.4)) % 2 == 1, None, False),
            (both(keep, lambda x, y, z: abs(y - 2.8) < 0.1), "#5E5550", False),  # a band of stone
            (both(keep, disc_front(0, 3.8, 0.4, f0, f1)), "#FF3B30", True),  # the eye
            (both(keep, disc_front(0, 3.8, 0.15, f0, f1)), "#2A0000", False),
            (
                both(wings, lambda x, y, z: abs(abs(x) - 1.0) < 0.1 and 1.4 < y < 2.2 and z < f1),
                "#1C1917",
                False,
            ),  # slits
        ]
    if kind == "rampart":
        wall = box(-2.5, 2.5, 1.0, 2.9, back - 0.5, back + 0.5)
        return [
            (wall, "#B5651D", False),
            (lambda x, y, z: wall(x, y, z) and y > 2.6 and int(math.floor((x + 2.5) / 0.6)) % 2 == 1, None, False),
            (both(wall, lambda x, y, z: abs(y - 1.25) < 0.1), "#5B3210", False),
            # An angry face: slanted eyes and a jagged mouth.
            (
                both(
                    wall,
                    lambda x, y, z: abs(abs(x) - 0.7) < 0.35
                    and abs(y - (2.2 - 0.35 * (0.7 - abs(x)))) < 0.12
                    and z < f1,
                ),
                "#FFB000",
                True,
            ),
            (
                both(
                    wall,
                    lambda x, y, z: abs(x) < 0.9
                    and abs(y - 1.7 - 0.1 * ((int(round(x / 0.2)) % 2) - 0.5)) < 0.1
                    and z < f1,
                ),
                "#2B1404",
                False,
            ),
            (
                lambda x, y, z: abs(z - back) < 0.12
                and 2.9 <= y <= 3.6 - abs(((x + 2.5) % 0.6) - 0.3) * 2.4
                and int(math.floor((x + 2.5) / 0.6)) % 2 == 0,
                "#E63946",
                False,
            ),  # the crest of spikes
        ]
    if kind == "fortress":
        keep = box(-1.5, 1.5, 1.0, 3.2, back - 0.5, back + 0.5)
        towers = lambda x, y, z: abs(abs(x) - 2.0) <= 0.5 and 1.0 <= y <= 3.8 and abs(z - back) <= 0.5
        roofs = (
            lambda x, y, z: abs(abs(x) - 2.0) <= 0.55 - (y - 3.8) * 0.45
            and 3.8 < y <= 5.0
            and abs(z - back) <= 0.55 - (y - 3.8) * 0.45
        )
        return [
            (keep, "#6F7C91", False),
            (towers, "#5D6A7E", False),
            (roofs, "#C8372D", False),
            (lambda x, y, z: keep(x, y, z) and y > 2.95 and int(math.floor((x + 1.5) / 0.4)) % 2 == 0, None, False),
            (both(keep, lambda x, y, z: abs(x) < 0.55 and y < 2.1 and z < f1), "#2A1A12", False),  # the gate
            (both(keep, disc_front(0, 1.75, 0.22, f0, f1)), "#FF5A1F", True),  # fire in the gate
            (
                both(towers, lambda x, y, z: abs(y - 3.0) < 0.12 and abs(abs(x) - 2.0) < 0.12 and z < f1),
                "#FFD23F",
                True,
            ),
            (lambda x, y, z: abs(x) < 0.08 and 3.2 < y <= 4.4 and abs(z - back) < 0.08, "#3A3A3A", False),  # flagpole
            (lambda x, y, z: 0.08 <= x <= 0.8 and 4.0 < y <= 4.4 and abs(z - back) < 0.08, "#E63946", False),
        ]
    if kind == "hive":
        dome = ellipsoid(0, 1.0, back, 2.65, 2.9, 0.62)
        return [
            (dome, "#C77D16", False),
            (both(dome, lambda x, y, z: int(math.floor((y - 1.0) / 0.4)) % 2 == 1), "#A3620E", False),  # bands
            (
                both(
                    dome,
                    lambda x, y, z: z < f1
                    and (int(round(x / 0.4)) + int(round(y / 0.4))) % 3 == 0
                    and int(round(y / 0.2)) % 2 == 0
                    and y < 3.1,
                ),
                "#FFE066",
                True,
            ),  # glowing cells
            (both(dome, disc_front(-0.85, 2.7, 0.34, f0, f1)), "#FF2E63", True),  # three eyes
            (both(dome, disc_front(0.85, 2.7, 0.34, f0, f1)), "#FF2E63", True),
            (both(dome, disc_front(0, 3.25, 0.38, f0, f1)), "#FF2E63", True),
            (
                lambda x, y, z: abs(x) < 0.1 and 3.8 <= y <= 4.4 and abs(z - back) < 0.1,
                "#6B3F06",
                False,
            ),  # the crown's stalk
            (ellipsoid(0, 4.5, back, 0.28, 0.24, 0.28), "#FFE066", True),
        ]
    raise SystemExit("unknown body " + kind)


def body_pieces(name, b, blocks):
    """One VoxGrid per H block: the body's cells over that block, the inside
    left out (only cells with a free side are kept), laid out in the block's
    own space."""
    rows = b["rows"]
    width = max(len(r) for r in rows)
    carriers = {(xi, zi) for zi, row in enumerate(rows) for xi, k in enumerate(row) if k == "H"}
    if not carriers:
        return {}
    back = max(zi for _, zi in carriers)
    solids = body_solids(b["body"], float(back))
    x0 = -(width - 1) / 2.0 - 0.5
    cells = {}
    for i in range(int(width / VOXEL)):
        for k in range(int(len(rows) / VOXEL)):
            x, z = x0 + (i + 0.5) * VOXEL, -0.5 + (k + 0.5) * VOXEL
            if (int(math.floor(x - x0)), int(math.floor(z + 0.5))) not in carriers:
                continue
            for j in range(int(4.6 / VOXEL)):  # up to 5.6 above the track
                y = 1.0 + (j + 0.5) * VOXEL
                colour = None
                for test, col, glow in solids:
                    if test(x, y, z):
                        colour = None if col is None else (col, glow)
                if colour:
                    cells[(i, j, k)] = colour
    shell = {
        c: v
        for c, v in cells.items()
        if any(
            (c[0] + d[0], c[1] + d[1], c[2] + d[2]) not in cells
            for d in ((1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1))
        )
    }
    pieces = {}
    for (i, j, k), (col, glow) in shell.items():
        per = int(round(1 / VOXEL))
        xi, zi = i // per, k // per
        key = "B%d%d" % (zi, xi)
        bx, bz = xi - (width - 1) / 2.0, float(zi)
        grid = pieces.get(key)
        if grid is None:
            # Cell (0, 0, 0) of every piece at the body grid's corner, in the block's space.
            grid = pieces[key] = VoxGrid("bosses/%s/%s" % (name, key), VOXEL, (x0 - bx, 1.0, -0.5 - bz))
        grid.cell(i, j, k, col, glow)
    return pieces


LEVELS = ["assets/templates/levels/Level01.json", "assets/templates/levels/LevelCustom.json"]

# The endless track: pieces of this length laid from the end of the fixed track.
PIECE_LENGTH = 20.0
PIECES = 4
SWITCH_DISTANCE = 30.0


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def boss_gun_asset():
    # One pattern, no levels to gain: the boss fires it through ManualShoot.
    return {
        "type": "WeaponBonusSO",
        "_name": "Boss gun",
        "_icon": "icon_front_shot",
        "_startLevel": 0,
        "_maxLevel": 0,
        "_startProb": 0.0,
        "_endProb": 0.0,
        "_baseDamage": 1.0,
        "_baseFireRate": 1.0,
        "_baseBulletScale": 1.0,
        "_damageMultOnLevel": [1],
        "_fireRateMultOnLevel": [1],
        "_bulletScaleMultOnLevel": [1],
        "_bulletColorOnLevel": ["#FF2A6A"],
    }


def enemy_bullet():
    # The trigger is what the vehicle meets; no block layer, so the boss's
    # own blocks let its bullets through.
    return {
        "name": "BulletEnemy",
        "tag": "Bullet",
        "layer": "Bullets",
        "active": False,
        "components": [
            {
                "type": "Bullet",
                "Type": "Enemy",
                "_transform": ".",
                "_renderer": "Body",
                "_obstacle": ".",
                "_blockLayer": [],
                "_borderLayer": ["Bounds"],
            },
            {"type": "SphereCollider", "isTrigger": True, "radius": 0.28},
            {"type": "Obstacle"},
        ],
        "children": [
            {
                "name": "Body",
                "scale": [0.45, 0.45, 0.45],
                "components": [
                    {
                        "type": "MeshRenderer",
                        "mesh": "Sphere",
                        "material": "BulletGlow",
                        "castShadows": False,
                        "receiveShadows": False,
                    }
                ],
            },
        ],
    }


def block_node(name, x, z, kind, color, fan, piece, models):
    path = "Blocks/" + name
    block = {
        "_blockType": {"S": "Simple", "T": "Thorn", "G": "Gun", "H": "Simple"}[kind],
        "_colorType": color,
        "_hitSound": "BossHit",
    }
    node = {"template": "blocks/Block", "name": name, "position": [x, 0, z], "overrides": {"Block3D": block}}
    children = []
    if kind == "G":
        block["_weaponBonusController"] = path + "/Weapon"
        count, step = fan
        fans = []
        for k in range(count):
            yaw = (k - (count - 1) / 2.0) * step
            fans.append({"name": "Fan%d" % k, "position": [0, 0.6, -0.75], "rotation": [0, 180 + yaw, 0]})
        children.append(
            {
                "name": "Weapon",
                "components": [
                    {
                        "type": "WeaponBonusController",
                        "_type": "FrontShot",
                        "_bonus": "BonusBossGun",
                        "_bulletTemplate": "shooting/BulletEnemy",
                        "_autoShooting": False,
                        "_gun": path + "/Visual/Gun",
                        "_shootVariants": [
                            {"_shootPoint": [path + "/Weapon/Muzzle"]},
                            {"_shootPoint": [path + "/Weapon/" + f["name"] for f in fans]},
                        ],
                    },
                    # Aims the shots at the vehicle and shows the tell before them.
                    {
                        "type": "BossGun",
                        "_tell": path + "/Weapon/Tell",
                        "_barrel": path + "/Visual/Gun",
                        "_tellScale": 2.0,
                    },
                ],
                # Out of the block's front face at the vehicle's height, towards -z.
                "children": [{"name": "Muzzle", "position": [0, 0.6, -0.75], "rotation": [0, 180, 0]}]
                + fans
                + [
                    # Over the block, where the view from behind the vehicle sees it past the rows in front.
                    {
                        "name": "Tell",
                        "position": [0, 1.5, -0.2],
                        "scale": [0.5, 0.5, 0.5],
                        "active": False,
                        "components": [
                            {
                                "type": "MeshRenderer",
                                "mesh": "Sphere",
                                "material": "BulletGlow",
                                "castShadows": False,
                                "receiveShadows": False,
                            },
                            {"type": "RendererColor", "color": "#FF5A3C"},
                        ],
                    }
                ],
            }
        )
    if piece is not None:
        # The piece of the body standing on this block, bursting with it.
        children.append(
            {
                "name": "Body",
                "components": [
                    piece.renderer(models),
                    {"type": "BlockBuilder", "_model": path + "/Body"},
                    {"type": "BlockSplitter", "_cubeTemplate": "voxel/LooseCube"},
                    {"type": "BossPart", "_block": path},
                ],
            }
        )
    if children:
        node["children"] = children
    return node


ATTACK_KINDS = {"aim": "Aimed", "spread": "Spread", "thorns": "Thorns"}


def attack(a):
    out = {
        "_kind": ATTACK_KINDS[a["kind"]],
        "_tell": a["tell"],
        "_shots": a.get("shots", 1),
        "_interval": a.get("interval", 0.3),
        "_allGuns": a.get("all", False),
    }
    if a["kind"] == "spread":
        out["_variant"] = 1
    return out


def boss_template(name, b, models):
    blocks = []
    width = max(len(r) for r in b["rows"])
    pieces = body_pieces(name, b, blocks)
    for zi, row in enumerate(b["rows"]):
        for xi, kind in enumerate(row):
            if kind == ".":
                continue
            x = xi - (width - 1) / 2.0
            key = "B%d%d" % (zi, xi)
            blocks.append(block_node(key, x, float(zi), kind, b["colors"][kind], b["fan"], pieces.get(key), models))
    ai = {
        "type": "BossAI",
        "_minShootPeriod": b["shoot"][0],
        "_maxShootPeriod": b["shoot"][1],
        "_bulletSpeed": b["bullet"],
        "_wallsLayer": ["Walls"],
        "_blocksLayer": ["Blocks"],
        "_minDistance": b["dist"][0],
        "_maxDistance": b["dist"][1],
        "_minFrontSpeed": b["front"][0],
        "_maxFrontSpeed": b["front"][1],
        "_minSideSpeed": b["side"][0],
        "_maxSideSpeed": b["side"][1],
        "_center": ".",
        "_blocksParent": "Blocks",
        "_displayName": b["name"],
        "_firstShotDelay": b["first"],
        "_hitPointsScale": b["hp"],
        "_attacks": [attack(a) for a in b["attacks"]],
        "_thornTemplate": "bosses/BossThorn",
    }
    # Ahead of the boss: ends the vehicle's bullets that fly past it and the
    # loose cubes thrown forward, wherever the fight has got to.
    sweeper = {
        "name": "Sweeper",
        "position": [0, 0, len(b["rows"]) + 14.0],
        "components": [{"type": "BoxCollider", "isTrigger": True, "size": [40, 20, 2]}, {"type": "Destructor"}],
    }
    return {"name": name, "components": [ai], "children": [{"name": "Blocks", "children": blocks}, sweeper]}


def thorn_template():
    # A pooled thorn block with a falling part: ThornDrop moves it down from
    # high up onto its lane, its red shadow on the track growing meanwhile.
    return {
        "template": "blocks/Block",
        "name": "BossThorn",
        "overrides": {"Block3D": {"_blockType": "Thorn", "_colorType": "ORANGE", "_hitSound": "BossHit"}},
        "children": [
            {
                "name": "Drop",
                "components": [{"type": "ThornDrop", "_shadow": "Drop/Shadow"}],
                "children": [
                    {
                        "name": "Shadow",
                        "scale": [0.2, 1, 0.2],
                        "active": False,
                        "components": [
                            {
                                "type": "MeshRenderer",
                                "mesh": "Plane",
                                "material": "Glow",
                                "castShadows": False,
                                "receiveShadows": False,
                            },
                            {"type": "RendererColor", "color": [1.0, 0.12, 0.18, 1.0]},
                        ],
                    }
                ],
            }
        ],
    }


def endless_node(track_end):
    pieces = []
    for i in range(PIECES):
        z = track_end + PIECE_LENGTH * (i + 0.5)
        L = PIECE_LENGTH
        pieces.append(
            {
                "name": "Piece%d" % i,
                "position": [0, 0, z],
                "children": [
                    {
                        "name": "Ground",
                        "position": [0, -0.6, 0],
                        "scale": [80, 1, L],
                        "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Ground"}],
                    },
                    {
                        "name": "Track",
                        "layer": "Track",
                        "position": [0, -0.1, 0],
                        "scale": [7.2, 0.2, L],
                        "components": [
                            {"type": "MeshRenderer", "mesh": "Cube", "material": "Track"},
                            {"type": "BoxCollider"},
                        ],
                    },
                    {
                        "name": "WallLeft",
                        "layer": "Walls",
                        "position": [-3.75, 0.25, 0],
                        "scale": [0.3, 0.7, L],
                        "components": [
                            {"type": "MeshRenderer", "mesh": "Cube", "material": "TrackEdge"},
                            {"type": "BoxCollider", "friction": 0.0},
                        ],
                    },
                    {
                        "name": "WallRight",
                        "layer": "Walls",
                        "position": [3.75, 0.25, 0],
                        "scale": [0.3, 0.7, L],
                        "components": [
                            {"type": "MeshRenderer", "mesh": "Cube", "material": "TrackEdge"},
                            {"type": "BoxCollider", "friction": 0.0},
                        ],
                    },
                    {
                        "name": "BoundLeft",
                        "layer": "Bounds",
                        "position": [-3.75, 1.0, 0],
                        "components": [
                            {"type": "BoxCollider", "isTrigger": True, "size": [0.5, 4.0, L]},
                            {"type": "RecochetBound", "_vectorCollision": "left"},
                        ],
                    },
                    {
                        "name": "BoundRight",
                        "layer": "Bounds",
                        "position": [3.75, 1.0, 0],
                        "components": [
                            {"type": "BoxCollider", "isTrigger": True, "size": [0.5, 4.0, L]},
                            {"type": "RecochetBound", "_vectorCollision": "right"},
                        ],
                    },
                    {
                        "name": "Stripe",
                        "position": [0, 0.005, -L / 4],
                        "scale": [0.15, 0.02, 1.6],
                        "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "TrackEdge"}],
                    },
                    {
                        "name": "Stripe2",
                        "position": [0, 0.005, L / 4],
                        "scale": [0.15, 0.02, 1.6],
                        "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "TrackEdge"}],
                    },
                ],
            }
        )
    return {
        "name": "Endless",
        "components": [
            {
                "type": "EndlessLevel",
                "_switchDistance": SWITCH_DISTANCE,
                "_levelStep": PIECE_LENGTH,
                "_spawnGOs": ["Endless/Piece%d" % i for i in range(PIECES)],
            }
        ],
        "children": pieces,
    }


def patch_level(rel, sets):
    path = os.path.join(ROOT, rel)
    with open(path) as f:
        level = json.load(f)
    for c in level["components"]:
        if c["type"] == "Level":
            c["_bossSets"] = [{"BossesTemplates": ["bosses/" + n for n in s]} for s in sets]
    track = next(n for n in level["children"] if n["name"] == "Track")
    track_end = track["position"][2] + track["scale"][2] / 2.0
    kids = [n for n in level["children"] if n.get("name") != "Endless"]
    at = next(i for i, n in enumerate(kids) if n.get("name") == "BossPoint") + 1
    kids.insert(at, endless_node(track_end))
    level["children"] = kids
    write(rel, level)


def main():
    models = {}
    write("assets/config/BonusBossGun.json", boss_gun_asset())
    write("assets/templates/shooting/BulletEnemy.json", enemy_bullet())
    write("assets/templates/bosses/BossThorn.json", thorn_template())
    for name, b in BOSSES.items():
        write("assets/templates/bosses/%s.json" % name, boss_template(name, b, models))
    sets = [[n for n, b in BOSSES.items() if b["stage"] == s] for s in range(3)]
    for rel in LEVELS:
        patch_level(rel, sets)
    os.chdir(ROOT)
    for path in write_models_once(models, ARGS.models):
        print("wrote", path)


if __name__ == "__main__":
    ARGS = toolcli.parse(__doc__, models=True)
    main()
