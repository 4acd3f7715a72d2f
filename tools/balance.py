#!/usr/bin/python3
"""Balance report: many seeded bot games, one page of figures.

Runs N headless games of cubedrive with the autoplay bot, each for a number of
simulated minutes, in parallel worker processes (one game process per run,
each with its own data directory), keeps every run's analytics.jsonl, its saves
and its event log, and writes

  OUT/report.html   the figures as an HTML page (matplotlib, SVG inline)
  OUT/report.json   the same figures as numbers, for scripts
  OUT/runs/NNNN/    what each run left: analytics.jsonl, prefs.json, data/,
                    events.jsonl (the event log without the touch lines),
                    losses.txt (the game's debug line naming what ended each lost run),
                    run.json (seed, skill, status), output.txt (on failure)

Figures: win rate per level and stage, time per stage and per level, coins
earned per stage against the upgrade prices, power-ups picked, where runs die
along the track and what ends them, boss fight length. A run that crashes or times out is listed
in the report and left out of the figures; it does not stop the others.

The analytics lines give stage starts and ends, power-ups and upgrades; the
event log's run lines ("state": progress, seconds played, coins paid) give
where a run died, the boss fight and the coins.

Run it with Debian's python (it needs python3-matplotlib, installed by
scripts/install-deps.sh):

  /usr/bin/python3 tools/balance.py --runs 200 --minutes 10 --jobs 8
  /usr/bin/python3 tools/balance.py --runs 30 --minutes 5 --skill 0.3,0.7,1.0
  /usr/bin/python3 tools/balance.py --report-only build/balance   # redraw from saved runs

Exit status: 0 when every run ended cleanly, 1 when the report was written but
some runs failed (or none succeeded), 2 for bad options, 130 when stopped by
Ctrl+C (the report then holds the games finished before).
"""
import argparse
import concurrent.futures
import datetime
import html
import io
import json
import math
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXED_DT = "0.0166667"
MARKER = "balance-report"  # report.json's "tool": a folder we may clear
TOUCH_EVENTS = ('"OnDragTouchPanel"', '"OnDownTouchPanel"', '"OnUpTouchPanel"')
DEATH_BINS = 20  # bins of the track share in "where runs die"
# The game's debug lines for each lost run: the obstacle that ended it, then the bot's own line:
#   [debug] Run lost to Level01/Spawner/Lines/Chess2/Block/Trigger at x 1.80 z 98.84 ...
#   [debug] Bot lost at x 0.86 z 96.48 (skill 0.70, 6 frames late): plan cost 62855, ...
# An obstacle met in the same step as another one, or in the step after, logs a line
# of its own (a boss block's two colliders): only the first before the bot's line counts.
LOSS_LINE = "Run lost to "
BOT_LOST_LINE = "Bot lost at "


def loss_causes(lines):
    """The cause of each lost run, in order, from the kept debug lines."""
    lines = [l for l in lines if LOSS_LINE in l or BOT_LOST_LINE in l]
    if any(BOT_LOST_LINE in l for l in lines):
        causes, pending = [], None
        for l in lines:
            if LOSS_LINE in l:
                pending = pending or l
            elif pending is not None:
                causes.append(loss_cause(pending))
                pending = None
        if pending is not None:
            causes.append(loss_cause(pending))
        return causes
    # Older runs kept only the obstacle lines: the same obstacle at the same place with
    # the vehicle a step (0.1 units) further on is the same loss.
    causes, last = [], None
    for l in lines:
        key = l.split(LOSS_LINE, 1)[1].split(", vehicle at ")[0].strip()
        z = vehicle_z(l)
        if last and last[0] == key and z is not None and last[1] is not None and abs(z - last[1]) < 0.2:
            continue
        causes.append(loss_cause(l))
        last = (key, z)
    return causes


def vehicle_z(line):
    try:
        return float(line.split("vehicle at x ", 1)[1].split(" z ", 1)[1].split()[0])
    except (IndexError, ValueError):
        return None


def loss_cause(line):
    """What ended a run, as a short kind: the block line kind of the track, a
    shot, a hazard, or the boss's blocks."""
    path = line.split(LOSS_LINE, 1)[1].split(" at x ")[0].strip()
    parts = [p for p in path.split("/") if p]
    if parts and parts[0].startswith("Level"):
        parts = parts[1:]
    if not parts:
        return "unknown"
    if len(parts) >= 3 and parts[0] == "Spawner" and parts[1] == "Lines":
        return "blocks: " + parts[2]
    if "Bullets" in parts:
        return "shot: " + parts[-1]
    if parts[0].startswith("Boss") or any(p.startswith("Boss") for p in parts[:2]):
        return "boss: its blocks"  # Level01/BossPoint/B22/Trigger: the boss's blocks are named by place
    return "/".join(parts[:2])


class OptionError(Exception):
    pass


# ---------------------------------------------------------------- options

def positive_int(text):
    try:
        v = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"'{text}' is not a whole number")
    if v < 1:
        raise argparse.ArgumentTypeError(f"needs 1 or more, not {v}")
    return v


def seed_int(text):
    try:
        v = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"'{text}' is not a whole number")
    if v < 0:
        raise argparse.ArgumentTypeError(f"needs 0 or more, not {v}")
    return v


def positive_float(text):
    try:
        v = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"'{text}' is not a number")
    if not math.isfinite(v) or v <= 0:
        raise argparse.ArgumentTypeError(f"needs a number above 0, not {text}")
    return v


def skill_list(text):
    skills = []
    for part in text.split(","):
        part = part.strip()
        try:
            v = float(part)
        except ValueError:
            raise argparse.ArgumentTypeError(f"'{part}' is not a number (a list like 0.3,0.7,1.0)")
        if not math.isfinite(v) or v < 0 or v > 1:
            raise argparse.ArgumentTypeError(f"skill {part} is outside 0..1")
        skills.append(v)
    return skills


