#!/usr/bin/env python3
"""Writes the player's vehicle and everything it looks like:

  assets/templates/vehicle/Vehicle.json    the vehicle (voxel models of the body and of the cannons per
                                           power-up level, shield, trails, fire, animator)
  assets/models/vehicle/*.vox              the first versions of those voxel models (only when missing,
                                           or all of them with --models)
  assets/templates/vehicle/LevelUpRed.json the burst shown when the damage upgrade rises
  assets/templates/vehicle/LevelUpBlue.json the burst shown when the fire-rate upgrade rises
  assets/animations/Vehicle*.json, DroneHover.json, ShieldSpin.json
  assets/scenes/VehicleShowcase.json       every weapon level side by side, for screenshots

Run from the repository root; the output is committed. The .vox models are
designer data from then on: edit them in a voxel editor (goxel), and this
script leaves them alone unless it is run with --models, which writes its own
versions over them. The power-up holders under "Bonuses" (the guns with their
shot patterns, muzzle flashes and sounds, and the ability holders) are written
here too; any other child of "Bonuses", root component or Player field this
script does not set is kept from the Vehicle.json it overwrites, so hand
edits there survive a re-run.

Layout: +z is forward, y up, the body stands on y = 0. The hull, the treads
and the turret are models of 0.15 voxels, the edge of the loose cubes, and
burst into one cube per voxel where it was drawn. Cannons, drones, belts and
the shield rings use finer voxels."""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from voxwrite import VoxGrid, write_models_once  # noqa: E402
import toolcli  # noqa: E402

ARGS = toolcli.parse(__doc__, models=True)

C = 0.15  # voxel edge of the body parts = the burst's cube edge
rng = random.Random(11)
MODELS = {}  # model name -> VoxGrid, written at the end (see VoxGrid.renderer)

SHIELD = "VehicleShield"


# Bullet colours per level of each weapon (kept in step with assets/config/Bonus*.json by check_levels()).
def bonus(name):
    with open("assets/config/%s.json" % name) as f:
        return json.load(f)


FRONT, SIDE, DRONES, LASER, SHIELD_BONUS = (
    bonus("BonusFrontShot"),
    bonus("BonusSideShot"),
    bonus("BonusDrons"),
    bonus("BonusLaser"),
    bonus("BonusShield"),
)


def r3(v):
    return [round(float(a), 4) for a in v]


def node(name, position=None, rotation=None, scale=None, components=None, children=None, active=None):
    n = {"name": name}
    if active is not None:
        n["active"] = active
    if position is not None and any(abs(a) > 1e-9 for a in position):
        n["position"] = r3(position)
    if rotation is not None and any(abs(a) > 1e-9 for a in rotation):
        n["rotation"] = r3(rotation)
    if scale is not None:
        n["scale"] = r3(scale)
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def shade(hexcol, amount):
    """The colour made lighter (amount > 0) or darker by a fraction."""
    r, g, b = (int(hexcol[i : i + 2], 16) for i in (1, 3, 5))
    f = lambda c: max(0, min(255, int(round(c + (255 - c) * amount if amount > 0 else c * (1 + amount)))))
    return "#%02X%02X%02X" % (f(r), f(g), f(b))


def jitter(hexcol, spread=0.05):
    """A slightly lighter or darker shade, in steps of 2 %, so a model's palette stays small."""
    return shade(hexcol, round(rng.uniform(-spread, spread) / 0.02) * 0.02)


def cube(name, position, size, material, color=None, rotation=None, shadows=True):
    """A plain mesh cube (the showcase's ground and track)."""
    comps = [{"type": "MeshRenderer", "mesh": "Cube", "material": material}]
    if not shadows:
        comps[0]["castShadows"] = False
    if color:
        comps.append({"type": "RendererColor", "color": color})
    if not isinstance(size, (list, tuple)):
        size = (size, size, size)
    return node(name, position, rotation, size, comps)


def burst_parts(path):
    """A body part that bursts: its own voxels become the loose cubes."""
    return [
        {"type": "BlockBuilder", "_model": path, "_cubeSize": C},
        {"type": "BlockSplitter", "_cubeTemplate": "voxel/LooseCube"},
    ]


# ---- Hull and treads ------------------------------------------------------------------------
HULL_BLUE, DECK_BLUE, BELLY = "#2F86F6", "#55A2FF", "#1D4F9E"
TREAD, TREAD_LIGHT, CLEAT, HUB = "#262B35", "#30363F", "#596273", "#8A93A3"
WHITE, WHITE_SHADE, HATCH = "#F4F7FB", "#D9E1EC", "#2F86F6"
GUN, GUN_LIGHT = "#3A4150", "#525B6C"
HEADLIGHT, TAILLIGHT = "#FFE27A", "#FF5A5A"
GRID = (-C / 2, 0.0, -C / 2)  # cell (i, j, k) of a body part is centred on (i C, (j + 1/2) C, k C)


