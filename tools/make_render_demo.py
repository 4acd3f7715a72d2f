#!/usr/bin/env python3
"""Writes assets/scenes/RenderDemo.json: the scene that shows the renderer's
look (lit track, a few hundred cubes, labelled blocks, a sprite, particles,
screen text) and a row of voxel blocks that burst into pooled physical cubes
half a second in. Run from the repository root; the output is committed."""
import json
import math
import random

import toolcli

toolcli.parse(__doc__)

random.seed(7)
objects = []


def node(name, position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1), components=(), children=(), tag=None):
    n = {
        "name": name,
        "position": list(position),
        "rotation": list(rotation),
        "scale": list(scale),
        "components": list(components),
    }
    if children:
        n["children"] = list(children)
    if tag:
        n["tag"] = tag
    return n


def cube(name, position, scale, material, color=None, rotation=(0, 0, 0)):
    c = {"type": "MeshRenderer", "mesh": "Cube", "material": material}
    comps = [c]
    if color:
        comps.append({"type": "RendererColor", "color": color})
    return node(name, position, rotation, scale, comps)


objects.append(
    node(
        "Main Camera",
        (0, 7.5, -8.5),
        (32, 0, 0),
        tag="MainCamera",
        components=[{"type": "Camera", "fieldOfView": 60, "farClipPlane": 120, "backgroundColor": "#8EC5E8"}],
    )
)
objects.append(
    node(
        "Sun",
        (0, 10, 0),
        (50, 40, 0),
        components=[
            {
                "type": "Light",
                "color": "#FFF4E0",
                "intensity": 0.9,
                "ambientColor": "#7C8799",
                "shadowDistance": 50,
                "shadowStrength": 0.6,
            }
        ],
    )
)


def solid(n, layer):
    n["components"].append({"type": "BoxCollider"})
    n["layer"] = layer
    return n


# The track: a long slab with bright edges on grass; loose cubes land on it
# and bounce off the edges.
objects.append(solid(cube("Ground", (0, -0.6, 40), (80, 1, 140), "Ground"), "Default"))
objects.append(solid(cube("Track", (0, -0.1, 40), (7, 0.2, 120), "Track"), "Track"))
objects.append(solid(cube("EdgeLeft", (-3.6, 0.05, 40), (0.3, 0.3, 120), "TrackEdge"), "Walls"))
objects.append(solid(cube("EdgeRight", (3.6, 0.05, 40), (0.3, 0.3, 120), "TrackEdge"), "Walls"))
for i in range(0, 120, 4):
    objects.append(cube("Stripe%d" % i, (0, 0.005, i - 18), (0.15, 0.02, 1.6), "TrackEdge"))

palette = ["#FF595E", "#FFCA3A", "#8AC926", "#1982C4", "#6A4C93", "#FF924C", "#52D1DC"]

# The vehicle: a body of small cubes.
vehicle = []
size = 0.22
for x in range(-3, 4):
    for z in range(-4, 5):
        for y in range(0, 3):
            if y == 2 and (abs(x) > 2 or abs(z) > 2):
                continue
            col = "#2E86DE" if y < 2 else "#F5F6FA"
            if y == 0 and abs(x) == 3:
                col = "#222831"
            vehicle.append(cube("c", (x * size, y * size + size / 2, z * size), (size * 0.96,) * 3, "Cubes", col))
objects.append(node("Vehicle", (0, 0, -2), children=vehicle, components=[]))

# Blocks with hit-point labels, in rows ahead.
labels = ["12.3K", "850", "1.2M", "47", "3.5K", "999", "25.6K", "7"]
colors = ["#FF595E", "#FFCA3A", "#8AC926", "#1982C4", "#6A4C93", "#FF924C", "#52D1DC", "#F72585"]
for row in range(2):
    for i in range(4):
        k = row * 4 + i
        x = -2.55 + i * 1.7
        z = 6 + row * 6
        label = {
            "name": "Label",
            "position": [0, 0, -0.51],
            "components": [{"type": "TextLabel", "text": labels[k], "fontSize": 0.55, "color": "#FFFFFF"}],
        }
        label["scale"] = [1 / 1.5, 1 / 1.5, 1]  # undo the block's scale for the text
        block = node(
            "Block%d" % k,
            (x, 0.75, z),
            (0, 0, 0),
            (1.5, 1.5, 1.5),
            components=[
                {"type": "MeshRenderer", "mesh": "Cube", "material": "Blocks"},
                {"type": "RendererColor", "color": colors[k]},
            ],
            children=[label],
        )
        objects.append(solid(block, "Blocks"))

