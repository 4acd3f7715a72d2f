"""The balance tool end to end on two short bot games: it writes a report whose
JSON holds the stage attempts the games played, an HTML page with every
figure, and the same figures again when redrawn from the saved runs. A game
that crashes is listed as crashed and the report is still written. A short
career adds its figures. Then the career figures and the loss causes on
made-up runs, where the right numbers are known.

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
    for key in (
        "win_rate",
        "stage_time",
        "level_time",
        "coins",
        "prices",
        "power_ups",
        "deaths",
        "loss_causes",
        "boss_fight",
    ):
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

    # A game that crashes on seed 2 is reported, not fatal (here in the local pool without Dask).
    fake = os.path.join(tmp, "crashing-game.sh")
    with open(fake, "w") as f:
        f.write('#!/bin/bash\ncase " $* " in *" --seed 2 "*) kill -SEGV $$;; esac\nexec "%s" "$@"\n' % game)
    os.chmod(fake, 0o755)
    out2 = os.path.join(tmp, "report2")
    r = run("--runs", "2", "--minutes", "0.1", "--jobs", "2", "--seed", "1", "--game", fake, "--out", out2, "--no-dask")
    check("a crashed game makes the exit status 1", r.returncode == 1, r.stderr[-2000:])
    with open(os.path.join(out2, "report.json")) as f:
        statuses = [x["status"] for x in json.load(f)["runs"]]
    check("the crash is listed, the other game kept", statuses == ["ok", "crashed"], str(statuses))

    # A career: its figures and tables come first, then the stage-by-stage ones.
    out3 = os.path.join(tmp, "career")
    r = run("--runs", "2", "--career", "3", "--jobs", "2", "--skill", "0.7", "--game", game, "--out", out3)
    check("a career batch exits 0", r.returncode == 0, r.stderr[-2000:])
    with open(os.path.join(out3, "report.json")) as f:
        career = json.load(f)
    entry = career["figures"]["career"]["skills"][0]
    check(
        "career: a level for each minute 0..3",
        [m["minute"] for m in entry["level_by_minute"]] == [0, 1, 2, 3]
        and all(m["level"]["n"] == 2 for m in entry["level_by_minute"]),
        str(entry["level_by_minute"]),
    )
    check("career: level 1 reached by both games", entry["levels"] and entry["levels"][0]["games_reached"] == 2)
    with open(os.path.join(out3, "report.html")) as f:
        page = f.read()
    check(
        "career: twelve figures and the tables",
        page.count("<svg") == 12 and "Where a player stands" in page and "Per band of 3 levels" in page,
        str(page.count("<svg")),
    )

    # Bad options: a clear message and status 2, before any game runs.
    for bad, says in (
        (["--runs", "0"], "--runs"),
        (["--skill", "1.5"], "outside 0..1"),
        (["--game", os.path.join(tmp, "nothing")], "no game at"),
        (["--career", "5", "--minutes", "5"], "not both"),
        (["--scheduler", "udp://127.0.0.1:8786", "--game", game], "cannot reach"),
        (["--no-dask", "--scheduler", "tcp://127.0.0.1:9"], "not both"),
    ):
        r = run(*bad, "--out", os.path.join(tmp, "bad"))
        check(f"bad option {bad}", r.returncode == 2 and says in r.stderr and "Traceback" not in r.stderr, r.stderr)

# What ended each lost run, from the game's debug lines: a boss block logs twice for one loss (its two
# colliders, or the next step), the bot's own line at the vehicle's place closes most losses; a boss's
# block touched once the stage is won logs a line that ends nothing, and the bot logs its line when a won
# stage stops the vehicle too. Runs kept before the bot's line was kept count a repeat of the same
# obstacle at the same place a step later once.
sys.path.insert(0, os.path.dirname(os.path.abspath(tool)))
import balance  # noqa: E402

LINE = (
    "[debug] Run lost to Level01/Spawner/Lines/Line/Block/Trigger at x 1.20 z 33.12 (half 0.53 x 0.53), "
    "vehicle at x 0.44 z {z}\n"
)
BOSS = (
    "[debug] Run lost to Level01/BossPoint/B22/Trigger at x 1.61 z 352.58 (half 0.53 x 0.53), vehicle at x 1.64 z {z}\n"
)
SHOT = (
    "[debug] Run lost to Runtime/Bullets/BulletSentry at x 2.50 z 103.11 (half 0.22 x 0.22), "
    "vehicle at x 2.70 z 102.14\n"
)
EDGE = "[debug] Run lost to the edge of the track: the vehicle left it at x 3.40 z 57.02\n"
BOT = "[debug] Bot lost at x {x} z {z} (skill 0.70, 5 frames late): plan cost 36306, path x 0.40 0.40 -0.20 0.40\n"
for name, lines, want in (
    (
        "with the bot's lines",
        [
            LINE.format(z=31.68),
            BOT.format(x=0.44, z=31.68),
            BOSS.format(z=351.16),
            BOSS.format(z=351.15),
            BOT.format(x=1.64, z=351.16),
            SHOT,
            BOT.format(x=2.70, z=102.14),
        ],
        ["blocks: Line", "boss: its blocks", "shot: BulletSentry"],
    ),
    (
        "with the bot's lines, the same place twice in two runs",
        [LINE.format(z=31.68), BOT.format(x=0.44, z=31.68), LINE.format(z=31.68), BOT.format(x=0.44, z=31.68)],
        ["blocks: Line", "blocks: Line"],
    ),
    (
        "a loss the bot did not see, a boss block touched after the stage was won, a loss",
        [
            SHOT,
            BOSS.format(z=398.17),
            BOSS.format(z=398.17),
            BOT.format(x=-2.16, z=355.95),
            BOT.format(x=1.10, z=300.0),
            LINE.format(z=31.68),
            BOT.format(x=0.44, z=31.68),
        ],
        ["shot: BulletSentry", "blocks: Line"],
    ),
    ("off the track", [EDGE, BOT.format(x=3.40, z=57.02)], ["off the track"]),
    (
        "obstacle lines only",
        [LINE.format(z=31.68), BOSS.format(z=351.16), BOSS.format(z=351.15), SHOT],
        ["blocks: Line", "boss: its blocks", "shot: BulletSentry"],
    ),
    (
        "obstacle lines only, the same kind of block further on",
        [LINE.format(z=31.68), LINE.format(z=40.0)],
        ["blocks: Line", "blocks: Line"],
    ),
    ("no lines", [], []),
):
    got = balance.loss_causes(lines)
    check("loss causes " + name, got == want, str(got))

# What kind of thing ended a run, for the shares per band of levels.
for line, want in (
    (LINE.format(z=31.68), "block"),
    ("[debug] Run lost to Level01/Spawner/Lines/Conveyor/Cells/ConveyorCell/Block/Trigger at x 1 z 2\n", "block"),
    (BOSS.format(z=351.16), "boss"),
    (SHOT, "enemy shot"),
    ("[debug] Run lost to Runtime/Bullets/BulletEnemy at x 0.1 z 360.2\n", "boss"),
    ("[debug] Run lost to Level01/Hazards/Spikes0/Trigger at x 0.5 z 8.0\n", "hazard"),
    ("[debug] Run lost to Level01/MovingHazards/SwingBar1/Spike at x 0.5 z 117.5\n", "hazard"),
    (EDGE, "off track"),
):
    check("loss group of " + line.split(" at x")[0], balance.loss_group(line) == want, balance.loss_group(line))

# Careers made up of stage attempts. A loss sends the player back to the level's
# first stage; the bot buys in the menu, before a level's first stage, so a
# purchase counts for the level played next. Prices: 100, then (price + 10 x level) x 2.
UPGRADES = {
    "Damage": {
        "item": "Damage",
        "start_level": 1,
        "max_level": 50,
        "start_price": 100.0,
        "add_price": 10.0,
        "mult_price": 2.0,
    }
}
DIFFICULTY = {"base_hp": 5.0, "stages": 3, "stage_mult": 1.6, "level_mult": 2.2}


def att(level, stage, start, end, result, coins=100, up=1, **extra):
    return {
        "level": level,
        "stage": stage,
        "start_time": start,
        "end_time": end,
        "result": result,
        "coins": coins,
        "last_stage": result == "win" and stage == 2,
        "upgrade_levels": {"Damage": up},
        "bonuses": [],
        **extra,
    }


def made_up(skill, attempts, purchases=()):
    return {
        "status": "ok",
        "skill": skill,
        "simulated_seconds": 600.0,
        "index": 0,
        "parsed": {
            "attempts": attempts,
            "purchases": list(purchases),
            "level_times": [],
            "upgrades": [],
            "problems": [],
        },
    }


steady = made_up(
    0.7,
    [
        att(0, 0, 0, 40, "win"),
        att(0, 1, 40, 50, "lose", cause_group="block"),
        att(0, 0, 60, 100, "win", up=2),
        att(0, 1, 100, 140, "win", up=2),
        att(0, 2, 140, 200, "win", coins=400, up=2),
        att(1, 0, 210, 260, "lose", up=3, boss_seconds=12.0, cause_group="block"),
    ],
    [{"time": 55, "name": "Damage", "level": 2}, {"time": 205, "name": "Damage", "level": 3}],
)
stuck = made_up(
    0.7, [att(0, k % 2, 50 * k, 50 * k + 40, "win" if k % 2 == 0 else "lose", cause_group="hazard") for k in range(20)]
)
car = balance.build_career([steady, stuck], UPGRADES, DIFFICULTY, 10, 3)
e = car["skills"][0]
lv0, lv1 = e["levels"][0], e["levels"][1]
for what, got, want in (
    ("level attempts of level 1: one lost, one cleared, ten lost", (lv0["level_attempts"], lv0["clears"]), (12, 1)),
    ("stage win rates of level 1", [st["rate"] for st in lv0["stages"]], [1.0, round(1 / 12, 4), 1.0]),
    (
        "games that reached and cleared levels 1 and 2",
        (lv0["games_reached"], lv0["games_cleared"], lv1["games_reached"], lv1["games_cleared"]),
        (2, 1, 1, 0),
    ),
    ("minutes at level 1, first start to cleared", lv0["minutes_at_level"]["median"], round(200 / 60, 3)),
    (
        "level at minute 3 and 4 (the steady game reaches level 2 at 210 s)",
        [m["level"]["max"] for m in e["level_by_minute"] if m["minute"] in (3, 4)],
        [0, 1],
    ),
    (
        "coins earned at level 1: the steady game, the stuck one",
        (lv0["coins_earned"]["min"], lv0["coins_earned"]["max"]),
        (800, 2000),
    ),
    (
        "spent before each level: 100 for level 1, (100 + 10) x 2 for level 2",
        (lv0["coins_spent"]["max"], lv1["coins_spent"]["max"]),
        (100, 220),
    ),
    (
        "cheapest upgrade at the level's start: 100 at level 1, then 220, then (220 + 20) x 2",
        (lv0["next_price_at_start"]["min"], lv1["next_price_at_start"]["max"]),
        (100, 480),
    ),
    ("a loss in a boss fight is the boss's", lv1["losses"]["count"]["boss"], 1),
    (
        "level 1 a wall, cleared in 1 of 12 attempts, on stage 2",
        [(w["level"], w["stage"]) for w in e["walls"]],
        [(0, 1)],
    ),
    (
        "one band of levels 1-3, its losses by cause",
        [
            (b["levels"], b["losses"]["count"]["block"], b["losses"]["count"]["hazard"], b["losses"]["count"]["boss"])
            for b in e["bands"]
        ],
        [([0, 2], 1, 10, 1)],
    ),
    ("where the careers ended", (lv0["careers_ended_here"], lv1["careers_ended_here"]), (1, 1)),
):
    check("career: " + what, got == want, f"{got} != {want}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
