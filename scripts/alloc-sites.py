#!/usr/bin/env python3
"""Groups the allocation backtraces of a --count-allocs run by call site.

    CUBEDRIVE_ALLOC_TRACE=600:3000 build/cubedrive --headless --autoplay --seconds 120 \
        --fixed-dt 0.0166667 --seed 7 --data-dir "$(mktemp -d)" --count-allocs 2> trace.txt
    scripts/alloc-sites.py build/cubedrive trace.txt [depth]

Prints the most frequent stacks (innermost first, `depth` frames, default 6).
"""
import argparse
import collections
import os
import re
import subprocess


def main():
    cli = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    cli.add_argument("exe", help="the traced executable (for addr2line)")
    cli.add_argument("trace", help="the run's standard error, with the traced allocations")
    cli.add_argument("depth", nargs="?", type=int, default=6, help="frames shown of each stack (default 6)")
    args = cli.parse_args()
    exe, trace, depth = args.exe, args.trace, args.depth
    if not os.path.isfile(trace):
        cli.error("no trace file %s" % trace)
    blocks = open(trace, errors="replace").read().split("allocation:\n")[1:]
    # The first frame is operator new itself.
    stacks = [tuple(re.findall(r"\(\+(0x[0-9a-f]+)\)", b)[1 : depth + 1]) for b in blocks]
    addrs = sorted({a for s in stacks for a in s})
    names = {}
    if addrs:
        out = subprocess.run(
            ["addr2line", "-e", exe, "-f", "-C"] + [hex(int(a, 16) - 1) for a in addrs],
            capture_output=True,
            text=True,
            check=True,
        ).stdout.split("\n")
        names = {a: out[2 * i][:120] for i, a in enumerate(addrs)}
    counts = collections.Counter(stacks)
    print(f"{len(stacks)} allocations, {len(counts)} distinct stacks")
    for stack, n in counts.most_common(25):
        print(f"{n:6d}  " + "\n        ".join(names.get(a, a) for a in stack))


if __name__ == "__main__":
    main()