def hull_model():
    m = VoxGrid("vehicle/Hull", C, GRID)
    for k in range(-6, 7):
        for i in range(-3, 4):
            m.cell(i, 1, k, jitter(BELLY, 0.04))
            if k == 6 and abs(i) == 2:
                m.cell(i, 2, k, HEADLIGHT, glow=True)
            elif k == -6 and abs(i) == 2:
                m.cell(i, 2, k, TAILLIGHT, glow=True)
            else:
                m.cell(i, 2, k, jitter(shade(HULL_BLUE, -0.12) if k in (6, -6) else HULL_BLUE))
    for k in range(-5, 6):
        for i in range(-3, 4):
            col = HULL_BLUE if abs(i) == 3 else DECK_BLUE
            if k <= -4 and abs(i) <= 1:  # engine grille behind the turret
                m.cell(i, 3, k, shade(GUN, 0.08 if (k + i) % 2 else 0))
                continue
            if k == 5 and abs(i) <= 2:  # a white stripe across the glacis
                col = WHITE
            m.cell(i, 3, k, jitter(col))
    return m


def tread_model():
    """One tread, shared by both sides; the road-wheel hubs show on its faces."""
    m = VoxGrid("vehicle/Tread", C, GRID)
    for k in range(-6, 7):
        for j in range(0, 3):
            if j == 0 and abs(k) == 6:
                continue  # rounded ends
            col = jitter(TREAD_LIGHT if (k + j) % 2 else TREAD, 0.03)
            if j == 1 and k in (-4, -2, 0, 2, 4):
                col = HUB
            m.cell(0, j, k, col)
    return m


def belt_model():
    """Cleats on the top run; the track animation slides them forward by one pitch."""
    m = VoxGrid("vehicle/Belt", 0.025)
    for k in range(-6, 6):
        m.box((0, 0.455, (k + 0.5) * C), (0.15, 0.03, 0.05), CLEAT)
    return m


def tread(side):
    name = "TreadL" if side < 0 else "TreadR"
    path = "Base/" + name
    return node(
        name,
        (4 * side * C, 0, 0),
        components=[TREAD_MODEL.renderer(MODELS)] + burst_parts(path),
        children=[node("Belt", components=[BELT_MODEL.renderer(MODELS, shadows=False)])],
    )


def track_mark(side):
    """Marks from the rear of a tread. They hang on the root, not on the base, so
    they stay and fade when the destroyed vehicle's base is hidden."""
    return node(
        "TrackMark" + ("L" if side < 0 else "R"),
        (4 * side * C, 0.03, -6.5 * C),
        components=[
            {
                "type": "TrailRenderer",
                "material": "TrackMark",
                "time": 1.1,
                "startWidth": 0.15,
                "endWidth": 0.12,
                "startColor": [0.12, 0.13, 0.16, 0.45],
                "endColor": [0.12, 0.13, 0.16, 0.0],
                "minVertexDistance": 0.2,
                "maxPoints": 48,
            }
        ],
    )


# ---- Cannons: one model per level, index = level ----------------------------------------------
def barrel(m, start, length, width, color=GUN, tip=None, tip_size=None, yaw=0.0):
    """Segments along +z (turned by `yaw` about `start`), then a glowing muzzle.
    Returns the muzzle's tip, where the shoot point goes."""
    t = math.radians(yaw)
    along = lambda d: (start[0] + d * math.sin(t), start[1], start[2] + d * math.cos(t))
    n = max(1, int(round(length / width)))
    for s in range(n):
        m.box(along(width * (s + 0.5)), (width, width, width), jitter(color, 0.04), yaw=yaw)
    end = width * n
    if tip:
        ts = tip_size or width * 1.25
        m.box(along(end + ts / 2), ts, tip, glow=True, yaw=yaw)
        end += ts
    return along(end + 0.02)


def shoot_point(name, position, yaw=0.0):
    return node(name, position, (0, yaw, 0))


def front_cannons():
    """On the turret's front face, larger and with more barrels per level."""
    colors = FRONT["_bulletColorOnLevel"]
    levels = []
    shapes = [  # (barrels as (x, y), barrel length, width, mantlet size)
        ([(0, 0)], 0.39, 0.13, (0.30, 0.2, 0.1)),
        ([(0, 0)], 0.52, 0.15, (0.36, 0.22, 0.12)),
        ([(-0.11, 0), (0.11, 0)], 0.48, 0.13, (0.44, 0.22, 0.12)),
        ([(-0.16, 0), (0, 0.02), (0.16, 0)], 0.52, 0.13, (0.54, 0.24, 0.13)),
        ([(-0.09, -0.07), (0.09, -0.07), (-0.09, 0.08), (0.09, 0.08)], 0.63, 0.14, (0.52, 0.36, 0.15)),
    ]
    for level, (barrels, length, width, mantlet) in enumerate(shapes):
        m = VoxGrid("vehicle/FrontCannon%d" % level, 0.03, (-0.015, -0.015, 0.0))
        m.box((0, 0, mantlet[2] / 2), mantlet, GUN_LIGHT)
        points = []
        for b, (bx, by) in enumerate(barrels):
            blen = length + (0.1 if level == 3 and bx == 0 else 0)
            tip = barrel(m, (bx, by, mantlet[2]), blen, width, tip=colors[level])
            points.append(shoot_point("ShootPoint%d" % b, tip))
        if level == 4:  # ammo boxes on the turret cheeks
            for sx in (-1, 1):
                m.box((sx * 0.43, -0.02, -0.2), (0.1, 0.2, 0.3), HULL_BLUE)
                m.box((sx * 0.43, 0.1, -0.1), 0.06, colors[level], glow=True)
        levels.append(node("Level%d" % level, active=(level == 0), components=[m.renderer(MODELS)], children=points))
    return node("FrontCannons", (0, 0.16, 2.5 * C), children=levels)


