"""The layers of src/, bottom to top, as the top-level CMakeLists.txt lists them (CD_LAYERS)."""

import re
from pathlib import Path


def read_layers(source_dir):
    text = (Path(source_dir) / "CMakeLists.txt").read_text()
    match = re.search(r"set\(CD_LAYERS ([^)]*)\)", text)
    if not match:
        raise SystemExit("no set(CD_LAYERS ...) in CMakeLists.txt")
    return match.group(1).split()


def layer_of(path, layers):
    """The layer a path under src/ ("game/play/Player.h") belongs to, or None."""
    for layer in sorted(layers, key=len, reverse=True):
        if path == layer or path.startswith(layer + "/"):
            return layer
    return None