def parse_args(argv):
    p = argparse.ArgumentParser(
        prog="balance",
        description="Run seeded headless bot games of cubedrive in parallel and write a balance report "
        "(HTML with plots, and JSON).")
    p.add_argument("--runs", type=positive_int, default=20, help="number of games (default 20)")
    p.add_argument("--minutes", type=positive_float, default=10.0,
                   help="simulated minutes per game (default 10)")
    p.add_argument("--jobs", type=positive_int, default=os.cpu_count() or 1,
                   help="games at once (default: the number of cores, %(default)s here)")
    p.add_argument("--seed", type=seed_int, default=1, help="seed of the first game; game i gets seed+i (default 1)")
    p.add_argument("--skill", type=skill_list, default=None,
                   help="bot skills 0..1, comma separated; games are spread over them in turn "
                   "(needs a game with --bot-skill)")
    p.add_argument("--game", default=os.path.join(REPO, "build", "cubedrive"),
                   help="the cubedrive executable (default build/cubedrive)")
    p.add_argument("--assets", default=None, help="designer data folder passed to the game (default: the game's own)")
    p.add_argument("--out", default=os.path.join(REPO, "build", "balance"),
                   help="report folder (default build/balance); an earlier report there is replaced")
    p.add_argument("--timeout", type=positive_float, default=None,
                   help="wall seconds before a game counts as hung (default: its simulated time + 120)")
    p.add_argument("--fixed-dt", default=FIXED_DT, help=f"frame step passed to the game (default {FIXED_DT})")
    p.add_argument("--report-only", metavar="DIR", default=None,
                   help="run nothing: redraw the report from the runs saved in DIR")
    return p.parse_args(argv)


def check_game(path):
    if not os.path.isfile(path):
        raise OptionError(f"no game at '{path}': build it (cmake --build build) or pass --game")
    if not os.access(path, os.X_OK):
        raise OptionError(f"'{path}' is not executable")
    try:
        out = subprocess.run([path, "--help"], capture_output=True, text=True, timeout=30)
    except (OSError, subprocess.SubprocessError) as e:
        raise OptionError(f"cannot run '{path} --help': {e}")
    text = out.stdout + out.stderr
    if "--autoplay" not in text:
        raise OptionError(f"'{path}' does not look like cubedrive (its --help has no --autoplay)")
    return "--bot-skill" in text


def prepare_out(out):
    """Makes OUT ready for a new report: refuses a folder that holds anything
    but an earlier report, clears an earlier report's runs."""
    if os.path.exists(out) and not os.path.isdir(out):
        raise OptionError(f"--out '{out}' is a file, not a folder")
    if os.path.isdir(out) and os.listdir(out):
        ours = False
        try:
            with open(os.path.join(out, "report.json")) as f:
                ours = json.load(f).get("tool") == MARKER
        except (OSError, ValueError, AttributeError):
            pass
        if not ours and set(os.listdir(out)) - {"runs"}:
            raise OptionError(f"--out '{out}' holds other files; give an empty or new folder")
        shutil.rmtree(os.path.join(out, "runs"), ignore_errors=True)
        for name in ("report.html", "report.json"):
            if os.path.exists(os.path.join(out, name)):
                os.remove(os.path.join(out, name))
    os.makedirs(os.path.join(out, "runs"), exist_ok=True)


# ---------------------------------------------------------------- running

class Progress:
    """The progress line: runs done, runs per second, time left."""

    def __init__(self, total):
        self.total = total
        self.done = 0
        self.failed = 0
        self.start = time.monotonic()
        self.tty = sys.stderr.isatty()
        self.lock = threading.Lock()

    def tick(self, ok):
        with self.lock:
            self.done += 1
            self.failed += 0 if ok else 1
            elapsed = max(time.monotonic() - self.start, 1e-6)
            rate = self.done / elapsed
            left = (self.total - self.done) / rate if rate > 0 else 0
            line = (f"runs {self.done}/{self.total} done, {rate:.2f} runs/s, {fmt_duration(left)} left"
                    + (f", {self.failed} failed" if self.failed else ""))
            if self.tty:
                sys.stderr.write("\r" + line.ljust(70) + ("\n" if self.done == self.total else ""))
            else:
                sys.stderr.write(line + "\n")
            sys.stderr.flush()


def fmt_duration(seconds):
    seconds = int(round(seconds))
    if seconds >= 3600:
        return f"{seconds // 3600}h{seconds % 3600 // 60:02d}m"
    if seconds >= 60:
        return f"{seconds // 60}m{seconds % 60:02d}s"
    return f"{seconds}s"


class Runner:
    def __init__(self, args, bot_skill):
        self.args = args
        self.bot_skill = bot_skill
        self.procs = {}
        self.lock = threading.Lock()
        self.stopping = False

    def command(self, seed, skill, data_dir, event_log):
        a = self.args
        cmd = [a.game, "--headless", "--autoplay", "--fixed-dt", a.fixed_dt, "--seed", str(seed),
               "--seconds", repr(a.minutes * 60.0), "--data-dir", data_dir, "--event-log", event_log,
               "--log-level", "debug"]  # debug: the "Run lost to ..." line names what ended a run
        if skill is not None:
            cmd += ["--bot-skill", repr(skill)]
        if a.assets:
            cmd += ["--assets", a.assets]
        return cmd

    def run_one(self, index, seed, skill):
        a = self.args
        run_dir = os.path.join(a.out, "runs", f"{index:04d}")
        os.makedirs(run_dir, exist_ok=True)
        tmp = tempfile.mkdtemp(prefix=f"balance-{index:04d}-")
        data_dir = os.path.join(tmp, "data-dir")
        os.makedirs(data_dir)
        event_log = os.path.join(tmp, "events.jsonl")
        output = os.path.join(tmp, "output.txt")
        info = {"index": index, "seed": seed, "skill": skill, "simulated_seconds": a.minutes * 60.0,
                "command": self.command(seed, skill, data_dir, event_log)}
        timeout = a.timeout if a.timeout else a.minutes * 60.0 + 120.0
        started = time.monotonic()
        try:
            with open(output, "wb") as out:
                if self.stopping:
                    raise InterruptedError
                proc = subprocess.Popen(info["command"], stdout=out, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, start_new_session=True)
                with self.lock:
                    self.procs[index] = proc
                try:
                    code = proc.wait(timeout=timeout)
                    if self.stopping:  # cut short: its figures would be of a shorter game
                        info.update(status="stopped", error="stopped by Ctrl+C")
                    elif code == 0:
                        info.update(status="ok")
                    elif code < 0:
                        info.update(status="crashed", exit_code=code,
                                    error=f"killed by signal {signal.Signals(-code).name}")
                    else:
                        info.update(status="crashed", exit_code=code, error=f"exit status {code}")
                except subprocess.TimeoutExpired:
                    os.killpg(proc.pid, signal.SIGKILL)
                    proc.wait()
                    info.update(status="timeout", error=f"still running after {timeout:.0f} wall seconds")
                finally:
                    with self.lock:
                        self.procs.pop(index, None)
        except InterruptedError:
            info.update(status="stopped", error="not started: stopped by Ctrl+C")
        except OSError as e:
            info.update(status="crashed", error=f"could not start: {e}")
        info["wall_seconds"] = round(time.monotonic() - started, 3)
        keep_run_files(tmp, data_dir, event_log, output, run_dir, info["status"] != "ok")
        shutil.rmtree(tmp, ignore_errors=True)
        if info["status"] != "ok":
            info["output_tail"] = tail(os.path.join(run_dir, "output.txt"), 12)
        with open(os.path.join(run_dir, "run.json"), "w") as f:
            json.dump(info, f, indent=1)
        return info

    def stop(self):
        self.stopping = True
        with self.lock:
            for proc in self.procs.values():
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except OSError:
                    pass