def side_cannons():
    """Pods on the hull's front corners with barrels aimed outwards; the diagonal shots leave their tips."""
    colors = SIDE["_bulletColorOnLevel"]
    levels = []
    shapes = [  # (angles, barrel length, width, pod size)
        ([35], 0.2, 0.08, 0.14),
        ([35], 0.3, 0.09, 0.16),
        ([25, 50], 0.27, 0.08, 0.18),
        ([22, 45], 0.36, 0.1, 0.22),
    ]
    for level, (angles, length, width, pod) in enumerate(shapes):
        m = VoxGrid("vehicle/SideCannon%d" % level, 0.025, (0.0, 0.6, 4.2 * C))
        points = []
        for side, label in ((-1, "L"), (1, "R")):
            mount = (side * 2.6 * C, 0.6, 4.2 * C)
            m.box((mount[0], mount[1] + pod / 2, mount[2]), pod, shade(HULL_BLUE, -0.2))
            for a, angle in enumerate(angles):
                yaw = side * angle
                t = math.radians(yaw)
                start = (
                    mount[0] + (pod / 2 - 0.02) * math.sin(t),
                    mount[1] + pod * 0.55,
                    mount[2] + (pod / 2 - 0.02) * math.cos(t),
                )
                tip = barrel(m, start, length, width, tip=colors[level], tip_size=width * 1.3, yaw=yaw)
                points.append(shoot_point("ShootPoint%s%d" % (label, a), tip, yaw))
        levels.append(node("Level%d" % level, active=False, components=[m.renderer(MODELS)], children=points))
    return node("SideCannons", children=levels)


def laser_cannons():
    """Emitters on the turret roof with a glowing lens, twin from level 2."""
    colors = LASER["_bulletColorOnLevel"]
    levels = []
    shapes = [  # (emitters x, housing length, width, coils)
        ([0], 0.3, 0.1, 0),
        ([0], 0.42, 0.12, 2),
        ([-0.11, 0.11], 0.36, 0.1, 1),
        ([-0.13, 0.13], 0.48, 0.12, 3),
    ]
    for level, (xs, length, width, coils) in enumerate(shapes):
        m = VoxGrid("vehicle/Laser%d" % level, 0.02, (-0.01, 0.0, -0.01))
        points = []
        for e, x in enumerate(xs):
            m.box((x, width / 2, 0), (width, width, length), GUN)
            for c in range(coils):
                m.box(
                    (x, width / 2, -length / 2 + (c + 1) * length / (coils + 1)),
                    (width * 1.3, width * 1.3, 0.03),
                    colors[level],
                    glow=True,
                )
            m.box((x, width / 2, length / 2 + 0.03), (width * 0.8, width * 0.8, 0.06), colors[level], glow=True)
            points.append(shoot_point("ShootPoint%d" % e, (x, width / 2, length / 2 + 0.08)))
        levels.append(node("Level%d" % level, active=False, components=[m.renderer(MODELS)], children=points))
    return node("LaserCannons", (0, 2 * C, 0.05), children=levels)


def drone_levels():
    """Little cube drones hovering beside the turret (the same model on both sides);
    level 0 is a plain cube with one gun. Their rotors spin on their own."""
    colors = DRONES["_bulletColorOnLevel"]
    d = 0.1
    levels = []
    for level in range(DRONES["_maxLevel"] + 1):
        w = 2 + (level >= 2)  # body cells across
        h = 1 + (level >= 3)
        m = VoxGrid("vehicle/Drone%d" % level, 0.025, (0.0, -d / 2, 0.0) if w % 2 == 0 else (-0.0125, -d / 2, 0.0))
        for i in range(w):
            for j in range(h):
                for k in range(2 + (level >= 1)):
                    x = (i - (w - 1) / 2) * d
                    m.box(
                        (x, j * d, (k - 0.5 - 0.5 * (level >= 1)) * d),
                        d,
                        jitter(WHITE if (i + j + k) % 2 else WHITE_SHADE, 0.02),
                    )
        top = (h - 0.5) * d
        front = (1 + (level >= 1)) * d / 2 + 0.02
        m.box((0, top - d / 2, front - 0.01), (d * 0.9, d * 0.5, 0.03), colors[level], glow=True)
        guns = [0] if level == 0 else [-0.06, 0.06] if level < 3 else [-0.08, 0.08]
        points = []
        for g, gx in enumerate(guns):
            tip = barrel(m, (gx, 0, front - 0.01), 0.08 + 0.03 * level, 0.05, tip=colors[level], tip_size=0.06)
            points.append(shoot_point("ShootPoint%d" % g, tip))
        if level >= 2:  # fins
            for sx in (-1, 1):
                m.box((sx * (w * d / 2 + 0.03), 0, -0.05), (0.05, 0.03 + 0.04 * h, 0.16), HULL_BLUE)
        rotor = VoxGrid("vehicle/DroneRotor%d" % level, 0.02, (-0.01, -0.01, -0.01))
        rotor.box((0, 0, 0), (0.36 + 0.06 * level, 0.02, 0.05), GUN)
        kids = [node("Rotor", (0, top + 0.03, 0), components=[rotor.renderer(MODELS, shadows=False)])] + points
        levels.append(node("Level%d" % level, active=False, components=[m.renderer(MODELS)], children=kids))
    return levels


