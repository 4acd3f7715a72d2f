"""The command line the generators of tools/ share.

Each generator writes designer data under assets/; its paths start at the repository's root, whatever the
folder it is run from. --help shows the generator's own description; a generator that writes voxel models
takes --models, which rewrites them too (they are written only when missing otherwise, being designer data
from then on). Anything else stops it with its usage line before it writes a file.
"""

import argparse
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def parser(doc):
    """An argument parser showing `doc` (the generator's docstring) as its description."""
    return argparse.ArgumentParser(
        prog=os.path.basename(sys.argv[0]), description=doc, formatter_class=argparse.RawDescriptionHelpFormatter
    )


def parse(doc, models=False):
    """Reads the generator's command line, then moves to the repository's root."""
    p = parser(doc)
    if models:
        p.add_argument(
            "--models", action="store_true", help="also rewrite the voxel models over their current versions"
        )
    args = p.parse_args()
    if not os.path.isdir(os.path.join(ROOT, "assets")):
        p.error("no assets/ beside tools/ in %s: run the copy of the tool that belongs to a checkout" % ROOT)
    os.chdir(ROOT)
    return args
