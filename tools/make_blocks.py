#!/usr/bin/env python3
"""Writes the block template and the meshes of its variants.

    python3 tools/make_blocks.py

Outputs (re-run after editing this script, never edit them by hand):
  assets/templates/blocks/Block.json   the pooled block: Block3D, labels, cubes, colliders, obstacle
  assets/meshes/BlockSpikes.json       the thorns on a Thorn block's top
  assets/meshes/BlockGun.json          the turret on a Gun block's top

The block is one unit on each side and stands on its origin. Its visible part
("Visual") sits at its centre, so the squash of a hit scales it about the
centre and the top label rests at 0.51 above it (1.03 over a gun). The body is
one textured cube whose 5 x 5 tiles per face show the small cubes it bursts
into (125 records of 0.2 in the voxel builder), so a block costs one instance
of one batch however many there are.
"""
import json
import os
import toolcli

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def pyramid(cx, cz, half, height, y0):
    """Four sides of a square pyramid on y = y0 (no base: it sits on the block)."""
    a = [cx - half, y0, cz - half]
    b = [cx + half, y0, cz - half]
    c = [cx + half, y0, cz + half]
    d = [cx - half, y0, cz + half]
    top = [cx, y0 + height, cz]
    # Clockwise seen from outside, in the left-handed world (+z forward).
    return [a, top, b], [b, top, c], [c, top, d], [d, top, a]


def spikes_mesh():
    verts, tris = [], []
    for x in (-0.25, 0.25):
        for z in (-0.25, 0.25):
            for face in pyramid(x, z, 0.17, 0.42, 0.0):
                base = len(verts)
                verts.extend(face)
                tris.extend([base, base + 1, base + 2])
    return {"vertices": verts, "triangles": tris}


def gun_mesh():
    # A squat turret with a barrel towards the vehicle (-z).
    return {
        "boxes": [
            {"center": [0, 0.06, 0], "size": [0.62, 0.12, 0.62]},
            {"center": [0, 0.22, 0.02], "size": [0.42, 0.22, 0.42]},
            {"center": [0, 0.24, -0.38], "size": [0.13, 0.13, 0.46]},
            {"center": [0, 0.24, -0.62], "size": [0.19, 0.19, 0.08]},
        ]
    }


def label(name, position, rotation, size):
    return {
        "name": name,
        "position": position,
        "rotation": rotation,
        "components": [{"type": "TextLabel", "text": "0", "fontSize": size, "color": "#FFFFFF"}],
    }


def block_template():
    visual = {
        "name": "Visual",
        "position": [0, 0.5, 0],
        "children": [
            {"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "BlockVoxel"}]},
            {
                "name": "Thorn",
                "position": [0, 0.5, 0],
                "active": False,
                "components": [{"type": "MeshRenderer", "mesh": "BlockSpikes", "material": "ThornDark"}],
            },
            {
                "name": "Gun",
                "position": [0, 0.5, 0],
                "active": False,
                "components": [{"type": "MeshRenderer", "mesh": "BlockGun", "material": "VehicleDark"}],
            },
            # The front faces the vehicle and the camera behind it; the top
            # label lies on the top face, reading away from the camera.
            label("Front", [0, 0, -0.505], [0, 0, 0], 0.5),
            label("Top", [0, 0.51, 0], [90, 0, 0], 0.46),
        ],
    }
    # On the Hazards layer, which meets only the vehicle and the shots
    # (the laser enters it): loose cubes flying past cost no trigger pairs.
    trigger = {
        "name": "Trigger",
        "layer": "Hazards",
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.5, 0], "size": [1.06, 1.0, 1.06]},
            {"type": "Obstacle"},
        ],
    }
    fx = {
        "name": "DamageFX",
        "position": [0, 0.5, -0.5],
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
    }
    return {
        "name": "Block",
        "tag": "Block",
        "layer": "Blocks",
        "components": [
            {
                "type": "Block3D",
                "_renderersModels": ["Visual/Body"],
                "_collider": ".",
                "_damageTrigger": "Trigger",
                "_blockThorn": "Visual/Thorn",
                "_blockGun": "Visual/Gun",
                "_texts": ".",
                "_blockLayer": ["Blocks"],
                "_damageFX": "DamageFX",
                "_visualGO": "Visual",
                "_obstacle": "Trigger",
            },
            {
                "type": "BlockTexts",
                "_frontCanvas": "Visual/Front",
                "_topCanvas": "Visual/Top",
                "_texts": ["Visual/Front", "Visual/Top"],
            },
            {"type": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 1, 1]},
            {"type": "BlockBuilder", "_cubeSize": 0.2},
            {"type": "BlockSplitter", "_cubeTemplate": "voxel/LooseCube"},
        ],
        "children": [visual, trigger, fx],
    }


def main():
    write("assets/meshes/BlockSpikes.json", spikes_mesh())
    write("assets/meshes/BlockGun.json", gun_mesh())
    write("assets/templates/blocks/Block.json", block_template())


if __name__ == "__main__":
    toolcli.parse(__doc__)
    main()