def drones(side):
    name = "DronesL" if side < 0 else "DronesR"
    return node(
        name,
        (side * 1.0, 0.3, 0.05),
        components=[
            {
                "type": "SimpleAnimation",
                "clip": "DroneHover",
                "playAutomatically": True,
                "speed": 1.0 if side < 0 else 0.9,
            }
        ],
        children=[node("Hover", children=drone_levels())],
    )


def shield_models():
    """A ring of glowing cubes and a see-through dome per level, wider and brighter as it rises."""
    levels = []
    for level in range(SHIELD_BONUS["_maxLevel"] + 1):
        radius = 1.2 + 0.08 * level
        rings = [0.1] + ([0.55] if level >= 1 else []) + ([0.95] if level >= 3 else [])
        m = VoxGrid("vehicle/ShieldRing%d" % level, 0.02, (-0.01, 0.0, -0.01))
        for ri, y in enumerate(rings):
            n = 30
            r = radius * (1 - 0.12 * ri * ri)
            for s in range(n):
                if level < 2 and ri > 0 and s % 2:
                    continue  # a dashed upper ring on the low levels
                a = 2 * math.pi * s / n
                m.box(
                    (math.sin(a) * r, y, math.cos(a) * r),
                    (0.16, 0.07, 0.07),
                    "#7FE3FF",
                    glow=True,
                    yaw=math.degrees(a) + 90,
                )
        dome = node(
            "Dome",
            (0, 0.05, 0),
            scale=(2 * radius + 0.1, 1.9 + 0.1 * level, 2 * radius + 0.1),
            components=[
                {
                    "type": "MeshRenderer",
                    "mesh": "Sphere",
                    "material": SHIELD,
                    "castShadows": False,
                    "receiveShadows": False,
                },
                {"type": "RendererColor", "color": [0.45, 0.85, 1.0, 0.16 + 0.06 * level]},
            ],
        )
        spin = node("Spin", components=[m.renderer(MODELS, shadows=False)])
        levels.append(node("Level%d" % level, active=False, children=[spin, dome]))
    return node(
        "Shield",
        components=[{"type": "SimpleAnimation", "clip": "ShieldSpin", "playAutomatically": True}],
        children=levels,
    )


# ---- Turret ---------------------------------------------------------------------------------
TURRET_POS = (0, 0.6, -1 * C)


def turret_model():
    """White turret with the commander's hatch on top."""
    m = VoxGrid("vehicle/Turret", C, GRID)
    for i in range(-2, 3):
        for k in range(-2, 3):
            m.cell(i, 0, k, jitter(WHITE_SHADE, 0.03))
            if abs(i) == 2 and abs(k) == 2:
                continue  # chamfered roof corners
            m.cell(i, 1, k, jitter(WHITE, 0.02))
    m.cell(-1, 1, -1, HATCH)
    return m


HULL_MODEL, TREAD_MODEL, BELT_MODEL, TURRET_MODEL = hull_model(), tread_model(), belt_model(), turret_model()


# ---- Effects ----------------------------------------------------------------------------------
def fire_fx():
    return node(
        "FireFX",
        (0, 0.75, -0.2),
        (-90, 0, 0),
        active=False,
        components=[
            {
                "type": "ParticleBurst",
                "shape": "Cube",
                "material": "FxWhite",
                "startColor": "#FFB23F",
                "endColor": [0.25, 0.25, 0.28, 1.0],
                "startSize": 0.18,
                "endSize": 0.04,
                "minLifetime": 0.5,
                "maxLifetime": 0.9,
                "minSpeed": 0.8,
                "maxSpeed": 1.8,
                "spreadAngle": 25,
                "gravity": -0.15,
                "drag": 0.5,
                "spinSpeed": 200,
                "maxParticles": 64,
                "emissionRate": 40,
                "looping": True,
                "playOnAwake": True,
            }
        ],
    )


def level_up_fx(name, deep, light):
    cubes = {
        "type": "ParticleBurst",
        "shape": "Cube",
        "material": "FxWhite",
        "startColor": deep,
        "endColor": light,
        "startSize": 0.17,
        "endSize": 0.0,
        "minLifetime": 0.6,
        "maxLifetime": 1.1,
        "minSpeed": 3,
        "maxSpeed": 6,
        "spreadAngle": 30,
        "gravity": 1.0,
        "drag": 0.3,
        "maxParticles": 48,
        "burstCount": 40,
        "playOnAwake": True,
    }
    ring = {
        "type": "ParticleBurst",
        "shape": "Quad",
        "material": "FxStar",
        "startColor": light,
        "endColor": [1, 1, 1, 0],
        "startSize": 0.35,
        "endSize": 0.1,
        "minLifetime": 0.5,
        "maxLifetime": 0.8,
        "minSpeed": 3,
        "maxSpeed": 4,
        "spreadAngle": 90,
        "gravity": 0,
        "drag": 3,
        "maxParticles": 32,
        "burstCount": 28,
        "playOnAwake": True,
    }
    return {
        "name": name,
        "components": [{"type": "AutoDestroy", "_lifetime": 1.5}],
        "children": [
            node("Cubes", (0, 0.3, 0), (-90, 0, 0), components=[cubes]),
            node("Stars", (0, 0.35, 0), (-90, 0, 0), components=[ring]),
        ],
    }