def keep_run_files(tmp, data_dir, event_log, output, run_dir, failed):
    for name in ("analytics.jsonl", "prefs.json"):
        src = os.path.join(data_dir, name)
        if os.path.exists(src):
            shutil.copy(src, os.path.join(run_dir, name))
    if os.path.isdir(os.path.join(data_dir, "data")):
        shutil.copytree(os.path.join(data_dir, "data"), os.path.join(run_dir, "data"), dirs_exist_ok=True)
    if os.path.exists(event_log):
        # The finger's lines are most of the log (one a frame) and no figure uses them.
        with open(event_log, errors="replace") as src, open(os.path.join(run_dir, "events.jsonl"), "w") as dst:
            for line in src:
                if not any(t in line for t in TOUCH_EVENTS):
                    dst.write(line)
    with open(output, errors="replace") as src, open(os.path.join(run_dir, "losses.txt"), "w") as dst:
        for line in src:
            if LOSS_LINE in line or BOT_LOST_LINE in line:
                dst.write(line)
    if failed:
        shutil.copy(output, os.path.join(run_dir, "output.txt"))


def tail(path, n):
    try:
        with open(path, errors="replace") as f:
            return [line.rstrip("\n") for line in f.readlines()[-n:]]
    except OSError:
        return []


def run_all(args, bot_skill):
    skills = args.skill or [None]
    plan = [(i, args.seed + i, skills[i % len(skills)]) for i in range(args.runs)]
    runner = Runner(args, bot_skill)
    progress = Progress(len(plan))
    results = []
    started = time.monotonic()
    interrupted = False
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs)
    try:
        futures = [pool.submit(runner.run_one, *p) for p in plan]
        for fut in concurrent.futures.as_completed(futures):
            info = fut.result()
            results.append(info)
            progress.tick(info["status"] == "ok")
    except KeyboardInterrupt:
        interrupted = True
        sys.stderr.write("\nstopping: ending the running games, then writing the report of the finished ones\n")
        runner.stop()
        pool.shutdown(wait=True, cancel_futures=True)
        results = [f.result() for f in futures if f.done() and not f.cancelled()]
    finally:
        pool.shutdown(wait=True)
    wall = time.monotonic() - started
    results.sort(key=lambda r: r["index"])
    return results, wall, interrupted


# ---------------------------------------------------------------- reading runs

def read_jsonl(path, problems, what):
    rows = []
    if not os.path.exists(path):
        return rows
    with open(path, errors="replace") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line:
                continue
            try:
                rows.append(json.loads(line))
            except ValueError:
                problems.append(f"{what} line {n} is not JSON")
    return rows


def stage_of(level_name):
    try:
        return int(str(level_name).split("-")[1])
    except (IndexError, ValueError):
        return 0


def read_run(run_dir, info, upgrades_cfg):
    """Turns one run's analytics and event log into stage attempts."""
    problems = []
    analytics = read_jsonl(os.path.join(run_dir, "analytics.jsonl"), problems, "analytics.jsonl")
    events = read_jsonl(os.path.join(run_dir, "events.jsonl"), problems, "events.jsonl")
    levels = {t: c["start_level"] for t, c in upgrades_cfg.items()}
    attempts, upgrades_bought, cur = [], [], None
    for row in analytics:
        name, p = row.get("event"), row.get("params", {})
        if name == "level_start":
            cur = {"level": p.get("level_number", 0), "stage": stage_of(p.get("level_name")),
                   "bonuses": [], "upgrade_levels": dict(levels)}
            attempts.append(cur)
        elif name == "level_finish" and cur is not None:
            cur.update(result=p.get("result"), time=p.get("time"), progress_pct=p.get("progress"))
            cur = None
        elif name == "get_bonus" and cur is not None:
            cur["bonuses"].append((p.get("bonus_name"), p.get("bonus_level")))
        elif name == "get_upgrade":
            levels[p.get("upgrade_name")] = p.get("upgrade_level")
            upgrades_bought.append({"name": p.get("upgrade_name"), "level": p.get("upgrade_level")})
    causes = []
    try:
        with open(os.path.join(run_dir, "losses.txt"), errors="replace") as f:
            causes = loss_causes(f.readlines())
    except OSError:
        pass
    losses = [a for a in attempts if a.get("result") == "lose"]
    # A run lost in the game's last moments logs its obstacle before the game's time is up
    # and its end is never recorded.
    if len(causes) == len(losses) + 1 and attempts and "result" not in attempts[-1]:
        causes = causes[:-1]
    if len(causes) == len(losses):
        for a, c in zip(losses, causes):
            a["cause"] = c
    elif causes:
        problems.append(f"{len(causes)} loss lines for {len(losses)} lost stages: causes counted without their stage")
    # The event log's run lines, in the same order as the analytics' stage lines.
    starts, ends, level_clock = [], [], []
    boss = None
    for e in events:
        ev, st = e.get("event"), e.get("state")
        if ev == "OnGameStarted" and st is not None:
            starts.append({"time": e.get("time", 0), **st})
            boss = None
        elif ev == "OnBossStart" and st is not None:
            boss = st
        elif ev in ("OnGameLose", "OnGameWin", "OnGameExit") and st is not None:
            ends.append({"event": ev, "time": e.get("time", 0), "boss": boss, **st,
                         "last_stage": bool(e.get("args") and e["args"][0] is True)})
            boss = None
    matched = len(starts) >= len(attempts) and all(
        s["level"] == a["level"] and s["stage"] == a["stage"] for s, a in zip(starts, attempts))
    if attempts and not matched:
        problems.append("the event log's run lines do not match the analytics (analytics capped, or an old game); "
                        "death places, boss fights and coins are left out for this run")
    finished_ends = [e for e in ends if e["event"] != "OnGameExit"]
    for i, a in enumerate(attempts):
        a["skill"] = info.get("skill")
        if not matched:
            continue
        s = starts[i]
        a["start_time"] = s["time"]
        a["start_coins"] = s.get("coins", 0)
        if "result" in a and i < len(finished_ends):
            e = finished_ends[i]
            a["end_time"] = e["time"]
            a["progress"] = e.get("progress")
            a["played"] = e.get("played")
            a["coins"] = e.get("coins", 0) - a["start_coins"]
            a["last_stage"] = e["last_stage"]
            if e["boss"] is not None:
                a["boss_seconds"] = e.get("played", 0) - e["boss"].get("played", 0)
    # Time per level: from the first start at a player level to winning its last stage.
    level_times = []
    first_start = {}
    for a in attempts:
        if "start_time" not in a:
            continue
        first_start.setdefault(a["level"], a["start_time"])
        if a.get("result") == "win" and a.get("last_stage"):
            level_times.append({"level": a["level"], "skill": info.get("skill"),
                                "minutes": (a["end_time"] - first_start[a["level"]]) / 60.0,
                                "attempts": sum(1 for b in attempts if b["level"] == a["level"])})
    return {"attempts": attempts, "upgrades": upgrades_bought, "level_times": level_times, "problems": problems,
            "loose_causes": causes if len(causes) != len(losses) else []}


