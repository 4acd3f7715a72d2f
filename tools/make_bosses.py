#!/usr/bin/env python3
"""Writes the bosses, their gun and bullet, and the endless track of the levels.

    python3 tools/make_bosses.py

Outputs (re-run after editing this script, never edit them by hand):
  assets/templates/bosses/<Name>.json     one boss: BossAI on the root, its blocks under "Blocks"
  assets/templates/shooting/BulletEnemy.json  the boss guns' bullet: a trigger with an Obstacle
  assets/config/BonusBossGun.json         the weapon asset of a gun block
  assets/templates/levels/Level*.json     only the "_bossSets" of the Level and the "Endless" object

A boss is a footprint of one-unit blocks on the track (every block stands at
y = 0, so the vehicle's bullets reach each one once the blocks in front are
gone). Rows are listed from the one facing the vehicle backwards; letters:
S plain, T thorn (comes loose below half its hit points and stays on the
track), G gun, "." empty. Each letter has its colour class, so a boss's
palette is also how tough its blocks are.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# name -> look and behaviour; "stage" is the stage set the boss belongs to.
BOSSES = {
    # Stage 1 of a level: small, slow, few guns.
    "BossScout": dict(stage=0, rows=["TGT", "SSS"], colors=dict(S="GREEEN", T="ORANGE", G="GREEEN"),
                      side=(0.9, 1.3), front=(0.8, 1.2), shoot=(2.6, 3.6), bullet=5.0, dist=(9, 13)),
    "BossCrab": dict(stage=0, rows=["G.G", "STS", "T.T"], colors=dict(S="GREEEN", T="GREEEN", G="ORANGE"),
                     side=(1.4, 1.8), front=(0.8, 1.2), shoot=(2.4, 3.2), bullet=5.0, dist=(9, 13)),
    # Stage 2: wider and tougher, more guns.
    "BossTower": dict(stage=1, rows=["SGS", "TST", "SGS"], colors=dict(S="ORANGE", T="RED", G="ORANGE"),
                      side=(1.0, 1.5), front=(1.0, 1.5), shoot=(2.0, 2.8), bullet=5.5, dist=(10, 14)),
    "BossWall": dict(stage=1, rows=["TGSGT", "SSSSS"], colors=dict(S="ORANGE", T="ORANGE", G="RED"),
                     side=(0.7, 1.0), front=(1.0, 1.5), shoot=(1.8, 2.6), bullet=5.5, dist=(10, 14)),
    # Stage 3, the last of a level: big, fast, many guns and thorns.
    "BossFortress": dict(stage=2, rows=["TGSGT", "SSTSS", "GSSSG"], colors=dict(S="RED", T="PURPLE", G="RED"),
                         side=(0.9, 1.3), front=(1.2, 1.8), shoot=(1.5, 2.2), bullet=6.0, dist=(10, 14)),
    "BossHive": dict(stage=2, rows=["GTTG", "SGGS", "TSST"], colors=dict(S="PURPLE", T="RED", G="PURPLE"),
                     side=(1.3, 1.7), front=(1.2, 1.8), shoot=(1.6, 2.4), bullet=6.0, dist=(10, 14)),
}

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
        "type": "WeaponBonusSO", "_name": "Boss gun", "_icon": "icon_front_shot",
        "_startLevel": 0, "_maxLevel": 0, "_startProb": 0.0, "_endProb": 0.0,
        "_baseDamage": 1.0, "_baseFireRate": 1.0, "_baseBulletScale": 1.0,
        "_damageMultOnLevel": [1], "_fireRateMultOnLevel": [1], "_bulletScaleMultOnLevel": [1],
        "_bulletColorOnLevel": ["#FF2A6A"],
    }


def enemy_bullet():
    # The trigger is what the vehicle meets; no block layer, so the boss's
    # own blocks let its bullets through.
    return {
        "name": "BulletEnemy", "tag": "Bullet", "layer": "Bullets", "active": False,
        "components": [
            {"type": "Bullet", "Type": "Enemy", "_transform": ".", "_renderer": "Body", "_obstacle": ".",
             "_blockLayer": [], "_borderLayer": ["Bounds"]},
            {"type": "SphereCollider", "isTrigger": True, "radius": 0.28},
            {"type": "Obstacle"},
        ],
        "children": [
            {"name": "Body", "scale": [0.45, 0.45, 0.45],
             "components": [{"type": "MeshRenderer", "mesh": "Sphere", "material": "BulletGlow",
                             "castShadows": False, "receiveShadows": False}]},
        ],
    }


def block_node(name, x, z, kind, color):
    path = "Blocks/" + name
    block = {"_blockType": {"S": "Simple", "T": "Thorn", "G": "Gun"}[kind], "_colorType": color}
    node = {"template": "blocks/Block", "name": name, "position": [x, 0, z], "overrides": {"Block3D": block}}
    if kind == "G":
        block["_weaponBonusController"] = path + "/Weapon"
        node["children"] = [{
            "name": "Weapon",
            "components": [{
                "type": "WeaponBonusController", "_type": "FrontShot", "_bonus": "BonusBossGun",
                "_bulletTemplate": "shooting/BulletEnemy", "_autoShooting": False,
                "_gun": path + "/Visual/Gun",
                "_shootVariants": [{"_shootPoint": [path + "/Weapon/Muzzle"]}],
            }],
            # Out of the block's front face at the vehicle's height, towards -z.
            "children": [{"name": "Muzzle", "position": [0, 0.6, -0.75], "rotation": [0, 180, 0]}],
        }]
    return node


def boss_template(name, b):
    blocks = []
    width = max(len(r) for r in b["rows"])
    for zi, row in enumerate(b["rows"]):
        for xi, kind in enumerate(row):
            if kind == ".":
                continue
            x = xi - (width - 1) / 2.0
            blocks.append(block_node("B%d%d" % (zi, xi), x, float(zi), kind, b["colors"][kind]))
    ai = {
        "type": "BossAI",
        "_minShootPeriod": b["shoot"][0], "_maxShootPeriod": b["shoot"][1], "_bulletSpeed": b["bullet"],
        "_wallsLayer": ["Walls"], "_blocksLayer": ["Blocks"],
        "_minDistance": b["dist"][0], "_maxDistance": b["dist"][1],
        "_minFrontSpeed": b["front"][0], "_maxFrontSpeed": b["front"][1],
        "_minSideSpeed": b["side"][0], "_maxSideSpeed": b["side"][1],
        "_center": ".", "_blocksParent": "Blocks",
    }
    # Ahead of the boss: ends the vehicle's bullets that fly past it and the
    # loose cubes thrown forward, wherever the fight has got to.
    sweeper = {"name": "Sweeper", "position": [0, 0, len(b["rows"]) + 14.0],
               "components": [{"type": "BoxCollider", "isTrigger": True, "size": [40, 20, 2]},
                              {"type": "Destructor"}]}
    return {"name": name, "components": [ai], "children": [{"name": "Blocks", "children": blocks}, sweeper]}


def endless_node(track_end):
    pieces = []
    for i in range(PIECES):
        z = track_end + PIECE_LENGTH * (i + 0.5)
        L = PIECE_LENGTH
        pieces.append({
            "name": "Piece%d" % i, "position": [0, 0, z],
            "children": [
                {"name": "Ground", "position": [0, -0.6, 0], "scale": [80, 1, L],
                 "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Ground"}]},
                {"name": "Track", "layer": "Track", "position": [0, -0.1, 0], "scale": [7.2, 0.2, L],
                 "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Track"}, {"type": "BoxCollider"}]},
                {"name": "WallLeft", "layer": "Walls", "position": [-3.75, 0.25, 0], "scale": [0.3, 0.7, L],
                 "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "TrackEdge"},
                                {"type": "BoxCollider", "friction": 0.0}]},
                {"name": "WallRight", "layer": "Walls", "position": [3.75, 0.25, 0], "scale": [0.3, 0.7, L],
                 "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "TrackEdge"},
                                {"type": "BoxCollider", "friction": 0.0}]},
                {"name": "BoundLeft", "layer": "Bounds", "position": [-3.75, 1.0, 0],
                 "components": [{"type": "BoxCollider", "isTrigger": True, "size": [0.5, 4.0, L]},
                                {"type": "RecochetBound", "_vectorCollision": "left"}]},
                {"name": "BoundRight", "layer": "Bounds", "position": [3.75, 1.0, 0],
                 "components": [{"type": "BoxCollider", "isTrigger": True, "size": [0.5, 4.0, L]},
                                {"type": "RecochetBound", "_vectorCollision": "right"}]},
                {"name": "Stripe", "position": [0, 0.005, -L / 4], "scale": [0.15, 0.02, 1.6],
                 "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "TrackEdge"}]},
                {"name": "Stripe2", "position": [0, 0.005, L / 4], "scale": [0.15, 0.02, 1.6],
                 "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "TrackEdge"}]},
            ],
        })
    return {
        "name": "Endless",
        "components": [{"type": "EndlessLevel", "_switchDistance": SWITCH_DISTANCE, "_levelStep": PIECE_LENGTH,
                        "_spawnGOs": ["Endless/Piece%d" % i for i in range(PIECES)]}],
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
    write("assets/config/BonusBossGun.json", boss_gun_asset())
    write("assets/templates/shooting/BulletEnemy.json", enemy_bullet())
    for name, b in BOSSES.items():
        write("assets/templates/bosses/%s.json" % name, boss_template(name, b))
    sets = [[n for n, b in BOSSES.items() if b["stage"] == s] for s in range(3)]
    for rel in LEVELS:
        patch_level(rel, sets)


if __name__ == "__main__":
    main()
