#!/usr/bin/env python3
"""Sorts the allocations of a traced run by the moment of play that made them.

    CUBEDRIVE_ALLOC_TRACE=60:300000 build/cubedrive --headless --autoplay --seconds 300 \
        --fixed-dt 0.016666667 --seed 7 --data-dir "$(mktemp -d)" --count-allocs 2> trace.txt
    scripts/alloc-moments.py build/cubedrive trace.txt [FROM_FRAME [TOP]]

A backtrace belongs to the first moment whose functions it passes through:
a level rebuild, the power-up offer (a pause), a disk write (saves,
analytics, preferences), the first load of a picture or cube pattern; the
rest is "play". Prints each moment's allocations and frames, then the TOP
most frequent "play" stacks (or --moment's) (innermost first). Needs a build with symbols
(-g) for the file and line names. Blocks the runtime's own sample store
grows by between two frames (Runtime::RecordFrame) are not the game's and
are left out.
"""
import argparse
import collections
import os
import re
import subprocess

MOMENTS = [
    ("rebuild", r"ReloadLevelSequence|CreateLevel|Level::Initiation|ClearCubes"),
    ("offer", r"SelectPowerUp"),
    ("disk", r"Analytic|SaveFile|Prefs::Save|ObjectSaver|DataManager::Save"),
    ("first load", r"Assets::GetResource|CubeLoop::GetLoop"),
]


def main():
    cli = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    cli.add_argument("exe", help="the traced executable (for addr2line)")
    cli.add_argument("trace", help="the run's standard error, with the traced allocations")
    cli.add_argument("from_frame", nargs="?", type=int, default=0, help="the first frame counted (default 0)")
    cli.add_argument("top", nargs="?", type=int, default=20, help='how many "play" stacks to print (default 20)')
    cli.add_argument("--moment", default="play", help='whose stacks to print (default "play")')
    args = cli.parse_args()
    exe, trace, start, top = args.exe, args.trace, args.from_frame, args.top
    if not os.path.isfile(trace):
        cli.error("no trace file %s" % trace)
    parts = re.split(r"frame (\d+): (\d+) allocations\n", open(trace, errors="replace").read())
    names = {}

    def name(addr):
        if addr not in names:
            out = (
                subprocess.run(
                    ["addr2line", "-i", "-f", "-C", "-e", exe, hex(int(addr, 16) - 1)], capture_output=True, text=True
                )
                .stdout.strip()
                .split("\n")
            )
            names[addr] = " ".join(out[k] + "@" + out[k + 1].split("/")[-1] for k in range(0, len(out) - 1, 2))
        return names[addr]

    count, frames, play = collections.Counter(), collections.defaultdict(set), collections.Counter()
    # Each "frame F: K allocations" line follows the backtraces of frame F.
    for i in range(1, len(parts) - 1, 3):
        body, frame = parts[i - 1], int(parts[i])
        if frame < start:
            continue
        for block in body.split("allocation:\n")[1:]:
            stack = [name(a) for a in re.findall(r"\(\+(0x[0-9a-f]+)\)", block)[:16]]
            text = " < ".join(stack)
            if "Runtime::RecordFrame" in text:
                continue
            moment = next((m for m, pattern in MOMENTS if re.search(pattern, text)), "play")
            count[moment] += 1
            frames[moment].add(frame)
            if moment == args.moment:
                play[" < ".join(re.sub(r"\(.*?\)", "", s.split(" ")[-1]) for s in stack[:5])] += 1
    for moment, n in count.most_common():
        print(f"{moment:10s} {n:6d} allocations in {len(frames[moment])} frames")
    for stack, n in play.most_common(top):
        print(f"{n:5d}  {stack[:240]}")


if __name__ == "__main__":
    main()