# ---- Animation clips --------------------------------------------------------------------------
def key(t, v):
    return {"time": round(t, 4), "value": r3(v)}


def curve(path, position=None, rotation=None, scale=None):
    c = {"path": path}
    if position:
        c["position"] = [key(t, v) for t, v in position]
    if rotation:
        c["rotation"] = [key(t, v) for t, v in rotation]
    if scale:
        c["scale"] = [key(t, v) for t, v in scale]
    return c


def pose(body_pos=(0, 0, 0), body_rot=(0, 0, 0), body_scale=1.0, turret_rot=(0, 0, 0), turret_scale=1.0):
    return body_pos, body_rot, body_scale, turret_rot, turret_scale


def clip_from_poses(length, loop, poses):
    """poses: [(time, pose)]; the turret rides on top of the hull, so its height follows the hull's."""
    body_p, body_r, body_s, tur_p, tur_r, tur_s = [], [], [], [], [], []
    for t, (bp, br, bs, tr, ts) in poses:
        bs3 = bs if isinstance(bs, (list, tuple)) else (bs, bs, bs)
        ts3 = ts if isinstance(ts, (list, tuple)) else (ts, ts, ts)
        body_p.append((t, bp))
        body_r.append((t, br))
        body_s.append((t, bs3))
        tur_p.append((t, (TURRET_POS[0] + bp[0], TURRET_POS[1] * bs3[1] + bp[1], TURRET_POS[2] * bs3[2] + bp[2])))
        tur_r.append((t, tr))
        tur_s.append((t, ts3))
    return {
        "length": length,
        "loop": loop,
        "curves": [curve("Base/Body", body_p, body_r, body_s), curve("Turret", tur_p, tur_r, tur_s)],
    }


def clips():
    out = {}
    rest = pose()
    out["VehicleIdle"] = clip_from_poses(1.0, True, [(0, rest), (1.0, rest)])
    out["VehicleRun"] = clip_from_poses(
        0.5,
        True,
        [
            (0, rest),
            (0.12, pose((0, 0.022, 0), (-1.2, 0, 0), 1.0, (-0.6, 0, 0))),
            (0.25, pose((0, 0.004, 0), (0.4, 0, 0), 1.0, (0.5, 0, 0))),
            (0.37, pose((0, 0.018, 0), (-0.8, 0, 0), 1.0, (-0.3, 0, 0))),
            (0.5, rest),
        ],
    )
    out["VehicleLevelUp"] = clip_from_poses(
        0.42,
        False,
        [
            (0, rest),
            (0.08, pose((0, 0, 0), (0, 0, 0), (1.14, 0.82, 1.14), (0, 0, 0), (1.1, 0.85, 1.1))),
            (0.18, pose((0, 0.08, 0), (0, 0, 0), (0.92, 1.22, 0.92), (0, 0, 0), (0.92, 1.25, 0.92))),
            (0.3, pose((0, 0, 0), (0, 0, 0), (1.05, 0.95, 1.05), (0, 0, 0), (1.04, 0.96, 1.04))),
            (0.42, rest),
        ],
    )
    lean = 4.0
    for name, s in (("VehicleLeanLeft", -1), ("VehicleLeanRight", 1)):
        p = pose((s * 0.02, 0, 0), (0, s * 6, -s * lean), 1.0, (0, s * 4, -s * lean * 0.6))
        out[name] = clip_from_poses(0.5, True, [(0, p), (0.5, p)])
    pitch = C
    out["VehicleTracks"] = {
        "length": 0.12,
        "loop": True,
        "curves": [
            curve("TreadL/Belt", [(0, (0, 0, 0)), (0.12, (0, 0, pitch))]),
            curve("TreadR/Belt", [(0, (0, 0, 0)), (0.12, (0, 0, pitch))]),
        ],
    }
    out["DroneHover"] = {
        "length": 1.6,
        "loop": True,
        "curves": [
            curve(
                "Hover",
                [(0, (0, 0, 0)), (0.8, (0, 0.07, 0)), (1.6, (0, 0, 0))],
                [(0, (0, 0, -4)), (0.8, (0, 0, 4)), (1.6, (0, 0, -4))],
            )
        ]
        + [
            curve("Hover/Level%d/Rotor" % lv, rotation=[(0, (0, 0, 0)), (1.6, (0, 360 * 6, 0))])
            for lv in range(DRONES["_maxLevel"] + 1)
        ],
    }
    out["ShieldSpin"] = {
        "length": 6.0,
        "loop": True,
        "curves": [
            curve("Level%d/Spin" % lv, rotation=[(0, (0, 0, 0)), (6.0, (0, 360 * (1 if lv % 2 == 0 else -1), 0))])
            for lv in range(SHIELD_BONUS["_maxLevel"] + 1)
        ],
    }
    return out