# Loose cubes scattered over the track, as after a burst.
for i in range(260):
    a = random.uniform(0, 2 * math.pi)
    r = random.uniform(0.5, 3.2)
    x = max(-3.2, min(3.2, math.cos(a) * r))
    z = 22 + math.sin(a) * r * 2.2 + random.uniform(-1, 1)
    s = random.uniform(0.15, 0.3)
    y = s / 2 + (random.random() < 0.25) * random.uniform(0.2, 2.5)
    objects.append(
        cube(
            "Loose",
            (round(x, 3), round(y, 3), round(z, 3)),
            (round(s, 3),) * 3,
            "Cubes",
            random.choice(palette),
            (round(random.uniform(0, 90)), round(random.uniform(0, 90)), 0),
        )
    )

# Voxel blocks that burst as if shot, a little apart in time, into pooled
# loose cubes of their own colour. The pool is warm for all of them.
objects.append(
    node(
        "Pool",
        components=[{"type": "RixPool", "templateDatas": [{"template": "voxel/LooseCube", "initPoolSize": 700}]}],
    )
)
objects.append(node("Cubes", components=[{"type": "CubesCleaner"}]))
burst_colors = ["#F72585", "#FFCA3A", "#52D1DC", "#8AC926", "#FF924C", "#1982C4"]
for i in range(6):
    x = -2.5 + i * 1.0
    model = cube("Model", (0, 0.375, 0), (0.75, 0.75, 0.75), "Blocks", burst_colors[i])
    objects.append(
        node(
            "VoxelBlock%d" % i,
            (x, 0, 2.0 + (i % 2) * 0.8),
            (0, 0, 0),
            components=[
                {"type": "BlockBuilder"},
                {"type": "BlockSplitter", "_cubeTemplate": "voxel/LooseCube", "_destroyAfterSplit": True},
                {
                    "type": "DemoBurst",
                    "_delay": 0.5 + 0.08 * i,
                    "_force": 1.25 + 0.05 * (i % 3),
                    "_cubesParent": "Cubes",
                },
            ],
            children=[model],
        )
    )

# A sprite and a spark burst.
objects.append(
    node(
        "Coin",
        (2.6, 1.3, 2.0),
        components=[{"type": "SpriteRenderer", "sprite": "Star", "color": "#FFD54A", "billboard": True}],
    )
)
objects.append(
    node(
        "Sparks",
        (-2.6, 0.4, -1.2),
        (-90, 0, 0),
        components=[
            {
                "type": "ParticleBurst",
                "shape": "Cube",
                "material": "Sparks",
                "startSize": 0.14,
                "endSize": 0.03,
                "minSpeed": 2,
                "maxSpeed": 4.5,
                "spreadAngle": 50,
                "gravity": 0.7,
                "minLifetime": 1.4,
                "maxLifetime": 2.4,
                "emissionRate": 40,
                "looping": True,
                "playOnAwake": True,
                "burstCount": 30,
            }
        ],
    )
)

# A runner weaving in front of the vehicle, leaving a trail, with soft glow dots.
objects.append(
    node(
        "Runner",
        (-2.4, 0.35, 3.0),
        scale=(0.3, 0.3, 0.3),
        components=[
            {"type": "MeshRenderer", "mesh": "Cube", "material": "Cubes"},
            {"type": "RendererColor", "color": "#F72585"},
            {"type": "SimpleAnimation", "clip": "DemoWeave"},
            {
                "type": "TrailRenderer",
                "material": "Trail",
                "time": 0.6,
                "startWidth": 0.25,
                "endWidth": 0.02,
                "startColor": "#F72585CC",
                "endColor": "#FFFFFF00",
            },
        ],
    )
)
objects.append(
    node(
        "Glow",
        (0.9, 1.6, 3.5),
        (-90, 0, 0),
        components=[
            {
                "type": "ParticleBurst",
                "shape": "Quad",
                "material": "Glow",
                "startColor": "#7CF5FF",
                "endColor": "#FFFFFF00",
                "startSize": 0.5,
                "endSize": 0.1,
                "minSpeed": 0.5,
                "maxSpeed": 1.5,
                "spreadAngle": 40,
                "gravity": -0.05,
                "minLifetime": 1.0,
                "maxLifetime": 2.0,
                "emissionRate": 12,
                "looping": True,
                "playOnAwake": True,
            }
        ],
    )
)

objects.append(
    node(
        "Caption",
        components=[
            {
                "type": "ScreenText",
                "text": "<b>cubedrive</b> <color=#FFD54A>render demo</color>",
                "fontSize": 40,
                "alignment": "UpperCenter",
                "offset": [0, 30],
                "color": "#FFFFFF",
            }
        ],
    )
)
objects.append(
    node(
        "Coins",
        components=[
            {
                "type": "ScreenText",
                "text": "<color=#FFD54A>12.3K</color> coins",
                "fontSize": 30,
                "alignment": "UpperRight",
                "offset": [24, 90],
                "color": "#FFFFFF",
            }
        ],
    )
)

with open("assets/scenes/RenderDemo.json", "w") as f:
    json.dump({"objects": objects}, f, indent=None, separators=(",", ":"))
    f.write("\n")
