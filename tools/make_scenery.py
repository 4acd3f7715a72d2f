#!/usr/bin/env python3
"""Writes the first versions of the track's scenery models and puts them into the levels:

  assets/models/scenery/SpikeBarShort.vox, SpikeBarLong.vox   the spike bars (hazards)
  assets/models/scenery/FinishLine.vox                        the chequered finish line

and, in assets/templates/levels/Level01.json and LevelCustom.json, gives each
spike bar (Hazards/*) and the finish line (Finish/Line) a VoxelRenderer of its
model in place of the cubes it was built of. Colliders and behaviour stay as
they are. It also writes the spike bars as templates of their own, for the
hazards placed by level band and those the block spawner lays between rows:

  assets/templates/obstacles/SpikeBarShort.json, SpikeBarLong.json

Run from the repository root; the output is committed. The models are
designer data from then on (README, "Voxel art"): this script leaves existing
.vox files alone unless it is run with --models."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from voxwrite import VoxGrid, write_models_once  # noqa: E402
import toolcli  # noqa: E402

THORN, THORN_DARK = "#E63946", "#7A1F2B"
FINISH_WHITE, FINISH_DARK = "#FFFFFF", "#1F2430"
LEVELS = ["assets/templates/levels/Level01.json", "assets/templates/levels/LevelCustom.json"]
MODELS = {}


def spike_bar(name, width):
    """A dark bar with six red spikes and their tips, standing on the object's origin."""
    m = VoxGrid(name, 0.04, (-width / 2, 0.0, -0.18))
    m.box((0, 0.12, 0), (width, 0.24, 0.35), THORN_DARK)
    for i in range(6):
        x = -width / 2 + 0.25 + 0.5 * i
        m.box((x, 0.36, 0), 0.26, THORN)
        m.box((x, 0.56, 0), (0.12, 0.16, 0.12), THORN)
    return m


def finish_line():
    """Two rows of twelve squares of 0.6, on the track (the object flattens them to 0.02)."""
    m = VoxGrid("scenery/FinishLine", 0.6, (-3.6, 0.0, -0.3))
    for i in range(12):
        for row in range(2):
            m.cell(i, 0, row, FINISH_WHITE if (i + row) % 2 == 0 else FINISH_DARK)
    return m


BARS = {2.8: spike_bar("scenery/SpikeBarShort", 2.8), 3.2: spike_bar("scenery/SpikeBarLong", 3.2)}
FINISH = finish_line()


def bar_width(hazard):
    bars = [c for c in hazard.get("children", []) if c.get("name") == "Bar"]
    if bars:
        return bars[0]["scale"][0]
    for c in hazard.get("components", []):
        if c["type"] == "VoxelRenderer":
            return next(w for w, m in BARS.items() if m.name == c["model"])
    raise SystemExit("%s: no bar to measure" % hazard["name"])


def level(path):
    with open(path) as f:
        text = f.read()
    tree = json.loads(text)
    for child in tree["children"]:
        if child["name"] == "Hazards":
            for hazard in child["children"]:
                width = bar_width(hazard)
                if width not in BARS:
                    raise SystemExit("%s: a spike bar %s wide has no model" % (hazard["name"], width))
                comps = [c for c in hazard["components"] if c["type"] != "VoxelRenderer"]
                hazard["components"] = comps + [BARS[width].renderer(MODELS, material="VoxelFine")]
                hazard.pop("children", None)
        if child["name"] == "Finish":
            line = {
                "name": "Line",
                "scale": [1, round(0.02 / 0.6, 6), 1],
                "components": [FINISH.renderer(MODELS, shadows=False, material="VoxelFine")],
            }
            child["children"] = [line]
    # The levels keep their own layout: json.dump's, one-space indent, final newline as it was.
    out = json.dumps(tree, indent=1) + ("\n" if text.endswith("\n") else "")
    if out != text:
        with open(path, "w") as f:
            f.write(out)
        print("wrote", path)


def spike_template(name, width):
    """A fixed hazard: the Obstacle and its box on the root, drawn by the model."""
    return {
        "name": name,
        "layer": "Enemy",
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.35, 0], "size": [width, 0.7, 0.4]},
            {"type": "Obstacle", "_damage": 1},
            BARS[width].renderer(MODELS, material="VoxelFine"),
        ],
    }


def write_template(rel, data):
    path = os.path.join("assets/templates", rel + ".json")
    out = json.dumps(data, indent=1) + "\n"
    if not os.path.exists(path) or open(path).read() != out:
        with open(path, "w") as f:
            f.write(out)
        print("wrote", path)


def main():
    for path in LEVELS:
        level(path)
    write_template("obstacles/SpikeBarShort", spike_template("SpikeBarShort", 2.8))
    write_template("obstacles/SpikeBarLong", spike_template("SpikeBarLong", 3.2))
    for path in write_models_once(MODELS, ARGS.models):
        print("wrote", path)


if __name__ == "__main__":
    ARGS = toolcli.parse(__doc__, models=True)
    main()