def animator():
    def tr(frm, to, conds, duration=0.15, exit_time=None):
        t = {"from": frm, "to": to, "conditions": [{"parameter": p, "mode": m} for p, m in conds], "duration": duration}
        if exit_time is not None:
            t["hasExitTime"] = True
            t["exitTime"] = exit_time
        return t

    transitions = [
        tr("Any", "LevelUp", [("LevelUp", "If")], 0.05),
        tr("LevelUp", "Run", [("IsRun", "If")], 0.1, 1.0),
        tr("LevelUp", "Idle", [("IsRun", "IfNot")], 0.1, 1.0),
        tr("Idle", "Run", [("IsRun", "If")]),
        tr("Run", "Idle", [("IsRun", "IfNot")], 0.25),
    ]
    for turn, other in (("Left", "Right"), ("Right", "Left")):
        for frm in ("Idle", "Run"):
            transitions.append(tr(frm, turn + "Turn", [("Is%sTurn" % turn, "If")], 0.2))
        transitions.append(tr(turn + "Turn", other + "Turn", [("Is%sTurn" % other, "If")], 0.25))
        transitions.append(tr(turn + "Turn", "Run", [("Is%sTurn" % turn, "IfNot"), ("IsRun", "If")], 0.2))
        transitions.append(tr(turn + "Turn", "Idle", [("Is%sTurn" % turn, "IfNot"), ("IsRun", "IfNot")], 0.2))
    return {
        "type": "Animator",
        "defaultState": "Idle",
        "parameters": [
            {"name": "IsRun", "type": "Bool"},
            {"name": "IsLeftTurn", "type": "Bool"},
            {"name": "IsRightTurn", "type": "Bool"},
            {"name": "LevelUp", "type": "Trigger"},
        ],
        "states": [
            {"name": "Idle", "clip": "VehicleIdle"},
            {"name": "Run", "clip": "VehicleRun"},
            {"name": "LevelUp", "clip": "VehicleLevelUp"},
            {"name": "LeftTurn", "clip": "VehicleLeanLeft"},
            {"name": "RightTurn", "clip": "VehicleLeanRight"},
        ],
        "transitions": transitions,
    }


# ---- The vehicle ------------------------------------------------------------------------------
def base_node(with_builders=True):
    body = node(
        "Body",
        components=[HULL_MODEL.renderer(MODELS)] + (burst_parts("Base/Body") if with_builders else []),
        children=[side_cannons()],
    )
    treads = [tread(-1), tread(1)]
    if not with_builders:
        for t in treads:
            t["components"] = t["components"][:1]
    return node(
        "Base",
        components=[{"type": "SimpleAnimation", "clip": "VehicleTracks", "playAutomatically": False}],
        children=[body] + treads,
    )


def turret_node(with_builders=True):
    body = node(
        "Body", components=[TURRET_MODEL.renderer(MODELS)] + (burst_parts("Turret/Body") if with_builders else [])
    )
    kids = [body, front_cannons(), laser_cannons(), drones(-1), drones(1)]
    return node("Turret", TURRET_POS, children=kids)


def level_paths(prefix, count):
    return ["%s/Level%d" % (prefix, i) for i in range(count)]


def vehicle(previous):
    model = {
        "type": "ModelPlayerController",
        "_rootBaseCannons": level_paths("Turret/FrontCannons", FRONT["_maxLevel"] + 1),
        "_rootDiagonalCannons": level_paths("Base/Body/SideCannons", SIDE["_maxLevel"] + 1),
        "_rootLaserCannons": level_paths("Turret/LaserCannons", LASER["_maxLevel"] + 1),
        "_rootSatelliteCannonsLeft": level_paths("Turret/DronesL/Hover", DRONES["_maxLevel"] + 1),
        "_rootSatelliteCannonsRight": level_paths("Turret/DronesR/Hover", DRONES["_maxLevel"] + 1),
        "_rootShield": level_paths("Shield", SHIELD_BONUS["_maxLevel"] + 1),
    }
    # The body parts burst into their own voxels, in the models' colours.
    player = {
        "type": "Player",
        "Transform": ".",
        "_rigidbody": ".",
        "_baseTransform": "Base",
        "_turretTransform": "Turret",
        "_fireFX": "FireFX",
        "_modelController": ".",
        "_animationController": ".",
        "_blockBuilders": ["Base/Body", "Base/TreadL", "Base/TreadR", "Turret/Body"],
        "_cubesMaterials": [],
        "_trailRenderers": ["TrackMarkL", "TrackMarkR"],
        "_levelUpRedFX": "vehicle/LevelUpRed",
        "_levelUpBlueFX": "vehicle/LevelUpBlue",
    }
    components = [
        # Continuous: a flick moves it several units a step, through the track's thin walls otherwise.
        {
            "type": "Rigidbody",
            "mass": 5,
            "useGravity": False,
            "isKinematic": True,
            "drag": 0,
            "angularDrag": 0,
            "collisionDetectionMode": "Continuous",
        },
        {"type": "BoxCollider", "center": [0, 0.45, 0], "size": [1.4, 0.9, 1.9]},
        model,
        {"type": "AnimationPlayerController", "_animator": ".", "_animationTrack": "Base"},
        animator(),
        player,
    ]
    bonuses = None
    if previous:
        owned = {c["type"] for c in components}
        for c in previous.get("components", []):
            if c["type"] == "Player":
                for field, value in c.items():
                    player.setdefault(field, value)
            elif c["type"] not in owned:
                components.append(c)
        for ch in previous.get("children", []):
            if ch.get("name") == "Bonuses":
                bonuses = ch
    base, turret = base_node(), turret_node()
    holders = bonus_holders({"Base": base, "Turret": turret}, bonuses)
    player["_bonuses"] = ["Bonuses/" + h for h in HOLDER_ORDER]
    return {
        "name": "Player",
        "tag": "Player",
        "layer": "Player",
        "components": components,
        "children": [base, turret, shield_models(), holders, fire_fx(), track_mark(-1), track_mark(1)],
    }


