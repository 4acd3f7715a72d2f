#!/usr/bin/env python3
"""Writes the weapon-property family's designer data:

  assets/models/enemies/Sentry.vox, SentryBarrel.vox   the shooting enemy (a hovering turret of cubes)
  assets/models/weapons/Satellite.vox                 a satellite cannon pod
  assets/templates/shooting/BulletSentry.json          the enemy's bullet (an Obstacle trigger)
  assets/templates/shooting/ShieldFlash.json          the flash of a shield taking a hit
  assets/templates/shooting/PropertyLaser0..4.json    the laser beams of PropertiesLaserShoot, a fan
  assets/templates/shooting/PropertyGuns.json         the rig of player-side members (testers' tool, showcase)
  assets/templates/enemies/Sentry.json                a hovering sentry that fires back along its lane
  assets/templates/enemies/SentrySweep.json           the same, sweeping across the track
  assets/scenes/WeaponShowcase.json                   every member firing at every level

and puts sentries at the flanks of the bosses named in BOSS_SENTRIES.

Run from the repository root; the output is committed. Models are written
only when missing (designers own them afterwards) unless run with --models."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from voxwrite import VoxGrid, write_models_once  # noqa: E402
import toolcli  # noqa: E402

MODELS = {}
SENTRY_DARK, SENTRY_BODY, SENTRY_TRIM, SENTRY_EYE = "#2B2F3A", "#8E3B46", "#E0A458", "#FF3B30"
ENEMY_BULLET = "#FF4A3D"


def write_json(path, obj):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")


def sentry_models():
    body = VoxGrid("enemies/Sentry", 0.06, (-0.42, -0.3, -0.36))
    body.box((0, 0, 0), (0.72, 0.42, 0.6), SENTRY_BODY)
    body.box((0, 0.24, 0.05), (0.48, 0.12, 0.42), SENTRY_DARK)
    body.box((0, -0.24, 0), (0.6, 0.08, 0.48), SENTRY_DARK)
    for x in (-0.39, 0.39):
        body.box((x, 0, 0), (0.08, 0.3, 0.42), SENTRY_TRIM)
    body.box((-0.15, 0.06, -0.3), (0.12, 0.12, 0.04), SENTRY_EYE, glow=True)
    body.box((0.15, 0.06, -0.3), (0.12, 0.12, 0.04), SENTRY_EYE, glow=True)
    barrel = VoxGrid("enemies/SentryBarrel", 0.04, (-0.08, -0.08, -0.44))
    barrel.box((0, 0, -0.2), (0.12, 0.12, 0.4), SENTRY_DARK)
    barrel.box((0, 0, -0.38), (0.16, 0.16, 0.06), SENTRY_TRIM)
    rotor = VoxGrid("enemies/SentryRotor", 0.03, (-0.3, 0, -0.06))
    rotor.box((0, 0.015, 0), (0.6, 0.03, 0.09), SENTRY_DARK)
    pod = VoxGrid("weapons/Satellite", 0.03, (-0.12, -0.09, -0.15))
    pod.box((0, 0, 0), (0.21, 0.15, 0.27), "#5C6B80")
    pod.box((0, 0, 0.15), (0.09, 0.09, 0.09), "#9FE6FF", glow=True)
    return body, barrel, rotor, pod


def enemy_bullet():
    return {
        "name": "BulletSentry",
        "tag": "Bullet",
        "layer": "Enemy",
        "active": False,
        "components": [
            {
                "type": "Bullet",
                "Type": "Enemy",
                "_transform": ".",
                "_renderer": "Body",
                "_obstacle": ".",
                "_borderLayer": ["Default"],
            },
            {"type": "SphereCollider", "isTrigger": True, "radius": 0.22},
            {"type": "Obstacle", "_damage": 1},
            {"type": "ShieldHitFlash", "_obstacle": ".", "_flash": "shooting/ShieldFlash"},
        ],
        "children": [
            {
                "name": "Body",
                "scale": [0.34, 0.34, 0.34],
                "components": [
                    {
                        "type": "MeshRenderer",
                        "mesh": "Sphere",
                        "material": "BulletGlow",
                        "castShadows": False,
                        "receiveShadows": False,
                    },
                    {"type": "RendererColor", "color": ENEMY_BULLET},
                ],
            }
        ],
    }


def shield_flash():
    return {
        "name": "ShieldFlash",
        "components": [
            {
                "type": "ShieldFlash",
                "_renderer": "Dome",
                "_sparks": "Sparks",
                "_duration": 0.35,
                "_startScale": 0.6,
                "_endScale": 2.6,
            }
        ],
        "children": [
            {
                "name": "Dome",
                "components": [
                    {
                        "type": "MeshRenderer",
                        "mesh": "Sphere",
                        "material": "VehicleShield",
                        "castShadows": False,
                        "receiveShadows": False,
                    }
                ],
            },
            {
                "name": "Sparks",
                "components": [
                    {
                        "type": "ParticleBurst",
                        "shape": "Quad",
                        "material": "FxStar",
                        "startColor": "#9FE6FF",
                        "endColor": [0.6, 0.9, 1.0, 0.0],
                        "startSize": 0.3,
                        "endSize": 0.05,
                        "minLifetime": 0.15,
                        "maxLifetime": 0.35,
                        "minSpeed": 1.5,
                        "maxSpeed": 4.0,
                        "spreadAngle": 180,
                        "gravity": 0,
                        "spinSpeed": 0,
                        "maxParticles": 48,
                    }
                ],
            },
        ],
    }


LASER_YAWS = [0, -9, 9, -18, 18]


def laser(i):
    return {
        "name": "PropertyLaser%d" % i,
        "layer": "Bullets",
        "rotation": [0.0, LASER_YAWS[i], 0.0],
        "components": [{"type": "LaserAlpha"}],
        "children": [
            {
                "name": "Beam",
                "position": [0, 0, 8.0],
                "scale": [0.14, 0.14, 16.0],
                "components": [
                    {
                        "type": "MeshRenderer",
                        "mesh": "Cube",
                        "material": "LaserBeam",
                        "castShadows": False,
                        "receiveShadows": False,
                    }
                ],
            }
        ],
    }


def rig(pod):
    def cannon(name, x):
        return {
            "name": name,
            "position": [x, 0.95, -0.1],
            "active": False,
            "components": [{"type": "Drone", "_randomSize": 0.18, "_wallsLayer": ["Walls"]}],
            "children": [{"name": "Pod", "components": [pod.renderer(MODELS, shadows=False)]}],
        }

    return {
        "name": "PropertyGuns",
        "children": [
            {
                "name": "Front",
                "components": [
                    {
                        "type": "PropertiesBaseShoot",
                        "_icon": "icon_front_shot",
                        "_bulletTemplate": "shooting/BulletFront",
                        "_bulletSpawnPoint": "Front/Spawn",
                        "_bulletScale": 0.35,
                        "_bulletColor": "#FFE066",
                        "_powerInLevel": [1.0, 1.2, 1.4, 1.8, 2.1, 2.5, 3.0],
                    }
                ],
                "children": [{"name": "Spawn", "position": [0, 0.85, 1.25]}],
            },
            {
                "name": "Diagonal",
                "components": [
                    {
                        "type": "PropertiesDiagonalShoot",
                        "_icon": "icon_side_shot",
                        "_bulletTemplate": "shooting/BulletSide",
                        "_bulletSpawnPoint": "Diagonal/Spawn",
                        "_baseShoot": "Front",
                        "_bulletScale": 0.3,
                        "_bulletColor": "#7CF2A0",
                        "_powerInLevel": [0.6, 0.7, 0.8, 1.0, 1.1, 1.3],
                    }
                ],
                "children": [{"name": "Spawn", "position": [0, 0.7, 1.0]}],
            },
            {
                "name": "Satellite",
                "components": [
                    {
                        "type": "PropertiesSatelliteShoot",
                        "_icon": "icon_drones",
                        "_bulletTemplate": "shooting/BulletDrone",
                        "_leftCannon": "Satellite/Left",
                        "_rightCannon": "Satellite/Right",
                        "_bulletScale": 0.25,
                        "_bulletColor": "#9FE6FF",
                        "_powerInLevel": [0.5, 0.6, 0.7, 0.9, 1.0, 1.2],
                    }
                ],
                "children": [cannon("Left", -1.05), cannon("Right", 1.05)],
            },
            {
                "name": "Laser",
                "components": [
                    {
                        "type": "PropertiesLaserShoot",
                        "_icon": "icon_laser",
                        "_parentLaserAlpha": "Laser/Beams",
                        "_lasers": ["shooting/PropertyLaser%d" % i for i in range(5)],
                        "_blockLayer": ["Blocks"],
                        "_sound": "Laser",
                        "_soundLevel": 0.35,
                    }
                ],
                "children": [{"name": "Beams", "position": [0, 0.9, 1.1]}],
            },
            {
                "name": "Ricochet",
                "components": [
                    {"type": "PropertiesRicochet", "_icon": "icon_ricochet", "_countRecochetInLevel": [1, 2, 3, 4, 5]}
                ],
            },
        ],
    }


# Hit points of a sentry: this many times a block's at the same place along
# the track (the block spawner's progress; a boss's flank counts as the end
# of the track), then the colour class's factor (RED: 2.5) like a block.
SENTRY_HIT_POINTS = 1.2
SENTRY_COLOR_CLASS = "RED"
# The hover model drawn this much larger than its voxels, so that it reads
# as a block-sized target from the play camera.
SENTRY_LOOK = 1.35
# The box bullets hit and the burst fills with cubes, around the hover model.
SENTRY_BOX_CENTER = [0, 0.75, 0]
SENTRY_BOX_SIZE = [round(0.8 * SENTRY_LOOK, 3), round(0.6 * SENTRY_LOOK, 3), round(0.7 * SENTRY_LOOK, 3)]
SENTRY_CUBE = 0.18


def sentry(name, body, barrel, rotor, sweep):
    look = "Hover/Look/"
    comps = [
        {
            "type": "ShootingEnemy",
            "FireRate": 2.5,
            "Damage": 1,
            "BulletSpeed": 1.6,
        },  # x directionForward (0, 0, 5): 8 units/s
        {
            "type": "PropertiesEnemyShoot",
            "_shootingEnemy": ".",
            "_bulletTemplate": "shooting/BulletSentry",
            "_powerInLevel": [1],
            "_bulletSpawnPoint": look + "Muzzle",
            "_gun": look + "Barrel",
            "_tell": look + "Tell",
            "_shootFX": look + "Flash",
            "_tellTime": 0.6,
            "_tellScale": 1.0,
            "_wakeDistance": 42,
        },
        # Hit points shown and lost like a block's: the Block3D on the root
        # owns the solid box the vehicle's bullets hit, the label, the squash
        # of the hover model and the burst; EnemyHitPoints sizes the points
        # and stops the gun when it breaks.
        {"type": "EnemyHitPoints", "_block": ".", "_gun": ".", "_hitPointsMult": SENTRY_HIT_POINTS, "_progress": 1},
        {
            "type": "Block3D",
            "_collider": ".",
            "_damageTrigger": "Hit",
            "_texts": ".",
            "_blockLayer": ["Blocks"],
            "_damageFX": "DamageFX",
            "_visualGO": "Hover",
            "_obstacle": "Hit",
            "_colorType": SENTRY_COLOR_CLASS,
        },
        {"type": "BlockTexts", "_frontCanvas": "Hover/Label", "_texts": ["Hover/Label"]},
        {"type": "BoxCollider", "center": SENTRY_BOX_CENTER, "size": SENTRY_BOX_SIZE},
        {"type": "BlockBuilder", "_volume": ".", "_cubeSize": SENTRY_CUBE},
        {"type": "BlockSplitter", "_cubeTemplate": "voxel/LooseCube"},
    ]
    if sweep:
        comps.append(
            {
                "type": "MovingObstacle",
                "isMoving": True,
                "movePeriod": 2.4,
                "_forwardPause": 0.5,
                "_backwardPause": 0.5,
                "moveAmplitude": [1.7, 0, 0],
                "randomStartPosition": False,
            }
        )
    return {
        "name": name,
        "layer": "Blocks",
        "components": comps,
        "children": [
            {
                "name": "Hover",
                "position": SENTRY_BOX_CENTER,
                "components": [{"type": "Drone", "_randomSize": 0.16, "_vints": [look + "Rotor"]}],
                "children": [
                    # Hover itself is squashed on hits (Block3D), so the size sits here.
                    {
                        "name": "Look",
                        "scale": [SENTRY_LOOK] * 3,
                        "children": [
                            {"name": "Model", "components": [body.renderer(MODELS)]},
                            {"name": "Barrel", "position": [0, -0.12, -0.3], "components": [barrel.renderer(MODELS)]},
                            {
                                "name": "Rotor",
                                "position": [0, 0.3, 0.05],
                                "components": [rotor.renderer(MODELS, shadows=False)],
                            },
                            {"name": "Muzzle", "position": [0, -0.12, -0.8]},
                            {
                                "name": "Tell",
                                "position": [0, -0.12, -0.78],
                                "scale": [0.3, 0.3, 0.3],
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
                            },
                            {
                                "name": "Flash",
                                "position": [0, -0.12, -0.8],
                                "components": [
                                    {
                                        "type": "ParticleBurst",
                                        "shape": "Quad",
                                        "material": "FxStar",
                                        "startColor": "#FF6A4D",
                                        "endColor": [1, 0.4, 0.2, 0],
                                        "startSize": 0.3,
                                        "endSize": 0.05,
                                        "minLifetime": 0.06,
                                        "maxLifetime": 0.14,
                                        "minSpeed": 0.6,
                                        "maxSpeed": 2.6,
                                        "spreadAngle": 30,
                                        "gravity": 0,
                                        "spinSpeed": 0,
                                        "maxParticles": 32,
                                    }
                                ],
                            },
                        ],
                    },
                    {
                        "name": "Label",
                        "position": [0, 0.78, 0],
                        "components": [
                            {"type": "TextLabel", "text": "0", "fontSize": 0.5, "color": "#FFFFFF", "billboard": True}
                        ],
                    },
                ],
            },
            {
                "name": "Hit",
                "layer": "Enemy",
                "position": SENTRY_BOX_CENTER,
                "components": [
                    {"type": "BoxCollider", "isTrigger": True, "size": SENTRY_BOX_SIZE},
                    {"type": "Obstacle", "_damage": 1},
                ],
            },
            {
                "name": "DamageFX",
                "position": SENTRY_BOX_CENTER,
                "components": [
                    {
                        "type": "ParticleBurst",
                        "shape": "Cube",
                        "material": "Cubes",
                        "startSize": 0.11,
                        "endSize": 0.0,
                        "minLifetime": 0.25,
                        "maxLifetime": 0.45,
                        "minSpeed": 1.5,
                        "maxSpeed": 3.5,
                        "spreadAngle": 180,
                        "gravity": 1.2,
                        "spinSpeed": 540,
                        "maxParticles": 24,
                    }
                ],
            },
        ],
    }


def showcase():
    objs = [
        {
            "name": "Main Camera",
            "position": [0.0, 30.0, -14.0],
            "rotation": [64.0, 0.0, 0.0],
            "components": [{"type": "Camera", "fieldOfView": 55, "farClipPlane": 120, "backgroundColor": "#8EC5E8"}],
        },
        {
            "name": "Sun",
            "position": [0.0, 10.0, 0.0],
            "rotation": [50.0, 35.0, 0.0],
            "components": [
                {
                    "type": "Light",
                    "color": "#FFF4E0",
                    "intensity": 0.9,
                    "ambientColor": "#7C8799",
                    "shadowDistance": 40,
                    "shadowStrength": 0.6,
                }
            ],
        },
        {
            "name": "Ground",
            "position": [0.0, -0.6, 12.0],
            "scale": [80, 1, 80],
            "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Ground"}],
        },
        {
            "name": "Pool",
            "components": [
                {
                    "type": "RixPool",
                    "templateDatas": [
                        {"template": "shooting/BulletFront", "initPoolSize": 64},
                        {"template": "shooting/BulletSide", "initPoolSize": 96},
                        {"template": "shooting/BulletDrone", "initPoolSize": 96},
                        {"template": "shooting/BulletSentry", "initPoolSize": 24},
                    ],
                }
            ],
        },
        {"name": "Bullets", "components": [{"type": "BulletsController"}]},
        {"name": "Game", "components": [{"type": "GameController"}]},
    ]
    rigs, levels = [], []
    for level in range(6):
        x = -5.0 + (level % 3) * 5.0
        z = -11.0 if level < 3 else 0.0
        name = "Rig%d" % level
        objs.append({"template": "shooting/PropertyGuns", "name": name, "position": [x, 0.0, z]})
        objs.append(
            {
                "name": "Pad%d" % level,
                "position": [x, -0.08, z + 0.3],
                "scale": [1.6, 0.1, 2.2],
                "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Track"}],
            }
        )
        objs.append(
            {
                "name": "Label%d" % level,
                "position": [x, 0.02, z - 1.6],
                "rotation": [90.0, 0.0, 0.0],
                "components": [{"type": "TextLabel", "text": "level %d" % level, "fontSize": 0.5, "color": "#FFFFFF"}],
            }
        )
        rigs.append(name)
        levels.append(level)
    # The rigs' bullets reach the sentries: sturdy ones, so that they go on
    # firing while their numbers count down.
    for i, x in enumerate((-4.0, 4.0)):
        objs.append(
            {
                "template": "enemies/Sentry" if i == 0 else "enemies/SentrySweep",
                "name": "Sentry%d" % i,
                "position": [x, 0.0, 20.0],
                "overrides": {"EnemyHitPoints": {"_hitPointsMult": 5000}},
            }
        )
    objs.append(
        {
            "name": "EnemyLabel",
            "position": [0.0, 0.02, 22.5],
            "rotation": [90.0, 0.0, 0.0],
            "components": [
                {
                    "type": "TextLabel",
                    "text": "sentries: the red glow swells before each shot",
                    "fontSize": 0.5,
                    "color": "#FFFFFF",
                }
            ],
        }
    )
    # A fence of destructors around the field takes every bullet that flies
    # out of it (and any loose cube), so the showcase can run for ever.
    for name, position, size in (
        ("FenceFar", [0.0, 1.0, 42.0], [64, 12, 2]),
        ("FenceNear", [0.0, 1.0, -26.0], [64, 12, 2]),
        ("FenceLeft", [-31.0, 1.0, 8.0], [2, 12, 70]),
        ("FenceRight", [31.0, 1.0, 8.0], [2, 12, 70]),
    ):
        objs.append(
            {
                "name": name,
                "position": position,
                "components": [{"type": "BoxCollider", "isTrigger": True, "size": size}, {"type": "Destructor"}],
            }
        )
    objs.append(
        {
            "name": "Showcase",
            "components": [
                {"type": "WeaponShowcase", "_bullets": "Bullets", "_game": "Game", "_rigs": rigs, "_levels": levels}
            ],
        }
    )
    return {"objects": objs}


# Bosses that bring sentries along at their flanks (x beside the blocks,
# a little in front of them, facing the vehicle).
BOSS_SENTRIES = {"BossFortress": [(-2.7, -0.6)], "BossHive": [(2.7, -0.6)]}


def place_in_bosses():
    """Adds (or replaces) each listed boss template's "Sentries" child, keeping the file's own layout."""
    for boss, spots in BOSS_SENTRIES.items():
        path = "assets/templates/bosses/%s.json" % boss
        if not os.path.exists(path):
            continue
        text = open(path).read()
        d = json.loads(text)
        d["children"] = [c for c in d.get("children", []) if c.get("name") != "Sentries"]
        d["children"].append(
            {
                "name": "Sentries",
                "children": [
                    {"template": "enemies/Sentry", "name": "Sentry%d" % i, "position": [x, 0.0, z]}
                    for i, (x, z) in enumerate(spots)
                ],
            }
        )
        with open(path, "w") as f:
            json.dump(d, f, indent=1, ensure_ascii=False)
            if text.endswith("\n"):
                f.write("\n")


def main():
    body, barrel, rotor, pod = sentry_models()
    write_json("assets/templates/shooting/BulletSentry.json", enemy_bullet())
    write_json("assets/templates/shooting/ShieldFlash.json", shield_flash())
    for i in range(5):
        write_json("assets/templates/shooting/PropertyLaser%d.json" % i, laser(i))
    write_json("assets/templates/shooting/PropertyGuns.json", rig(pod))
    write_json("assets/templates/enemies/Sentry.json", sentry("Sentry", body, barrel, rotor, False))
    write_json("assets/templates/enemies/SentrySweep.json", sentry("SentrySweep", body, barrel, rotor, True))
    write_json("assets/scenes/WeaponShowcase.json", showcase())
    place_in_bosses()
    for path in write_models_once(MODELS, rewrite=ARGS.models):
        print("wrote", path)


if __name__ == "__main__":
    ARGS = toolcli.parse(__doc__, models=True)
    main()