def read_upgrades(assets):
    """The upgrades' price rules from the designer data: name -> start level and prices."""
    cfg = {}
    folder = os.path.join(assets, "config")
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not name.endswith(".json"):
            continue
        try:
            with open(os.path.join(folder, name)) as f:
                d = json.load(f)
        except (OSError, ValueError):
            continue
        if isinstance(d, dict) and d.get("type") == "UpgradeSO":
            cfg[d.get("_type", name)] = {
                "item": d.get("_itemName", name), "start_level": int(d.get("_startLevel", 1)),
                "max_level": int(d.get("_maxLevel", 50)), "start_price": float(d.get("_startPrice", 0)),
                "add_price": float(d.get("_addPrice", 0)), "mult_price": float(d.get("_multPrice", 1))}
    return cfg


def price_at(cfg, level):
    """Price of the next purchase when the upgrade stands at `level` (the game's rule:
    each purchase from level l makes the price (price + add * l) * mult)."""
    price = cfg["start_price"]
    for l in range(cfg["start_level"], level):
        price = (price + cfg["add_price"] * l) * cfg["mult_price"]
    return price


def read_difficulty(assets):
    try:
        with open(os.path.join(assets, "config", "DifficultySettings.json")) as f:
            d = json.load(f)
        return {"base_hp": float(d["_blockBaseHP"]), "stages": int(d["_levelStages"]),
                "stage_mult": float(d["_stageDiffMult"]), "level_mult": float(d["_levelDiffMult"])}
    except (OSError, ValueError, KeyError, TypeError):
        return None


# ---------------------------------------------------------------- figures

def quantiles(values):
    if not values:
        return {"n": 0}
    v = sorted(values)

    def q(f):
        k = (len(v) - 1) * f
        lo, hi = math.floor(k), math.ceil(k)
        return v[lo] + (v[hi] - v[lo]) * (k - lo)

    return {"n": len(v), "mean": round(statistics.fmean(v), 3), "median": round(q(0.5), 3),
            "p10": round(q(0.1), 3), "p25": round(q(0.25), 3), "p75": round(q(0.75), 3), "p90": round(q(0.9), 3),
            "min": round(v[0], 3), "max": round(v[-1], 3)}


def skill_label(s):
    return "default" if s is None else f"{s:g}"


