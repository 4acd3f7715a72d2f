#!/usr/bin/env python3
"""Writes the moving obstacles and the scenery beside the track:

  assets/templates/obstacles/SwingBar.json   a spiked bar sliding across half the track on a rail
  assets/templates/obstacles/SpinBlade.json  a two-bladed spinner that turns and shifts across a lane
  assets/templates/scenery/*.json            trees, bushes, rocks and cottages of cubes for the template spawner
  assets/materials/Props.json                the one material of every prop cube
  assets/templates/levels/Level01.json       only its objects "MovingHazards", "GroundFar",
                                             "SceneryStart" and "SceneryAhead" (replaced by
                                             name, or appended; everything else is kept)

Run from the repository root; the output is committed.

Every prop is made of the built-in Cube mesh and a handful of shared
materials, so the renderer draws all copies of a material in one instanced
call. Each scenery template carries one trigger box on the "Scenery" layer
(which collides with nothing) so the spawner can keep copies apart.

The obstacles are rigs: a static root with the rail drawn on the track, and a
moving child with a kinematic Rigidbody (its solid box pushes loose cubes),
a MovingObstacle and, on a grandchild, the Obstacle trigger that costs the
vehicle a shield or the run."""
import json
import os

# Every prop cube shares one material and carries its colour as a
# per-renderer override, so all of them, obstacles and scenery alike, are
# one instanced batch: the scenery adds a draw call or two, not one per
# colour.
PROPS = "Props"
COLORS = {
    "Steel": "#9AA5B1", "SteelDark": "#434B57", "Hazard": "#F2C230", "Thorn": "#E63946",
    "Bark": "#7A5232", "Leaves": "#58A95E", "LeavesDark": "#3D8249", "Rock": "#8F949B", "RockDark": "#6E737A",
    "Wall": "#E4D6BC", "Roof": "#B85440", "Window": "#5B83AD",
}


def r(v):
    return [round(float(a), 4) for a in v]


def cube(name, pos, scale, color, rot=None):
    node = {"name": name, "position": r(pos), "scale": r(scale),
            "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": PROPS},
                           {"type": "RendererColor", "color": COLORS[color]}]}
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
        "name": name, "layer": "Enemy",
        "components": [
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "BoxCollider", "center": [0, 0.45, 0], "size": r(collider_size)},
            {"type": "AudioSource", "spatialBlend": 1, "minDistance": 5, "maxDistance": 32, "volume": 0.55},
            dict({"type": "MovingObstacle", "_playSoundOnForward": True, "_playSoundOnBack": True,
                  "_forwardSound": sound, "_backSound": sound}, **mover),
        ],
        "children": [
            {"name": "Hazard", "layer": "Enemy", "components": [
                {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.45, 0], "size": r(hazard_size)},
                {"type": "Obstacle", "_damage": 1}]},
        ] + visuals,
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
    bar = moving("Bar", {"isMoving": True, "movePeriod": 1.3, "_forwardPause": 0.45, "_backwardPause": 0.45,
                         "moveAmplitude": [amp, 0, 0]},
                 (length, 0.5, 0.5), (length, 0.9, 0.55), visuals, "Swing")
    return {"name": "SwingBar", "children": [rail(length + 2 * amp + 0.3), bar]}


def spin_blade():
    span, amp = 2.8, 0.8
    visuals = [cube("Hub", (0, 0.45, 0), (0.5, 0.6, 0.5), "Hazard"),
               cube("Cap", (0, 0.8, 0), (0.3, 0.12, 0.3), "SteelDark")]
    for side in (-1, 1):
        for k in range(3):
            x = side * (0.45 + 0.34 * k)
            visuals.append(cube("Blade", (x, 0.45, 0), (0.32, 0.3, 0.36 - 0.06 * k), "Steel" if k % 2 == 0 else "SteelDark"))
        visuals.append(cube("Tip", (side * (span / 2 - 0.08), 0.45, 0), (0.2, 0.24, 0.2), "Thorn", rot=(45, 0, 0)))
        # Saw teeth on the leading edge of each blade (the blade turns anticlockwise seen from above).
        for k in range(3):
            x = side * (0.5 + 0.34 * k)
            visuals.append(cube("Tooth", (x, 0.45, side * 0.2), (0.13, 0.13, 0.13), "Thorn", rot=(0, 45, 0)))
    blade = moving("Blade", {"isRotating": True, "rotateSpeed": 160, "rotateAxis": [0, 1, 0],
                             "isMoving": True, "movePeriod": 1.7, "_forwardPause": 0.7, "_backwardPause": 0.7,
                             "moveAmplitude": [amp, 0, 0]},
                   (span, 0.32, 0.4), (span, 0.8, 0.5), visuals, "Blade")
    return {"name": "SpinBlade", "children": [rail(span + 2 * amp), blade]}


