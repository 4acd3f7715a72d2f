"""The balance tool end to end on two short bot games: it writes a report whose
JSON holds the stage attempts the games played, an HTML page with every
figure, and the same figures again when redrawn from the saved runs. A game
that crashes is listed as crashed and the report is still written.

usage: balance_smoke.py TOOL GAME
"""
import json
import os
import subprocess
import sys
import tempfile

tool, game = sys.argv[1], sys.argv[2]
failures = []


def check(what, ok, detail=""):
    if not ok:
        failures.append(f"{what} {detail}".strip())


def run(*args):
    return subprocess.run([sys.executable, tool, *args], capture_output=True, text=True, timeout=300)


with tempfile.TemporaryDirectory() as tmp:
    out = os.path.join(tmp, "report")
    r = run("--runs", "2", "--minutes", "1.5", "--jobs", "2", "--seed", "5", "--game", game, "--out", out)
    check("two clean games exit 0", r.returncode == 0, r.stderr[-2000:])
    check("progress line", "runs 2/2 done" in r.stderr and "runs/s" in r.stderr and "left" in r.stderr, r.stderr)
    with open(os.path.join(out, "report.json")) as f:
        report = json.load(f)
    runs = report["runs"]
    check("two runs, both ok", [x["status"] for x in runs] == ["ok", "ok"], str(runs))
    check("seeds 5 and 6", [x["seed"] for x in runs] == [5, 6], str(runs))
    fig = report["figures"]
    for key in ("win_rate", "stage_time", "level_time", "coins", "prices", "power_ups", "deaths", "loss_causes",
                "boss_fight"):
        check("figure " + key, key in fig)
    # Each game starts stage 0-0 within its 90 s and loses or wins one at least (a won first stage,
    # boss fight included, takes about 45 s); the win-rate rows count what the analytics say.
    attempts = report["summary"]["attempts"]
    check("stage attempts played", attempts >= 2, str(attempts))
    starts = 0
    for x in runs:
        path = os.path.join(out, "runs", f"{x['index']:04d}", "analytics.jsonl")
        check("analytics kept " + path, os.path.exists(path))
        if os.path.exists(path):
            with open(path) as f:
                starts += sum(1 for line in f if json.loads(line)["event"] == "level_start")
        events = os.path.join(out, "runs", f"{x['index']:04d}", "events.jsonl")
        with open(events) as f:
            text = f.read()
        check("event log kept without the finger's lines", '"OnGameStarted"' in text and "TouchPanel" not in text)
    check("attempts are the analytics' stage starts", starts == attempts, f"{starts} vs {attempts}")
    finished = sum(r["attempts"] for r in fig["win_rate"])
    check("win-rate rows count finished attempts", 0 < finished <= attempts, f"{finished} of {attempts}")
    check("throughput figure", report["throughput"]["sim_hours_per_wall_hour"] > 0)
    with open(os.path.join(out, "report.html")) as f:
        page = f.read()
    check("seven figures on the page", page.count("<svg") == 7, str(page.count("<svg")))

    r = run("--report-only", out)
    with open(os.path.join(out, "report.json")) as f:
        again = json.load(f)
    check("report redrawn from saved runs", r.returncode == 0 and again["figures"] == fig, r.stderr[-2000:])

    # A game that crashes on seed 2 is reported, not fatal.
    fake = os.path.join(tmp, "crashing-game.sh")
    with open(fake, "w") as f:
        f.write('#!/bin/bash\ncase " $* " in *" --seed 2 "*) kill -SEGV $$;; esac\nexec "%s" "$@"\n' % game)
    os.chmod(fake, 0o755)
    out2 = os.path.join(tmp, "report2")
    r = run("--runs", "2", "--minutes", "0.1", "--jobs", "2", "--seed", "1", "--game", fake, "--out", out2)
    check("a crashed game makes the exit status 1", r.returncode == 1, r.stderr[-2000:])
    with open(os.path.join(out2, "report.json")) as f:
        statuses = [x["status"] for x in json.load(f)["runs"]]
    check("the crash is listed, the other game kept", statuses == ["ok", "crashed"], str(statuses))

    # Bad options: a clear message and status 2, before any game runs.
    for bad, says in ((["--runs", "0"], "--runs"), (["--skill", "1.5"], "outside 0..1"),
                      (["--game", os.path.join(tmp, "nothing")], "no game at")):
        r = run(*bad, "--out", os.path.join(tmp, "bad"))
        check(f"bad option {bad}", r.returncode == 2 and says in r.stderr, r.stderr)

# What ended each lost run, from the game's debug lines: a boss block logs twice for one loss (its two
# colliders, or the next step), the bot's own line closes each loss; runs kept before the bot's line
# was kept count a repeat of the same obstacle at the same place a step later once.
sys.path.insert(0, os.path.dirname(os.path.abspath(tool)))
import balance  # noqa: E402

LINE = "[debug] Run lost to Level01/Spawner/Lines/Line/Block/Trigger at x 1.20 z 33.12 (half 0.53 x 0.53), vehicle at x 0.44 z {z}\n"
BOSS = "[debug] Run lost to Level01/BossPoint/B22/Trigger at x 1.61 z 352.58 (half 0.53 x 0.53), vehicle at x 1.64 z {z}\n"
SHOT = "[debug] Run lost to Runtime/Bullets/BulletSentry at x 2.50 z 103.11 (half 0.22 x 0.22), vehicle at x 2.70 z 102.14\n"
BOT = "[debug] Bot lost at x 0.44 z 31.68 (skill 0.70, 5 frames late): plan cost 36306, path x 0.40 0.40 -0.20 0.40\n"
for name, lines, want in (
        ("with the bot's lines", [LINE.format(z=31.68), BOT, BOSS.format(z=351.16), BOSS.format(z=351.15), BOT,
                                  SHOT, BOT], ["blocks: Line", "boss: its blocks", "shot: BulletSentry"]),
        ("with the bot's lines, the same place twice in two runs", [LINE.format(z=31.68), BOT, LINE.format(z=31.68), BOT],
         ["blocks: Line", "blocks: Line"]),
        ("obstacle lines only", [LINE.format(z=31.68), BOSS.format(z=351.16), BOSS.format(z=351.15), SHOT],
         ["blocks: Line", "boss: its blocks", "shot: BulletSentry"]),
        ("obstacle lines only, the same kind of block further on", [LINE.format(z=31.68), LINE.format(z=40.0)],
         ["blocks: Line", "blocks: Line"]),
        ("no lines", [], [])):
    got = balance.loss_causes(lines)
    check("loss causes " + name, got == want, str(got))

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
