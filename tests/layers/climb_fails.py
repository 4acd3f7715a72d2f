#!/usr/bin/env python3
"""Compiles small files as the build compiles a layer's own files (its compile command in the build's
compile_commands.json): an include of the layer's own folder or of one below it compiles; an include of
a layer above it fails, naming the missing file.

usage: climb_fails.py BUILD_DIR SOURCE_DIR
"""

import json
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

from layer_order import read_layers

# (the layer whose flags compile the file, an include the layer may use, one it may not)
CASES = [
    ("engine", "engine/Scene.h", "core/Events.h"),
    ("core", "core/Events.h", "common/RixPool.h"),
    ("data", "data/DataManager.h", "game/voxel/BlockSplitter.h"),
    ("game/shooting", "game/shooting/Bullet.h", "game/blocks/Block3D.h"),
    ("game/blocks", "game/blocks/Block3D.h", "game/boss/BossAI.h"),
    ("game/play", "game/play/Player.h", "ui/PausePanel.h"),
    ("ui", "ui/PausePanel.h", "app/AutoplayBot.h"),
]


def command_of(build, source, layer):
    """The compile command of one .cpp of `layer`, as a list, without its output and precompiled header."""
    folder = str(Path(source).resolve() / "src" / layer) + "/"
    for entry in json.loads((Path(build) / "compile_commands.json").read_text()):
        if entry["file"].startswith(folder) and "/" not in entry["file"][len(folder) :]:
            words = shlex.split(entry["command"])
            out = []
            skip = False
            for word in words:
                if skip:
                    skip = False
                    continue
                if word in ("-o", "-c", "-include", "--include"):
                    skip = True
                    continue
                if word == "-Winvalid-pch" or word == entry["file"]:
                    continue
                out.append(word)
            return out, entry["directory"]
    raise SystemExit(f"climb_fails: no compile command of a file in src/{layer} in {build}/compile_commands.json")


def compiles(command, directory, include):
    with tempfile.TemporaryDirectory() as tmp:
        probe = Path(tmp) / "probe.cpp"
        probe.write_text(f'#include "{include}"\n')
        run = subprocess.run(command + ["-fsyntax-only", str(probe)], cwd=directory, capture_output=True, text=True)
        return run.returncode == 0, run.stderr


def main(argv):
    if "-h" in argv or "--help" in argv:
        print(__doc__.strip())
        return 0
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    build, source = argv[1], argv[2]
    layers = read_layers(source)
    failed = 0
    for layer, allowed, climbing in CASES:
        if layer not in layers:
            raise SystemExit(f"climb_fails: {layer} is no layer of CD_LAYERS ({' '.join(layers)})")
        command, directory = command_of(build, source, layer)
        ok, err = compiles(command, directory, allowed)
        if not ok:
            print(f'FAIL {layer}: #include "{allowed}" does not compile with the layer\'s flags:\n{err}')
            failed += 1
        ok, err = compiles(command, directory, climbing)
        if ok or climbing not in err:
            print(f'FAIL {layer}: #include "{climbing}" (a layer above) was not refused for the missing file:\n{err}')
            failed += 1
        else:
            print(f'ok   {layer}: "{allowed}" compiles, "{climbing}" is refused')
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