def build_figures(runs, upgrades_cfg, difficulty):
    ok = [r for r in runs if r["status"] == "ok"]
    attempts = [a for r in ok for a in r["parsed"]["attempts"]]
    done = [a for a in attempts if "result" in a]
    skills = sorted({r.get("skill") for r in ok}, key=lambda s: -1 if s is None else s)
    stages = sorted({(a["level"], a["stage"]) for a in done})
    fig = {}

    fig["win_rate"] = []
    for level, stage in stages:
        for s in skills:
            sel = [a for a in done if (a["level"], a["stage"]) == (level, stage) and a["skill"] == s]
            if sel:
                wins = sum(1 for a in sel if a["result"] == "win")
                fig["win_rate"].append({"level": level, "stage": stage, "skill": s, "attempts": len(sel),
                                        "wins": wins, "rate": round(wins / len(sel), 4)})

    fig["stage_time"] = []
    for level, stage in stages:
        for result in ("win", "lose"):
            t = [a["time"] for a in done if (a["level"], a["stage"]) == (level, stage) and a["result"] == result]
            if t:
                fig["stage_time"].append({"level": level, "stage": stage, "result": result, "seconds": quantiles(t)})

    fig["level_time"] = []
    lts = [lt for r in ok for lt in r["parsed"]["level_times"]]
    for level in sorted({lt["level"] for lt in lts}):
        for s in skills:
            sel = [lt for lt in lts if lt["level"] == level and lt["skill"] == s]
            if sel:
                fig["level_time"].append({"level": level, "skill": s, "minutes": quantiles([x["minutes"] for x in sel]),
                                          "attempts": quantiles([x["attempts"] for x in sel])})
    # Runs that never won a level within their time are a level-time figure too.
    fig["levels_won_per_run"] = []
    for s in skills:
        per = [len(r["parsed"]["level_times"]) for r in ok if r.get("skill") == s]
        fig["levels_won_per_run"].append({"skill": s, "runs": len(per), "levels_won": quantiles(per)})

    fig["coins"] = []
    for level, stage in stages:
        sel = [a for a in done if (a["level"], a["stage"]) == (level, stage) and "coins" in a]
        if not sel:
            continue
        row = {"level": level, "stage": stage, "attempts": len(sel),
               "coins_per_attempt": quantiles([a["coins"] for a in sel]),
               "coins_per_won_attempt": quantiles([a["coins"] for a in sel if a["result"] == "win"])}
        for t, c in upgrades_cfg.items():
            row["next_price_" + t] = round(statistics.fmean(price_at(c, a["upgrade_levels"].get(t, c["start_level"]))
                                                            for a in sel), 1)
        fig["coins"].append(row)

    fig["prices"] = {t: [{"level": l, "price": round(price_at(c, l), 2)}
                         for l in range(c["start_level"], min(c["max_level"], c["start_level"] + 20))]
                     for t, c in upgrades_cfg.items()}
    if difficulty:
        d = difficulty
        fig["hit_points"] = []
        for level in range(0, 8):
            for stage in range(d["stages"]):
                m0 = d["level_mult"] ** level * d["stage_mult"] ** stage
                m1 = d["level_mult"] ** level * d["stage_mult"] ** (stage + 1)
                fig["hit_points"].append({"level": level, "stage": stage, "block_start": round(d["base_hp"] * m0, 2),
                                          "block_end": round(d["base_hp"] * m1, 2),
                                          "boss_block": round(0.75 * d["base_hp"] * m1, 2)})
    fig["upgrades_bought"] = []
    for s in skills:
        per = [r for r in ok if r.get("skill") == s]
        counts = {}
        for r in per:
            for u in r["parsed"]["upgrades"]:
                counts[u["name"]] = counts.get(u["name"], 0) + 1
        fig["upgrades_bought"].append({"skill": s, "runs": len(per),
                                       "per_run": {k: round(v / max(len(per), 1), 2) for k, v in sorted(counts.items())}})

    picks = {}
    for a in attempts:
        for name, lvl in a["bonuses"]:
            picks.setdefault(name, {}).setdefault(a["level"], 0)
            picks[name][a["level"]] += 1
    n_att = max(len(attempts), 1)
    fig["power_ups"] = [{"name": name, "picks": sum(by.values()), "per_100_attempts": round(100 * sum(by.values()) / n_att, 1),
                         "by_level": {str(k): v for k, v in sorted(by.items())}}
                        for name, by in sorted(picks.items(), key=lambda kv: -sum(kv[1].values()))]

    fig["deaths"] = {"bins": [round(i / DEATH_BINS, 3) for i in range(DEATH_BINS + 1)], "by_stage": []}
    losses = [a for a in done if a["result"] == "lose"]
    for stage in sorted({a["stage"] for a in losses}):
        sel = [a for a in losses if a["stage"] == stage]
        counts = [0] * DEATH_BINS
        boss, unknown = 0, 0
        for a in sel:
            if "boss_seconds" in a:
                boss += 1
            elif a.get("progress") is not None:
                counts[min(int(a["progress"] * DEATH_BINS), DEATH_BINS - 1)] += 1
            else:
                unknown += 1
        fig["deaths"]["by_stage"].append({"stage": stage, "losses": len(sel), "on_track": counts,
                                          "in_boss_fight": boss, "unknown": unknown,
                                          "track_share": quantiles([a["progress"] for a in sel
                                                                    if "boss_seconds" not in a and a.get("progress") is not None])})

    fig["loss_causes"] = []
    by_cause = {}
    for a in losses:
        if "cause" in a:
            by_cause.setdefault(a["cause"], {}).setdefault(str(a["stage"]), 0)
            by_cause[a["cause"]][str(a["stage"])] += 1
    for r in ok:
        for c in r["parsed"].get("loose_causes", []):
            by_cause.setdefault(c, {}).setdefault("?", 0)
            by_cause[c]["?"] += 1
    for c, by in sorted(by_cause.items(), key=lambda kv: -sum(kv[1].values())):
        fig["loss_causes"].append({"cause": c, "losses": sum(by.values()), "by_stage": by})

    fig["boss_fight"] = []
    for level, stage in stages:
        for result in ("win", "lose"):
            t = [a["boss_seconds"] for a in done
                 if (a["level"], a["stage"]) == (level, stage) and a["result"] == result and "boss_seconds" in a]
            if t:
                fig["boss_fight"].append({"level": level, "stage": stage, "result": result, "seconds": quantiles(t)})
    reached = [a for a in done if a.get("progress") is not None]
    fig["boss_reached"] = [{"level": l, "stage": s, "attempts": len(sel),
                            "reached": sum(1 for a in sel if "boss_seconds" in a)}
                           for l, s in stages
                           for sel in [[a for a in reached if (a["level"], a["stage"]) == (l, s)]] if sel]
    return fig


# ---------------------------------------------------------------- drawing