# --- scenery --------------------------------------------------------------------

def scenery(name, footprint, height, children):
    return {"name": name, "layer": "Scenery",
            "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, height / 2, 0],
                            "size": r((footprint[0], height, footprint[1]))}],
            "children": children}


def tree_round():
    return scenery("TreeRound", (2.4, 2.4), 4.8, [
        cube("Trunk", (0, 0.8, 0), (0.5, 1.6, 0.5), "Bark"),
        cube("Crown", (0, 2.3, 0), (2.2, 1.5, 2.2), "Leaves"),
        cube("Crown", (0.15, 3.3, -0.1), (1.6, 0.9, 1.6), "LeavesDark", rot=(0, 20, 0)),
        cube("Crown", (-0.05, 4.05, 0.05), (0.9, 0.6, 0.9), "Leaves", rot=(0, 40, 0)),
    ])


def tree_pine():
    kids = [cube("Trunk", (0, 0.5, 0), (0.4, 1.0, 0.4), "Bark")]
    for k, (w, y) in enumerate([(2.0, 1.3), (1.55, 2.2), (1.1, 3.05), (0.6, 3.8)]):
        kids.append(cube("Tier", (0, y, 0), (w, 0.75, w), "LeavesDark" if k % 2 == 0 else "Leaves", rot=(0, 45 * k, 0)))
    return scenery("TreePine", (2.0, 2.0), 4.2, kids)


def rocks():
    return scenery("Rocks", (2.6, 2.0), 1.4, [
        cube("Rock", (0, 0.45, 0), (1.4, 0.9, 1.2), "Rock", rot=(0, 18, 0)),
        cube("Rock", (0.85, 0.3, 0.35), (0.8, 0.6, 0.7), "RockDark", rot=(0, -25, 8)),
        cube("Rock", (-0.7, 0.22, -0.45), (0.6, 0.44, 0.55), "RockDark", rot=(6, 40, 0)),
        cube("Rock", (0.1, 1.0, 0.05), (0.7, 0.35, 0.6), "RockDark", rot=(0, 50, 0)),
    ])


def house():
    k = 0.72  # a cottage: smaller than the trees are tall
    kids = [cube("Walls", (0, 1.1 * k, 0), (3.0 * k, 2.2 * k, 2.6 * k), "Wall")]
    for w, d, y in [(3.3, 2.9, 2.35), (2.5, 2.1, 2.65), (1.6, 1.3, 2.95), (0.7, 0.5, 3.2)]:
        kids.append(cube("Roof", (0, y * k, 0), (w * k, 0.3 * k, d * k), "Roof"))
    for x in (-0.8, 0.8):
        for z in (-1.31, 1.31):
            kids.append(cube("Window", (x * k, 1.35 * k, z * k), (0.55 * k, 0.55 * k, 0.04), "Window"))
    kids.append(cube("Door", (1.51 * k, 0.6 * k, 0.3 * k), (0.04, 1.2 * k, 0.6 * k), "Bark"))
    kids.append(cube("Chimney", (0.9 * k, 3.1 * k, -0.5 * k), (0.35 * k, 0.8 * k, 0.35 * k), "RockDark"))
    return scenery("House", (3.3 * k, 2.9 * k), 3.5 * k, kids)


def bush():
    return scenery("Bushes", (2.0, 1.6), 1.0, [
        cube("Bush", (0, 0.35, 0), (0.9, 0.7, 0.9), "Leaves", rot=(0, 15, 0)),
        cube("Bush", (0.7, 0.28, 0.3), (0.7, 0.56, 0.7), "LeavesDark", rot=(0, 40, 0)),
        cube("Bush", (-0.6, 0.25, -0.25), (0.6, 0.5, 0.6), "LeavesDark", rot=(0, -20, 0)),
    ])


# --- the level ------------------------------------------------------------------

