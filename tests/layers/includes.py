#!/usr/bin/env python3
"""Lists every include in src/ that climbs a layer (docs/layers.md), as FILE:LINE: message.

The build refuses such an include in the files it compiles; this check also sees the headers that only an
upper layer's files include, and says where each offending line is.

usage: includes.py SOURCE_DIR
"""

import re
import sys
from pathlib import Path

from layer_order import layer_of, read_layers

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def main(argv):
    if "-h" in argv or "--help" in argv:
        print(__doc__.strip())
        return 0
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    source = Path(argv[1])
    layers = read_layers(source)
    src = source / "src"
    faults = 0
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(src).as_posix()
        own = layer_of(rel, layers)
        if own is None:
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = layer_of(match.group(1), layers)
            if target is not None and layers.index(target) > layers.index(own):
                print(f"src/{rel}:{number}: {own} includes {match.group(1)} of {target}, a layer above it")
                faults += 1
    if faults:
        print(f"layers: {faults} include(s) climb a layer (order, bottom to top: {' '.join(layers)})")
        return 1
    print(f"layers: no include climbs ({len(layers)} layers)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