def draw(fig, skills):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    plt.rcParams.update({"font.size": 9, "svg.fonttype": "none", "axes.grid": True, "grid.alpha": 0.3})
    colours = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    svgs = []

    def out(f, title, note=""):
        buf = io.StringIO()
        f.tight_layout()
        f.savefig(buf, format="svg")
        plt.close(f)
        text = buf.getvalue()
        svgs.append((title, note, text[text.find("<svg"):]))

    def label(level, stage):
        # As the game's caption shows them: LEVEL 1-1 is player level 0, stage 0.
        return f"{level + 1}-{stage + 1}"

    def stage_axis(ax):
        ax.set_xticks(range(len(stages)), [label(*st) for st in stages])
        ax.set_xlim(-0.6, max(len(stages), 1) - 0.4)
        ax.set_xlabel("level-stage, as the game shows it")

    def legend(ax, **kw):
        if ax.get_legend_handles_labels()[0]:
            ax.legend(fontsize=kw.pop("fontsize", 8), **kw)

    stages = sorted({(r["level"], r["stage"]) for r in fig["win_rate"]})
    xs = {st: i for i, st in enumerate(stages)}

    # Win rate per level and stage, one bar per skill.
    f, ax = plt.subplots(figsize=(11, 3.4))
    w = 0.8 / max(len(skills), 1)
    for k, s in enumerate(skills):
        rows = [r for r in fig["win_rate"] if r["skill"] == s]
        x = [xs[(r["level"], r["stage"])] + (k - (len(skills) - 1) / 2) * w for r in rows]
        bars = ax.bar(x, [100 * r["rate"] for r in rows], w, label=f"skill {skill_label(s)}", color=colours[k % 10])
        for b, r in zip(bars, rows):
            ax.annotate(f"{100 * r['rate']:.0f}%\n{r['attempts']}", (b.get_x() + b.get_width() / 2, b.get_height()),
                        ha="center", va="bottom", fontsize=7, color="#555")
    stage_axis(ax)
    ax.set_ylim(0, 105)
    ax.set_ylabel("won, % of attempts")
    if len(skills) > 1:
        legend(ax)
    out(f, "Win rate per level and stage", "Over the bars: the rate and the number of attempts.")

    # Time per stage (won and lost attempts) and per level.
    f, (ax, ax2) = plt.subplots(1, 2, figsize=(11, 3.4), gridspec_kw={"width_ratios": [2, 1]})
    for k, result in enumerate(("win", "lose")):
        rows = [r for r in fig["stage_time"] if r["result"] == result]
        if not rows:
            continue
        x = [xs[(r["level"], r["stage"])] + (0.18 if result == "lose" else -0.18) for r in rows]
        med = [r["seconds"]["median"] for r in rows]
        lo = [r["seconds"]["median"] - r["seconds"]["p25"] for r in rows]
        hi = [r["seconds"]["p75"] - r["seconds"]["median"] for r in rows]
        ax.errorbar(x, med, yerr=[lo, hi], fmt="o", capsize=3, label=f"{'won' if result == 'win' else 'lost'}",
                    color=colours[2 if result == "win" else 3])
    stage_axis(ax)
    ax.set_ylabel("seconds played (median, quartiles)")
    ax.set_ylim(bottom=0)
    legend(ax)
    for k, s in enumerate(skills):
        rows = [r for r in fig["level_time"] if r["skill"] == s]
        if rows:
            ax2.errorbar([r["level"] + (k - (len(skills) - 1) / 2) * 0.15 for r in rows],
                         [r["minutes"]["median"] for r in rows],
                         yerr=[[r["minutes"]["median"] - r["minutes"]["p25"] for r in rows],
                               [r["minutes"]["p75"] - r["minutes"]["median"] for r in rows]],
                         fmt="s", capsize=3, label=f"skill {skill_label(s)}", color=colours[k % 10])
    won_levels = sorted({r["level"] for r in fig["level_time"]})
    ax2.set_xticks(won_levels, [str(l + 1) for l in won_levels])
    ax2.set_xlim((won_levels[0] - 0.6, won_levels[-1] + 0.6) if won_levels else (-0.6, 0.6))
    ax2.set_xlabel("level won")
    ax2.set_ylabel("minutes, first start to win")
    ax2.set_ylim(bottom=0)
    if len(skills) > 1:
        legend(ax2)
    out(f, "Time per stage and per level",
        "Left: seconds played in one stage attempt. Right: game minutes from a level's first start to its last "
        "stage won, retries, menus and reloads included.")

    # Coins earned per stage against the upgrade prices, and the growth of prices and hit points.
    f, (ax, ax2) = plt.subplots(1, 2, figsize=(11, 3.6))
    rows = fig["coins"]
    if rows:
        x = [xs.get((r["level"], r["stage"]), 0) for r in rows]
        ax.bar(x, [r["coins_per_attempt"]["mean"] for r in rows], 0.6, color=colours[1], label="coins per attempt (mean)")
        won = [(xx, r["coins_per_won_attempt"]["mean"]) for xx, r in zip(x, rows) if r["coins_per_won_attempt"]["n"]]
        if won:
            ax.plot([p[0] for p in won], [p[1] for p in won], "v", color=colours[2], label="per won attempt")
        for k, t in enumerate(sorted(k[len("next_price_"):] for k in rows[0] if k.startswith("next_price_"))):
            ax.plot(x, [r["next_price_" + t] for r in rows], "_", ms=16, mew=2, color=colours[(4 + k) % 10],
                    label=f"next {t} price")
    stage_axis(ax)
    ax.set_ylabel("coins")
    legend(ax, fontsize=7)
    # Growth over the levels against level 1: a block's hit points at the start of a level's first
    # stage (designer data), the price of the next purchase and the coins of a won first stage when
    # the runs got there. Lines that stay together: prices keep up with what blocks pay.
    if fig.get("hit_points"):
        hp = [h for h in fig["hit_points"] if h["stage"] == 0]
        ax2.plot([h["level"] + 1 for h in hp], [h["block_start"] / hp[0]["block_start"] for h in hp], "--s", ms=3,
                 color=colours[0], label="block hit points (designer data)")
    first = sorted((r for r in rows if r["stage"] == 0), key=lambda r: r["level"])
    if first and first[0]["level"] == 0:
        for k, t in enumerate(sorted(k[len("next_price_"):] for k in first[0] if k.startswith("next_price_"))):
            base = first[0]["next_price_" + t]
            if base > 0:
                ax2.plot([r["level"] + 1 for r in first], [r["next_price_" + t] / base for r in first], "-o", ms=4,
                         color=colours[(4 + k) % 10], label=f"next {t} price (runs)")
        won1 = [r for r in first if r["coins_per_won_attempt"]["n"]]
        if won1 and won1[0]["level"] == 0 and won1[0]["coins_per_won_attempt"]["mean"] > 0:
            base = won1[0]["coins_per_won_attempt"]["mean"]
            ax2.plot([r["level"] + 1 for r in won1], [r["coins_per_won_attempt"]["mean"] / base for r in won1], "^",
                     ms=6, color=colours[2], label="coins of a won first stage (runs)")
    ax2.set_yscale("log")
    ax2.set_xlabel("level")
    ax2.set_ylabel("times level 1")
    ax2.xaxis.get_major_locator().set_params(integer=True)
    legend(ax2, fontsize=7)
    out(f, "Coins earned per stage against upgrade prices",
        "Left: coins paid by blocks in one stage attempt, and the price of the next purchase at that time "
        "(mean over the attempts). Right: how block hit points, prices and earnings grow over the levels, "
        "each against its level-1 value (log scale; first stages only).")

    # Power-ups picked.
    f, ax = plt.subplots(figsize=(11, 3.0))
    pu = fig["power_ups"]
    if pu:
        ax.barh([p["name"] for p in pu][::-1], [p["per_100_attempts"] for p in pu][::-1], color=colours[4])
    ax.set_xlabel("picked per 100 stage attempts")
    out(f, "Power-ups picked", "From the choice panel or a bonus gate, all levels.")

    # Where runs die along the track.
    f, ax = plt.subplots(figsize=(11, 3.4))
    bins = fig["deaths"]["bins"]
    centres = [100 * (bins[i] + bins[i + 1]) / 2 for i in range(len(bins) - 1)]
    width = 100 / (len(bins) - 1)
    bottom = [0] * (len(centres) + 1)
    for k, row in enumerate(fig["deaths"]["by_stage"]):
        vals = row["on_track"] + [row["in_boss_fight"]]
        ax.bar(centres + [100 + width * 1.5], vals, width * 0.9, bottom=bottom, label=f"stage {row['stage'] + 1}",
               color=colours[k % 10])
        bottom = [b + v for b, v in zip(bottom, vals)]
    ax.set_xticks([0, 20, 40, 60, 80, 100, 100 + width * 1.5], ["0", "20", "40", "60", "80", "100", "boss"])
    ax.set_xlim(-width, 100 + width * 3)
    ax.set_xlabel("% of the track reached when the run was lost")
    ax.set_ylabel("lost runs")
    legend(ax)
    out(f, "Where runs die", "Every lost stage attempt, by the vehicle's share of the track; the last bar: lost in the boss fight.")

    # What ends runs.
    f, ax = plt.subplots(figsize=(11, 0.6 + 0.28 * max(len(fig["loss_causes"]), 3)))
    causes = fig["loss_causes"][::-1]
    keys = sorted({k for c in causes for k in c["by_stage"]})
    left = [0] * len(causes)
    for k, key in enumerate(keys):
        vals = [c["by_stage"].get(key, 0) for c in causes]
        ax.barh([c["cause"] for c in causes], vals, left=left, color=colours[k % 10] if key != "?" else "#999",
                label=f"stage {int(key) + 1}" if key != "?" else "stage unknown")
        left = [a + b for a, b in zip(left, vals)]
    ax.set_xlabel("lost runs")
    legend(ax, loc="lower right")  # the rarest causes, at the bottom, have the shortest bars
    out(f, "What ends runs", "The obstacle each lost run touched last: the block line kind of the track, a shot, a hazard.")

    # Boss fight length.
    f, ax = plt.subplots(figsize=(11, 3.2))
    for result in ("win", "lose"):
        rows = [r for r in fig["boss_fight"] if r["result"] == result]
        if not rows:
            continue
        x = [xs.get((r["level"], r["stage"]), 0) + (0.18 if result == "lose" else -0.18) for r in rows]
        ax.errorbar(x, [r["seconds"]["median"] for r in rows],
                    yerr=[[r["seconds"]["median"] - r["seconds"]["p25"] for r in rows],
                          [r["seconds"]["p75"] - r["seconds"]["median"] for r in rows]],
                    fmt="o", capsize=3, color=colours[2 if result == "win" else 3],
                    label="boss beaten" if result == "win" else "run lost in the fight")
        for xx, r in zip(x, rows):
            ax.annotate(str(r["seconds"]["n"]), (xx, r["seconds"]["p75"]), xytext=(0, 3), textcoords="offset points",
                        ha="center", fontsize=7, color="#555")
    stage_axis(ax)
    ax.set_ylabel("seconds from the finish line")
    ax.set_ylim(bottom=0)
    legend(ax)
    out(f, "Boss fight length", "Median and quartiles; numbers: fights.")
    return svgs