# ---- Power-up holders -----------------------------------------------------------------------
# The guns fire from the ShootPoint objects of their cannon models, one shot pattern per level;
# the list order is the order offers are built in.
HOLDER_ORDER = ["FrontShot", "SideShot", "Drons", "Laser", "Ricochet", "Damage", "FireRate", "Shield"]
GUNS = {  # holder: (bonus asset, projectile template, cannon roots per level, recoiling model, sound, volume)
    "FrontShot": (
        "BonusFrontShot",
        "shooting/BulletFront",
        ["Turret/FrontCannons/Level%d"],
        "Turret/FrontCannons",
        "Ball",
        0.3,
    ),
    "SideShot": (
        "BonusSideShot",
        "shooting/BulletSide",
        ["Base/Body/SideCannons/Level%d"],
        "Base/Body/SideCannons",
        "Ball",
        0.22,
    ),
    "Drons": (
        "BonusDrons",
        "shooting/BulletDrone",
        ["Turret/DronesL/Hover/Level%d", "Turret/DronesR/Hover/Level%d"],
        None,
        "Ball",
        0.18,
    ),
    "Laser": ("BonusLaser", "shooting/LaserRay", ["Turret/LaserCannons/Level%d"], "Turret/LaserCannons", "Laser", 0.4),
}
ABILITIES = {"Ricochet": "BonusRicochet", "Damage": "BonusDamage", "FireRate": "BonusFireRate", "Shield": "BonusShield"}


def shoot_points(roots, path):
    """Paths of every shoot point (ShootPoint, ShootPoint0, ShootPointL1, ...) under the node at
    `path` (names from the vehicle root), in the order they are listed."""
    parts = path.split("/")
    n = {"children": [roots[parts[0]]]}
    for part in parts:
        n = next(ch for ch in n["children"] if ch["name"] == part)
    out = []

    def walk(node, p):
        for ch in node.get("children", []):
            q = p + "/" + ch["name"]
            if ch["name"].startswith("ShootPoint"):
                out.append(q)
            walk(ch, q)

    walk(n, path)
    return out


def muzzle_flash():
    """A few bright stars at the muzzles; the gun moves it to each point it fires and tints it."""
    return node(
        "Flash",
        components=[
            {
                "type": "ParticleBurst",
                "shape": "Quad",
                "material": "FxStar",
                "startColor": "#FFFFFF",
                "endColor": [1, 1, 1, 0],
                "startSize": 0.34,
                "endSize": 0.06,
                "minLifetime": 0.05,
                "maxLifetime": 0.11,
                "minSpeed": 0.6,
                "maxSpeed": 2.6,
                "spreadAngle": 28,
                "gravity": 0,
                "spinSpeed": 0,
                "maxParticles": 64,
            }
        ],
    )


def bonus_holders(roots, previous):
    kids = []
    for name in HOLDER_ORDER:
        if name in GUNS:
            asset, projectile, level_roots, gun, sound, volume = GUNS[name]
            levels = bonus(asset)["_maxLevel"] + 1
            variants = []
            for level in range(levels):
                points = []
                for r in level_roots:
                    points += shoot_points(roots, r % level)
                if not points:
                    raise SystemExit("%s: level %d has no ShootPoint" % (name, level))
                variants.append({"_shootPoint": points})
            comp = {
                "type": "LaserBonusController" if name == "Laser" else "WeaponBonusController",
                "_type": name,
                "_bonus": asset,
                "_bulletTemplate": projectile,
                "_shootFX": "Bonuses/" + name + "/Flash",
                "_shootSound": sound,
                "_soundLevel": volume,
                "_shootVariants": variants,
                "_noShootLayers": ["Walls", "Bounds", "Blocks"],
            }
            if gun:
                comp["_gun"] = gun
            kids.append(node(name, components=[comp], children=[muzzle_flash()]))
        else:
            kids.append(
                node(name, components=[{"type": "AbilityBonusController", "_type": name, "_bonus": ABILITIES[name]}])
            )
    made = {k["name"] for k in kids}
    for ch in (previous or {}).get("children", []):
        if ch.get("name") not in made:
            kids.append(ch)
    return node("Bonuses", children=kids)


def model_only(levels, position):
    """The vehicle's looks without physics or behaviour, with one level shown per group
    (for the showcase scene). levels: group -> level, -1 hides the group."""
    base, turret, shield = base_node(False), turret_node(False), shield_models()

    def show(root, group_path, level):
        n = root
        for part in group_path:
            n = next(ch for ch in n["children"] if ch["name"] == part)
        for ch in n["children"]:
            ch["active"] = ch["name"] == "Level%d" % level

    show(turret, ["FrontCannons"], levels.get("front", -1))
    show(base, ["Body", "SideCannons"], levels.get("side", -1))
    show(turret, ["LaserCannons"], levels.get("laser", -1))
    show(turret, ["DronesL", "Hover"], levels.get("drones", -1))
    show(turret, ["DronesR", "Hover"], levels.get("drones", -1))
    show({"children": [shield]}, ["Shield"], levels.get("shield", -1))
    base["components"][0]["playAutomatically"] = True
    return node("Vehicle", position, components=[animator()], children=[base, turret, shield])


