"""The balance tool on a real Dask LocalCluster.

- The same seeds give the same figures on one worker and on two, in seed order.
- Games whose try fails for want of a machine are played once more, then listed
  as failed: a worker killed while its game runs (the game dies with it and the
  game is played again elsewhere), a game that hangs once, one that hangs every
  time, one whose worker dies every time, one stopped from outside (it quits
  cleanly, but early). The report holds every game, and the
  report drawn while the batch ran (--report-every) says it is partial.

usage: balance_cluster.py TOOL GAME
"""
import json
import os
import subprocess
import sys
import tempfile

tool, game = sys.argv[1], os.path.abspath(sys.argv[2])
failures = []


def check(what, ok, detail=""):
    if not ok:
        failures.append(f"{what} {detail}".strip())


def run(*args, env=None):
    return subprocess.run([sys.executable, tool, *args], capture_output=True, text=True, timeout=240, env=env)


def report(out):
    with open(os.path.join(out, "report.json")) as f:
        return json.load(f)


with tempfile.TemporaryDirectory() as tmp:
    # One worker and two: the same figures, the runs in seed order.
    base = ["--runs", "4", "--minutes", "1", "--seed", "11", "--skill", "0.4,0.9", "--game", game]
    r1 = run(*base, "--jobs", "1", "--out", os.path.join(tmp, "one"))
    r2 = run(*base, "--jobs", "2", "--out", os.path.join(tmp, "two"))
    check("one worker exits 0", r1.returncode == 0, r1.stderr[-2000:])
    check("two workers exit 0", r2.returncode == 0, r2.stderr[-2000:])
    if r1.returncode == 0 and r2.returncode == 0:
        one, two = report(os.path.join(tmp, "one")), report(os.path.join(tmp, "two"))
        check("same figures on one worker and two", one["figures"] == two["figures"])
        check("runs in seed order", [x["seed"] for x in two["runs"]] == [11, 12, 13, 14], str(two["runs"]))
        check(
            "two workers played", len({x["worker"] for x in two["runs"]}) == 2, str([x["worker"] for x in two["runs"]])
        )
        check("played on a LocalCluster", "LocalCluster of 2" in two["settings"]["backend"], two["settings"]["backend"])

    # A game that stands in for cubedrive and misbehaves by seed. $PPID is the worker
    # process that started it. Each mark folder makes a "first try only" fault.
    marks = os.path.join(tmp, "marks")
    os.makedirs(marks)
    out = os.path.join(tmp, "faults")
    fake = os.path.join(tmp, "faulty-game.sh")
    with open(fake, "w") as f:
        f.write(
            f"""#!/bin/bash
seed=; prev=
for a in "$@"; do [ "$prev" = --seed ] && seed=$a; prev=$a; done
marks='{marks}'
case $seed in
  2) if mkdir "$marks/kill-2" 2>/dev/null; then  # a long game, its worker killed 1 s in
       worker=$PPID; (sleep 1; kill -9 $worker) &
       args=(); prev=
       for a in "$@"; do [ "$prev" = --seconds ] && a=600; args+=("$a"); prev=$a; done
       exec '{game}' "${{args[@]}}"
     fi ;;
  3) mkdir "$marks/hang-3" 2>/dev/null && exec sleep 600 ;;
  4) exec sleep 600 ;;
  5) worker=$PPID; (sleep 0.3; kill -9 $worker) & sleep 5 ;;
  6) for i in $(seq 100); do [ -e '{out}/report.json' ] && break; sleep 0.1; done
     cp '{out}/report.json' "$marks/partial.json" 2>/dev/null ;;
  7) if mkdir "$marks/short-7" 2>/dev/null; then  # quits cleanly, but early: as when someone stops it
       args=(); prev=
       for a in "$@"; do [ "$prev" = --seconds ] && a=1; args+=("$a"); prev=$a; done
       exec '{game}' "${{args[@]}}"
     fi ;;
esac
exec '{game}' "$@"
"""
        )
    os.chmod(fake, 0o755)
    # The games' temporary folders under our own: what is left running can be told.
    env = dict(os.environ, TMPDIR=tmp)
    r = run(
        "--runs",
        "7",
        "--minutes",
        "0.05",
        "--seed",
        "1",
        "--jobs",
        "2",
        "--timeout",
        "5",
        "--report-every",
        "2",
        "--game",
        fake,
        "--out",
        out,
        env=env,
    )
    check("failed games make the exit status 1", r.returncode == 1, r.stderr[-3000:])
    check("no traceback", "Traceback" not in r.stderr, r.stderr[-3000:])
    try:
        rep = report(out)
    except (OSError, ValueError) as e:
        rep = {"runs": []}
        check("report written", False, str(e))
    runs = {x["seed"]: x for x in rep["runs"]}
    check("every game in the report", sorted(runs) == [1, 2, 3, 4, 5, 6, 7], str(sorted(runs)))
    want = {
        1: ("ok", ["ok"]),
        2: ("ok", ["worker-died", "ok"]),
        3: ("ok", ["timeout", "ok"]),
        4: ("timeout", ["timeout", "timeout"]),
        5: ("worker-died", ["worker-died", "worker-died"]),
        6: ("ok", ["ok"]),
        7: ("ok", ["cut-short", "ok"]),
    }
    for seed, (status, tries) in want.items():
        got = runs.get(seed, {})
        check(
            f"seed {seed}: {status} after {tries}",
            got.get("status") == status and [t["status"] for t in got.get("tries", [])] == tries,
            str(got),
        )
    killed = runs.get(2, {}).get("tries", [])
    check(
        "the game of the killed worker played again on another worker",
        len(killed) == 2 and killed[0]["worker"] != killed[1]["worker"],
        str(killed),
    )
    check(
        "the summary counts the failed and the retried",
        rep.get("summary", {}).get("failed") == 2 and rep.get("summary", {}).get("retried") == 5,
        str(rep.get("summary")),
    )
    try:
        with open(os.path.join(marks, "partial.json")) as f:
            partial = json.load(f)
        check(
            "a report drawn while the batch ran says how far it got",
            partial.get("progress", {}).get("total") == 7 and 2 <= partial["progress"]["done"] < 7,
            str(partial.get("progress")),
        )
    except (OSError, ValueError) as e:
        check("a report drawn while the batch ran", False, str(e))
    check("the final report is whole", "progress" not in rep)
    # Nothing of ours left running: not the game of the killed worker, not a hung one.
    left = []
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    if tmp.encode() in f.read():
                        left.append(pid)
            except OSError:
                pass
    check("no game left running", not left, str(left))

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