def write_html(path, report, svgs):
    t = report["throughput"]
    s = report["settings"]
    runs = report["runs"]
    failed = [r for r in runs if r["status"] != "ok"]
    skills = ", ".join(skill_label(x) for x in (s["skills"] or [None]))
    rows = [
        ("Games", f"{len(runs)} ({len(runs) - len(failed)} ended cleanly, {len(failed)} failed)"),
        ("Each", f"{s['minutes']:g} simulated minutes, seeds {s['seed']}..{s['seed'] + max(len(runs) - 1, 0)}, "
                 f"frame step {s['fixed_dt']} s"),
        ("Bot skill", skills + ("" if s["bot_skill_supported"] else " (this game has no --bot-skill)")),
        ("Worker processes", str(s["jobs"])),
        ("Wall time", fmt_duration(t["wall_seconds"]) if t["wall_seconds"] is not None else "-"),
        ("Simulated", f"{t['simulated_hours']:.2f} game hours, {t['sim_hours_per_wall_hour']:.0f} game hours per wall hour"
         if t["sim_hours_per_wall_hour"] else f"{t['simulated_hours']:.2f} game hours"),
        ("Stage attempts", str(report["summary"]["attempts"])),
        ("Levels won", str(report["summary"]["levels_won"])),
        ("Game", html.escape(s["game"])), ("Written", report["written"]),
    ]
    parts = ["<!doctype html><html><head><meta charset='utf-8'><title>cubedrive balance report</title><style>",
             "body{font-family:DejaVu Sans,sans-serif;margin:16px 24px;color:#222;max-width:1140px}"
             "h1{font-size:20px}h2{font-size:15px;margin:22px 0 2px}p.note{margin:0 0 4px;color:#555;font-size:12px}"
             "table{border-collapse:collapse;font-size:12px}td,th{padding:2px 10px 2px 0;text-align:left;vertical-align:top}"
             "svg{max-width:100%;height:auto}.bad{color:#b00}",
             "</style></head><body><h1>cubedrive balance report</h1><table>"]
    parts += [f"<tr><th>{k}</th><td>{v}</td></tr>" for k, v in rows]
    parts.append("</table><p class='note'>The same figures as numbers: <a href='report.json'>report.json</a>; each "
                 "game's files under runs/.</p>")
    for title, note, svg in svgs:
        parts.append(f"<h2>{html.escape(title)}</h2><p class='note'>{html.escape(note)}</p>{svg}")
    parts.append("<h2>Games that failed</h2>")
    if failed:
        parts.append("<table><tr><th>game</th><th>seed</th><th>skill</th><th>status</th><th>what</th></tr>")
        for r in failed:
            last = html.escape(" | ".join(r.get("output_tail", [])[-3:]))
            parts.append(f"<tr class='bad'><td>runs/{r['index']:04d}</td><td>{r['seed']}</td><td>{skill_label(r.get('skill'))}"
                         f"</td><td>{r['status']}</td><td>{html.escape(r.get('error', ''))}<br>{last}</td></tr>")
        parts.append("</table>")
    else:
        parts.append("<p class='note'>None.</p>")
    probs = [(r["index"], p) for r in runs for p in r.get("problems", [])]
    if probs:
        parts.append("<h2>Problems reading runs</h2><ul>")
        parts += [f"<li>runs/{i:04d}: {html.escape(p)}</li>" for i, p in probs[:50]]
        parts.append("</ul>")
    parts.append("</body></html>\n")
    with open(path + ".tmp", "w") as f:
        f.write("".join(parts))
    os.replace(path + ".tmp", path)