def showcase():
    objects = [
        node(
            "Main Camera",
            (0, 13.5, -5.2),
            (56, 0, 0),
            components=[{"type": "Camera", "fieldOfView": 52, "farClipPlane": 120, "backgroundColor": "#8EC5E8"}],
        ),
        node(
            "Sun",
            (0, 10, 0),
            (50, 35, 0),
            components=[
                {
                    "type": "Light",
                    "color": "#FFF4E0",
                    "intensity": 0.9,
                    "ambientColor": "#7C8799",
                    "shadowDistance": 40,
                    "shadowStrength": 0.6,
                }
            ],
        ),
        cube("Ground", (0, -0.6, 10), (60, 1, 80), "Ground"),
        cube("Track", (0, -0.1, 10), (7.6, 0.2, 60), "Track"),
    ]
    objects[2]["scale"], objects[3]["scale"] = [60, 1, 80], [7.6, 0.2, 60]
    # Column x, row z; the vehicle in slot n shows level n of every group (clamped to the group's top).
    slots = [(-1.75, 0.0), (1.75, 0.0), (-1.75, 4.2), (1.75, 4.2), (-1.75, 8.4), (1.75, 8.4)]
    tops = {
        "front": FRONT["_maxLevel"],
        "side": SIDE["_maxLevel"],
        "laser": LASER["_maxLevel"],
        "drones": DRONES["_maxLevel"],
        "shield": SHIELD_BONUS["_maxLevel"],
    }
    for n, (x, z) in enumerate(slots):
        if n == 0:
            levels = {"front": 0}
            label = "start"
        else:
            lv = n - 1
            levels = {g: min(lv, top) for g, top in tops.items()}
            label = "level %d" % lv
        v = model_only(levels, (x, 0, z))
        v["name"] = "Vehicle%d" % n
        animate = n % 2 == 1
        v["components"][0]["defaultState"] = "Run" if animate else "Idle"
        objects.append(v)
        objects.append(
            node(
                "Label%d" % n,
                (x, 0.02, z - 1.75),
                (90, 0, 0),
                components=[{"type": "TextLabel", "text": label, "fontSize": 0.42, "color": "#FFFFFF"}],
            )
        )
    objects.append(
        node(
            "Caption",
            components=[
                {
                    "type": "ScreenText",
                    "text": "<b>vehicle</b> <color=#FFD54A>every weapon level</color>",
                    "fontSize": 34,
                    "alignment": "UpperCenter",
                    "offset": [0, 30],
                    "color": "#FFFFFF",
                }
            ],
        )
    )
    return {"objects": objects}


def check_levels():
    for name, b in (("BonusFrontShot", FRONT), ("BonusSideShot", SIDE), ("BonusLaser", LASER), ("BonusDrons", DRONES)):
        n = b["_maxLevel"] + 1
        for field in ("_damageMultOnLevel", "_fireRateMultOnLevel", "_bulletScaleMultOnLevel", "_bulletColorOnLevel"):
            if len(b[field]) != n:
                raise SystemExit(
                    "%s: %s has %d entries, the levels 0..%d need %d" % (name, field, len(b[field]), n - 1, n)
                )


# ---- Writing --------------------------------------------------------------------------------
def compact(v):
    return json.dumps(v, separators=(", ", ": "))


def dump_node(n, indent):
    """A node per line when it has no children, so the file stays readable and diffable."""
    pad = " " * indent
    if "children" not in n:
        return pad + compact(n)
    head = {k: v for k, v in n.items() if k not in ("components", "children")}
    lines = [pad + "{" + compact(head)[1:-1] + ","]
    if n.get("components"):
        lines.append(pad + ' "components": [')
        lines.append(",\n".join(pad + "  " + compact(c) for c in n["components"]))
        lines.append(pad + " ],")
    lines.append(pad + ' "children": [')
    lines.append(",\n".join(dump_node(c, indent + 2) for c in n["children"]))
    lines.append(pad + " ]}")
    return "\n".join(lines)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text + "\n")


def write_models(rewrite):
    """The first versions of the models; from then on they are the designers' (see the README)."""
    for path in write_models_once(MODELS, rewrite):
        print("wrote", path)


def main():
    check_levels()
    path = "assets/templates/vehicle/Vehicle.json"
    previous = None
    if os.path.exists(path):
        with open(path) as f:
            previous = json.load(f)
    write(path, dump_node(vehicle(previous), 0))
    write("assets/templates/vehicle/LevelUpRed.json", dump_node(level_up_fx("LevelUpRed", "#FF3B3B", "#FFC23F"), 0))
    write("assets/templates/vehicle/LevelUpBlue.json", dump_node(level_up_fx("LevelUpBlue", "#2F6BFF", "#9FE8FF"), 0))
    for name, clip in clips().items():
        write("assets/animations/%s.json" % name, json.dumps(clip, indent=1))
    scene = showcase()
    write(
        "assets/scenes/VehicleShowcase.json",
        '{"objects": [\n' + ",\n".join(dump_node(o, 1) for o in scene["objects"]) + "\n]}",
    )
    write_models(ARGS.models)


if __name__ == "__main__":
    main()