# Round trees are listed twice: the commonest. Nothing tall: the camera looks
# down the track from low behind the vehicle, and a tall house beside the
# track would hide the track's edge ahead.
SCENERY = ["scenery/TreeRound", "scenery/TreePine", "scenery/TreeRound", "scenery/Rocks", "scenery/House",
           "scenery/Bushes"]


def spawner(name, area_pos, area_size, fields, follow_camera):
    # The road and its walls (3.9 either side of the middle) plus the
    # spawner's own 2.2 of room stay clear along the whole area, even where
    # no track stands yet: the boss fight's endless pieces jump ahead onto
    # ground the band may already have filled.
    road = {"name": "Road", "components": [
        {"type": "BoxCollider", "enabled": False, "size": r((2 * (3.9 + 2.2), 0, area_size[2]))}]}
    area = {"name": "Area", "position": r(area_pos), "components": [
        # Marks the area only: off, so it costs the physics nothing.
        {"type": "BoxCollider", "enabled": False, "size": r(area_size)}], "children": [road]}
    if follow_camera:
        # Travels along the track with the view, staying ahead of it.
        area["components"].append({"type": "Follower", "_followMainCamera": True, "_typeMovement": "MoveTowards",
                                   "_speedFollow": 1000, "_freezX": True, "_freezY": True})
    return {"name": name, "components": [dict({
        "type": "TemplateSpawner", "_spawnVolume": name + "/Area", "_blocksParent": name + "/Props",
        "_blockTemplates": SCENERY, "_blockLayer": ["Scenery", "Track", "Walls"], "_keepClear": [name + "/Area/Road"],
        "_minY": 0, "_maxY": 0,
        "_minDistance": 2.2, "_spawnOnLevelLoad": True, "_randomRotation": True, "_usePool": True}, **fields)],
        "children": [area, {"name": "Props", "components": [
            {"type": "BehindCameraRecycler", "_distanceBehind": 10}]}]}


def level_objects():
    # The block spawner lays its rows from z 14 to 114 without knowing about
    # fixed hazards, so a hazard there often shuts the one way through a row
    # (two stage-1 runs in three ended so, at z 80 and 103). Only the stretch
    # between the last row and the finish line keeps one, 3.5 units past the
    # last possible row (at z 115 it still cost one stage-1 attempt in ten:
    # the bot keeps out of the half the bar sweeps, and a row at 113 with its
    # way on that half had none left); the spin blade waits for a spawner
    # that leaves room around fixed hazards.
    hazards = {"name": "MovingHazards", "children": [
        obstacle("obstacles/SwingBar", "SwingBar1", (1.5, 0, 117.5)),  # a last switch before the finish
    ]}
    ground_far = {"name": "GroundFar", "position": [0, -0.6, 290.0], "scale": [80, 1, 260],
                  "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Ground"}]}
    # The start's view is filled at once (on screen allowed); further on,
    # copies appear only out of view, in a band past the top of the screen
    # that travels with the camera, and top up as the recycler takes back
    # what fell behind.
    # Density: about 0.6 copies per unit of track (both sides), so the ahead
    # spawner's count covers the whole stretch it lives on, from 10 behind
    # the camera to the far end of its band (about 90 units): 54. Its band
    # (24 units, just past the top of the screen) holds fewer than that, so
    # it stays full and fills the room that opens at its front as it moves.
    start = spawner("SceneryStart", (0, 0, 22), (22, 0, 60), {"_needBlocks": 34, "_spawnOnScreen": True,
                                                              "_maxSpawnPerFrame": 4}, False)
    ahead = spawner("SceneryAhead", (0, 0, 61.5), (22, 0, 24), {"_needBlocks": 54, "_respawn": True,
                                                                "_maxSpawnPerFrame": 2, "_maxChecksPerFrame": 10},
                    True)
    return [hazards, ground_far, start, ahead]


def obstacle(template, name, pos):
    return {"template": template, "name": name, "position": r(pos)}


def place_in_level(path):
    with open(path) as f:
        text = f.read()
    level = json.loads(text)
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
    for make in (tree_round, tree_pine, rocks, house, bush):
        t = make()
        write("assets/templates/scenery/%s.json" % t["name"], t)
    place_in_level("assets/templates/levels/Level01.json")


if __name__ == "__main__":
    main()