def write_report(out, settings, results, wall, assets):
    upgrades_cfg = read_upgrades(assets)
    difficulty = read_difficulty(assets)
    for r in results:
        r["parsed"] = read_run(os.path.join(out, "runs", f"{r['index']:04d}"), r, upgrades_cfg) \
            if r["status"] == "ok" else {"attempts": [], "upgrades": [], "level_times": [], "problems": []}
        r["problems"] = r["parsed"]["problems"]
    skills = sorted({r.get("skill") for r in results if r["status"] == "ok"}, key=lambda s: -1 if s is None else s)
    fig = build_figures(results, upgrades_cfg, difficulty)
    ok = [r for r in results if r["status"] == "ok"]
    sim_hours = sum(r["simulated_seconds"] for r in ok) / 3600.0
    report = {
        "tool": MARKER, "format": 1,
        "written": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
        "settings": settings,
        "throughput": {"wall_seconds": round(wall, 1) if wall is not None else None,
                       "simulated_hours": round(sim_hours, 3),
                       "sim_hours_per_wall_hour": round(sim_hours / (wall / 3600.0), 1) if wall else None,
                       "runs_per_second": round(len(results) / wall, 3) if wall else None,
                       "mean_wall_seconds_per_run": round(statistics.fmean(r["wall_seconds"] for r in ok), 2) if ok else None},
        "summary": {"attempts": sum(len(r["parsed"]["attempts"]) for r in ok),
                    "levels_won": sum(len(r["parsed"]["level_times"]) for r in ok),
                    "failed": sum(1 for r in results if r["status"] != "ok")},
        "runs": [{k: v for k, v in r.items() if k not in ("parsed", "command")}
                 | {"attempts": len(r["parsed"]["attempts"]), "levels_won": len(r["parsed"]["level_times"]),
                    "upgrades_bought": len(r["parsed"]["upgrades"])} for r in results],
        "figures": fig,
    }
    tmp = os.path.join(out, "report.json.tmp")
    with open(tmp, "w") as f:
        json.dump(report, f, indent=1)
    os.replace(tmp, os.path.join(out, "report.json"))
    write_html(os.path.join(out, "report.html"), report, draw(fig, skills))
    return report


def main(argv):
    try:
        args = parse_args(argv)
    except SystemExit as e:
        return e.code
    try:
        import matplotlib  # noqa: F401  (checked before any game runs)
    except ImportError:
        print("balance: matplotlib is missing: run scripts/install-deps.sh (python3-matplotlib) and use /usr/bin/python3",
              file=sys.stderr)
        return 2
    try:
        if args.report_only:
            out = args.report_only
            try:
                with open(os.path.join(out, "report.json")) as f:
                    old = json.load(f)
                settings = old["settings"]
                wall = old["throughput"]["wall_seconds"]
            except (OSError, ValueError, KeyError) as e:
                raise OptionError(f"--report-only '{out}': no balance report there ({e})")
            results = []
            runs_dir = os.path.join(out, "runs")
            for name in sorted(os.listdir(runs_dir)):
                try:
                    with open(os.path.join(runs_dir, name, "run.json")) as f:
                        results.append(json.load(f))
                except (OSError, ValueError):
                    pass
            assets = args.assets or settings.get("assets") or os.path.join(REPO, "assets")
        else:
            args.game = os.path.abspath(args.game)
            bot_skill = check_game(args.game)
            if args.skill and not bot_skill:
                raise OptionError(f"--skill: '{args.game}' has no --bot-skill option; run without --skill or build a newer game")
            if args.assets:
                args.assets = os.path.abspath(args.assets)
                if not os.path.isdir(os.path.join(args.assets, "config")):
                    raise OptionError(f"--assets '{args.assets}' has no config/ folder")
            try:
                float(args.fixed_dt)
            except ValueError:
                raise OptionError(f"--fixed-dt '{args.fixed_dt}' is not a number")
            args.out = os.path.abspath(args.out)
            prepare_out(args.out)
            out = args.out
            assets = args.assets or os.path.join(REPO, "assets")
            settings = {"runs": args.runs, "minutes": args.minutes, "jobs": args.jobs, "seed": args.seed,
                        "skills": args.skill, "fixed_dt": args.fixed_dt, "game": args.game, "assets": args.assets,
                        "bot_skill_supported": bot_skill, "timeout": args.timeout}
            print(f"balance: {args.runs} games of {args.minutes:g} simulated minutes, {args.jobs} at once, into {out}",
                  file=sys.stderr)
            results, wall, interrupted = run_all(args, bot_skill)
            if interrupted:
                settings["stopped_early"] = True
    except OptionError as e:
        print(f"balance: {e}", file=sys.stderr)
        return 2
    report = write_report(out, settings, results, wall, assets)
    t = report["throughput"]
    failed = report["summary"]["failed"]
    speed = f", {t['sim_hours_per_wall_hour']:.0f} game hours per wall hour" if t["sim_hours_per_wall_hour"] else ""
    print(f"balance: report {os.path.join(out, 'report.html')} ({report['summary']['attempts']} stage attempts, "
          f"{t['simulated_hours']:.2f} game hours{speed}; {failed} of {len(results)} games failed)", file=sys.stderr)
    if settings.get("stopped_early") and not args.report_only:
        return 130
    return 0 if failed == 0 and results else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
