#!/usr/bin/env python3
"""Groups the allocation backtraces of a --count-allocs run by call site.

    CUBEDRIVE_ALLOC_TRACE=600:3000 build/cubedrive --headless --autoplay --seconds 120 \
        --fixed-dt 0.0166667 --seed 7 --data-dir "$(mktemp -d)" --count-allocs 2> trace.txt
    scripts/alloc-sites.py build/cubedrive trace.txt [depth]

Prints the most frequent stacks (innermost first, `depth` frames, default 6).
"""
import collections
import re
import subprocess
import sys


def main():
    exe, trace = sys.argv[1], sys.argv[2]
    depth = int(sys.argv[3]) if len(sys.argv) > 3 else 6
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
