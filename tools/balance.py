#!/usr/bin/python3
"""Balance report: many seeded bot games, one page of figures.

Runs N headless games of cubedrive with the autoplay bot, each for a number of
simulated minutes, on a Dask cluster (by default one started on this machine,
a worker process per game at once; --scheduler sends them to a running one),
one game process per run, each with its own data directory. What each game
leaves comes back to this machine as it finishes, and the tool writes

  OUT/report.html   the figures as an HTML page (matplotlib, SVG inline)
  OUT/report.json   the same figures as numbers, for scripts
  OUT/designer.json the designer data the figures used (upgrade prices, hit points)
  OUT/runs/NNNN/    what each run left: analytics.jsonl, prefs.json, data/,
                    events.jsonl (the event log without the touch lines),
                    losses.txt (the game's debug line naming what ended each lost run),
                    run.json (seed, skill, status, where it ran), output.txt (on failure)

Figures: win rate per level and stage, time per stage and per level, coins
earned per stage against the upgrade prices, power-ups picked, where runs die
along the track and what ends them, boss fight length. With --career, one long
game per seed and the career figures first: player level against play time,
time per level, stage and level win rates per level, coins against prices per
level, the levels that form walls, and what ends runs per band of levels.

A game that crashes is listed in the report and left out of the figures. A
game whose worker dies, that hangs past --timeout, or that a worker cannot
start is played once more, on another worker where there is one, and then
listed as failed; none is lost without a line in the report. Results are kept
in seed order, so the same seeds give the same figures on one worker or many.

The analytics lines give stage starts and ends, power-ups and upgrades; the
event log's run lines ("state": progress, seconds played, coins paid) give
where a run died, the boss fight, the coins and the career's clock.

Run it with Debian's python (python3-matplotlib and python3-distributed,
installed by scripts/install-deps.sh):

  /usr/bin/python3 tools/balance.py --runs 200 --minutes 10 --jobs 8
  /usr/bin/python3 tools/balance.py --runs 30 --minutes 5 --skill 0.3,0.7,1.0
  /usr/bin/python3 tools/balance.py --runs 40 --career 60 --skill 0.3,0.5,0.7,1.0 --report-every 8
  /usr/bin/python3 tools/balance.py --scheduler tcp://10.0.0.5:8786 --runs 2000 --minutes 10
  /usr/bin/python3 tools/balance.py --report-only build/balance   # redraw from saved runs

Exit status: 0 when every run ended cleanly, 1 when the report was written but
some runs failed (or none succeeded), 2 for bad options or a cluster that
cannot play the games, 130 when stopped by Ctrl+C (the report then holds the
games finished before).
"""
import argparse
import concurrent.futures
import datetime
import hashlib
import html
import io
import json
import logging
import math
import os
import queue
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import uuid
import zlib

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXED_DT = "0.0166667"
MARKER = "balance-report"  # report.json's "tool": a folder we may clear
TOUCH_EVENTS = ('"OnDragTouchPanel"', '"OnDownTouchPanel"', '"OnUpTouchPanel"')
DEATH_BINS = 20  # bins of the track share in "where runs die"
TRIES = 2  # a game whose worker dies or that hangs is played once more, then counted as failed
# Statuses of a try that say more about the machine than about the game: worth a second try.
RETRIED = ("timeout", "worker-died", "lost", "wrong-build", "not-started", "error", "killed", "cut-short")
WALL_CLEAR_RATE = 0.10  # a level cleared in fewer of its attempts than this is a wall
WALL_MIN_ATTEMPTS = 5  # ... once it has had this many
CAUSE_GROUPS = ("block", "hazard", "enemy shot", "boss", "off track", "unknown")
# The game's debug lines for each lost run: the obstacle that ended it, then the bot's own line:
#   [debug] Run lost to Level01/Spawner/Lines/Chess2/Block/Trigger at x 1.80 z 98.84 ...
#   [debug] Bot lost at x 0.86 z 96.48 (skill 0.70, 6 frames late): plan cost 62855, ...
# An obstacle met in the same step as another one, or in the step after, logs a line
# of its own (a boss block's two colliders): one loss, at one vehicle position (the
# vehicle stops where it dies). The bot's line, at that position, closes most losses
# but not all (not one in the first moments of a run), and it comes when a won stage
# stops the vehicle too; an obstacle also logs its line when a touch ends nothing
# because the stage is won already: a boss's block or shot after the boss fight.
LOSS_LINE = "Run lost to "
BOT_LOST_LINE = "Bot lost at "
EDGE = "the edge of the track"  # "Run lost to the edge of the track: the vehicle left it at x .. z .."


def line_xz(line, marker):
    """The x and z after `marker` ("vehicle at x 1.25 z 110.45"), or None."""
    try:
        rest = line.rsplit(marker, 1)[1].split()
        if rest[0] == "x" and rest[2] == "z":
            return float(rest[1]), float(rest[3].rstrip(",("))
    except (IndexError, ValueError):
        pass
    return None


def vehicle_at(line):
    if BOT_LOST_LINE in line:
        return line_xz(line.split(" (", 1)[0], BOT_LOST_LINE.rstrip())
    return line_xz(line, "vehicle at") or line_xz(line, " at")


def near(p, q):
    return p is not None and q is not None and abs(p[0] - q[0]) < 0.05 and abs(p[1] - q[1]) < 0.05


def loss_lines(lines):
    """The obstacle line of each lost run, in order, from the kept debug lines."""
    lines = [line for line in lines if LOSS_LINE in line or BOT_LOST_LINE in line]
    if any(BOT_LOST_LINE in line for line in lines):
        chosen, pending = [], []

        def close(at):
            # The touches since the bot's last line: the one at the bot's place is a loss;
            # others are losses the bot did not see, but a boss's, which came after its
            # stage was won.
            if at is None or all(vehicle_at(p) is None for p in pending):
                chosen.extend(pending[:1])  # no places to go by: the first since the bot's last line
            else:
                chosen.extend(p for p in pending if near(vehicle_at(p), at) or loss_group(p) != "boss")
            pending.clear()

        for line in lines:
            if LOSS_LINE in line:
                if not (pending and near(vehicle_at(pending[-1]), vehicle_at(line))):  # the same touch again
                    pending.append(line)
            else:
                close(vehicle_at(line))
        if pending:  # lost in the game's last moments, before the bot saw it
            close(vehicle_at(pending[0]))
        return chosen
    # Older runs kept only the obstacle lines: the same obstacle at the same place with
    # the vehicle a step (0.1 units) further on is the same loss.
    chosen, last = [], None
    for line in lines:
        key = line.split(LOSS_LINE, 1)[1].split(", vehicle at ")[0].strip()
        z = vehicle_z(line)
        if last and last[0] == key and z is not None and last[1] is not None and abs(z - last[1]) < 0.2:
            continue
        chosen.append(line)
        last = (key, z)
    return chosen


def loss_causes(lines):
    """The cause of each lost run, in order, from the kept debug lines."""
    return [loss_cause(line) for line in loss_lines(lines)]


def vehicle_z(line):
    try:
        return float(line.split("vehicle at x ", 1)[1].split(" z ", 1)[1].split()[0])
    except (IndexError, ValueError):
        return None


def obstacle_path(line):
    path = line.split(LOSS_LINE, 1)[1].split(" at x ")[0].strip()
    parts = [p for p in path.split("/") if p]
    if parts and parts[0].startswith("Level"):
        parts = parts[1:]
    return parts


def loss_cause(line):
    """What ended a run, as a short kind: the block line kind of the track, a
    shot, a hazard, or the boss's blocks."""
    parts = obstacle_path(line)
    if not parts:
        return "unknown"
    if parts[0].startswith(EDGE):
        return "off the track"
    if len(parts) >= 3 and parts[0] == "Spawner" and parts[1] == "Lines":
        return "blocks: " + parts[2]
    if "Bullets" in parts:
        return "shot: " + parts[-1]
    if parts[0].startswith("Boss") or any(p.startswith("Boss") for p in parts[:2]):
        return "boss: its blocks"  # Level01/BossPoint/B22/Trigger: the boss's blocks are named by place
    return "/".join(parts[:2])


def loss_group(line):
    """What ended a run, as one of CAUSE_GROUPS: a block, a hazard (spike bars,
    swinging bars, blades, anything else on the track), a shot of an enemy on the
    track, the boss (its blocks, its shots, what it drops), or the vehicle leaving
    the track. A loss in a boss fight is the boss's whatever it touched; the caller
    knows that, not the line."""
    parts = obstacle_path(line)
    if not parts:
        return "unknown"
    if parts[0].startswith(EDGE):
        return "off track"
    if any(p.startswith("Boss") for p in parts):
        return "boss"
    if "Bullets" in parts:
        return "boss" if parts[-1] == "BulletEnemy" else "enemy shot"  # BulletEnemy: what bosses fire
    if "Block" in parts or "Blocks" in parts:
        return "block"
    return "hazard"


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


def scheduler_address(text):
    text = text.strip()
    if not text or any(c.isspace() for c in text):
        raise argparse.ArgumentTypeError(f"'{text}' is not an address (like tcp://10.0.0.5:8786)")
    return text if "://" in text else "tcp://" + text


def parse_args(argv):
    p = argparse.ArgumentParser(
        prog="balance",
        description="Run seeded headless bot games of cubedrive on a Dask cluster (by default one on this "
        "machine) and write a balance report (HTML with plots, and JSON).",
        epilog="With --scheduler, --game and --assets are paths on the workers' machines (by default the "
        "paths of this checkout's build/cubedrive and of the designer data beside it: give every machine "
        'the same checkout path, or name the paths the workers see). See the README, "The balance report".',
    )
    p.add_argument("--runs", type=positive_int, default=20, help="number of games (default 20)")
    p.add_argument("--minutes", type=positive_float, default=None, help="simulated minutes per game (default 10)")
    p.add_argument(
        "--career",
        type=positive_float,
        default=None,
        metavar="MINUTES",
        help="one career of MINUTES simulated minutes per seed, the bot buying upgrades as it goes; "
        "the report starts with the career figures",
    )
    p.add_argument(
        "--jobs",
        type=positive_int,
        default=None,
        help=f"games at once on this machine (default: the number of cores, {os.cpu_count() or 1} here); "
        "not with --scheduler, where the workers decide",
    )
    p.add_argument("--seed", type=seed_int, default=1, help="seed of the first game; game i gets seed+i (default 1)")
    p.add_argument(
        "--skill",
        type=skill_list,
        default=None,
        help="bot skills 0..1, comma separated; games are spread over them in turn " "(needs a game with --bot-skill)",
    )
    p.add_argument(
        "--game",
        default=os.path.join(REPO, "build", "cubedrive"),
        help="the cubedrive executable (default build/cubedrive of this checkout)",
    )
    p.add_argument(
        "--assets",
        default=None,
        help="designer data folder passed to the game (default: the game's own, found beside it)",
    )
    p.add_argument(
        "--out",
        default=os.path.join(REPO, "build", "balance"),
        help="report folder (default build/balance); an earlier report there is replaced",
    )
    p.add_argument(
        "--timeout",
        type=positive_float,
        default=None,
        help="wall seconds before a game counts as hung (default: its simulated time + 120)",
    )
    p.add_argument("--fixed-dt", default=FIXED_DT, help=f"frame step passed to the game (default {FIXED_DT})")
    p.add_argument(
        "--scheduler",
        type=scheduler_address,
        default=None,
        metavar="ADDRESS",
        help="a running Dask scheduler (tcp://HOST:8786) whose workers play the games",
    )
    p.add_argument(
        "--no-dask", action="store_true", help="play the games in a plain pool of local processes, without Dask"
    )
    p.add_argument(
        "--report-every",
        type=positive_int,
        default=None,
        metavar="N",
        help="redraw the report every N finished games while the batch runs",
    )
    p.add_argument(
        "--level-band",
        type=positive_int,
        default=3,
        metavar="N",
        help="player levels per band in the career figures (default 3: levels 1-3, 4-6, ...)",
    )
    p.add_argument(
        "--report-only", metavar="DIR", default=None, help="run nothing: redraw the report from the runs saved in DIR"
    )
    args = p.parse_args(argv)
    if args.career is not None and args.minutes is not None:
        p.error("--career MINUTES is the length of each game: give it or --minutes, not both")
    if args.scheduler and args.no_dask:
        p.error("--scheduler and --no-dask: the games go to a cluster or stay in local processes, not both")
    if args.scheduler and args.jobs is not None:
        p.error(
            "--jobs with --scheduler: the cluster's workers decide how many games run at once "
            "(dask-worker --nworkers)"
        )
    args.minutes = args.career if args.career is not None else (args.minutes or 10.0)
    if args.jobs is None:
        args.jobs = os.cpu_count() or 1
    return args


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
        for name in ("report.html", "report.json", "designer.json"):
            if os.path.exists(os.path.join(out, name)):
                os.remove(os.path.join(out, name))
    try:
        os.makedirs(os.path.join(out, "runs"), exist_ok=True)
    except OSError as e:
        raise OptionError(f"--out '{out}': {e.strerror}")


def fmt_duration(seconds):
    seconds = int(round(seconds))
    if seconds >= 3600:
        return f"{seconds // 3600}h{seconds % 3600 // 60:02d}m"
    if seconds >= 60:
        return f"{seconds // 60}m{seconds % 60:02d}s"
    return f"{seconds}s"


# ---------------------------------------------------------------- where the game runs
#
# This part runs on a Dask worker (perhaps on another machine) or, with --no-dask,
# in a thread of this process. It reads none of this machine's files: the game,
# its designer data and a temporary folder are the worker's own, and what a game
# leaves comes back in its result. The functions are sent to the workers with
# their code (cloudpickle), so a worker needs Dask and a build of the game, not
# this checkout's tools/.


def worker_state():
    """The state a worker process keeps between games: the build digests it has
    worked out, the games it is running (to stop them) and the batches stopped."""
    from distributed import get_worker

    w = get_worker()
    state = getattr(w, "cubedrive_balance", None)
    if state is None:
        state = new_worker_state()
        w.cubedrive_balance = state
    return state


def new_worker_state():
    return {"digests": {}, "games": {}, "stopped": set(), "lock": threading.Lock()}


def designer_data_of(game, assets, fallback=None):
    """The designer data folder the game reads: --assets when given, else what the
    game finds by itself: assets/ beside the executable, or, for a game in a build
    folder, the assets/ of the checkout it was built from. For a game the folder
    cannot be told of (a script that starts the game), that of the checkout the
    batch was started from, when the worker has it."""
    if assets:
        return assets
    exe_dir = os.path.dirname(game)
    if os.path.isdir(os.path.join(exe_dir, "assets")):
        return os.path.join(exe_dir, "assets")
    d = exe_dir
    for _ in range(3):
        cache = os.path.join(d, "CMakeCache.txt")
        if os.path.isfile(cache):
            try:
                with open(cache, errors="replace") as f:
                    for line in f:
                        if line.startswith("CMAKE_HOME_DIRECTORY:"):
                            source = line.split("=", 1)[1].strip()
                            if os.path.isdir(os.path.join(source, "assets")):
                                return os.path.join(source, "assets")
            except OSError:
                pass
            break
        d = os.path.dirname(d)
    if os.path.isdir(os.path.join(os.path.dirname(exe_dir), "assets", "config")):
        return os.path.join(os.path.dirname(exe_dir), "assets")
    if fallback and os.path.isdir(os.path.join(fallback, "config")):
        return fallback
    return None


def files_digest(paths, root, cache):
    """A short digest of the files' names (below root) and contents; worked out
    again only when a file's size or time changes."""
    sig = []
    for p in paths:
        st = os.stat(p)
        sig.append((p, st.st_size, st.st_mtime_ns))
    sig = tuple(sig)
    key = ("digest", root)
    if cache.get(key, (None,))[0] == sig:
        return cache[key][1]
    h = hashlib.sha256()
    for p in paths:
        h.update(os.path.relpath(p, root).encode() + b"\0")
        with open(p, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                h.update(block)
        h.update(b"\0")
    digest = h.hexdigest()[:16]
    cache[key] = (sig, digest)
    return digest


def build_of(game, assets, cache):
    """The digests of the game's executable and of its whole designer data folder:
    games of one batch must all be played by the same build."""
    files = []
    for base, dirs, names in os.walk(assets):
        dirs.sort()
        files += [os.path.join(base, n) for n in sorted(names)]
    return {"game": files_digest([game], os.path.dirname(game), cache), "assets": files_digest(files, assets, cache)}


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
            try:
                cfg[d.get("_type", name)] = {
                    "item": d.get("_itemName", name),
                    "start_level": int(d.get("_startLevel", 1)),
                    "max_level": int(d.get("_maxLevel", 50)),
                    "start_price": float(d.get("_startPrice", 0)),
                    "add_price": float(d.get("_addPrice", 0)),
                    "mult_price": float(d.get("_multPrice", 1)),
                }
            except (TypeError, ValueError):
                continue
    return cfg


def read_difficulty(assets):
    try:
        with open(os.path.join(assets, "config", "DifficultySettings.json")) as f:
            d = json.load(f)
        return {
            "base_hp": float(d["_blockBaseHP"]),
            "stages": int(d["_levelStages"]),
            "stage_mult": float(d["_stageDiffMult"]),
            "level_mult": float(d["_levelDiffMult"]),
        }
    except (OSError, ValueError, KeyError, TypeError):
        return None


def probe(game, assets, fallback, state=None):
    """What a worker has: the game (does it run, is it cubedrive, has it --bot-skill),
    the designer data it reads, the build's digests and the figures' designer data."""
    state = state if state is not None else worker_state()
    res = {"host": socket.gethostname(), "cores": os.cpu_count() or 1, "error": None}
    if not os.path.isfile(game):
        res["error"] = f"no game at '{game}' (build it with cmake --build build, or pass --game)"
        return res
    if not os.access(game, os.X_OK):
        res["error"] = f"'{game}' is not executable"
        return res
    try:
        out = subprocess.run([game, "--help"], capture_output=True, text=True, timeout=30, stdin=subprocess.DEVNULL)
    except (OSError, subprocess.SubprocessError) as e:
        res["error"] = f"cannot run '{game} --help': {e}"
        return res
    text = out.stdout + out.stderr
    if "--autoplay" not in text:
        res["error"] = f"'{game}' does not look like cubedrive (its --help has no --autoplay)"
        return res
    res["bot_skill"] = "--bot-skill" in text
    folder = designer_data_of(game, assets, fallback)
    if folder is None:
        res["error"] = f"cannot tell which designer data '{game}' reads: pass --assets"
        return res
    if not os.path.isdir(os.path.join(folder, "config")):
        res["error"] = f"designer data '{folder}' has no config/ folder"
        return res
    res["assets"] = folder
    try:
        with state["lock"]:
            res["build"] = build_of(game, folder, state["digests"])
    except OSError as e:
        res["error"] = f"cannot read '{e.filename}': {e.strerror}"
        return res
    res["designer"] = {"upgrades": read_upgrades(folder), "difficulty": read_difficulty(folder)}
    return res


def game_command(task, data_dir, event_log):
    cmd = [
        task["game"],
        "--headless",
        "--autoplay",
        "--fixed-dt",
        task["fixed_dt"],
        "--seed",
        str(task["seed"]),
        "--seconds",
        repr(task["seconds"]),
        "--data-dir",
        data_dir,
        "--event-log",
        event_log,
        "--log-level",
        "debug",  # debug: the "Run lost to ..." line names what ended a run
        "--stats",  # its "frames: N" at exit tells a game played to its end from one stopped early
        "--assets",
        task["assets"],
    ]
    if task["skill"] is not None:
        cmd += ["--bot-skill", repr(task["skill"])]
    return cmd


def parent_death_signal():
    """A function for the game's process to run before it starts: the game is then
    killed when the thread that started it ends, so a worker that dies leaves no
    game behind. The C function is looked up here, before the fork: the child only
    calls it."""
    import ctypes

    try:
        prctl = ctypes.CDLL(None, use_errno=True).prctl
    except (OSError, AttributeError):
        return None
    return lambda: prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def play_game(task, state=None):
    """Plays one game as one process of the game, in a temporary data directory, and
    returns its run.json fields and the files it left (compressed). Never raises for
    what the game does: a crash, a hang (killed at the task's timeout), a game that
    cannot start or another build than the batch's come back as a status."""
    in_dask = state is None
    state = state if state is not None else worker_state()
    info = {
        "index": task["index"],
        "seed": task["seed"],
        "skill": task["skill"],
        "simulated_seconds": task["seconds"],
        "host": socket.gethostname(),
        "worker": "local",
    }
    if in_dask:
        from distributed import get_worker

        w = get_worker()
        info["worker"] = w.address
        try:
            w.log_event(task["topic"], {"index": task["index"], "worker": w.address, "host": info["host"]})
        except Exception:  # the start line is for the tries' record; the game matters more
            pass
    files = {}
    started = time.monotonic()
    tmp = None
    try:
        if task["batch"] in state["stopped"]:
            info.update(status="stopped", error="not started: the batch was stopped")
            return {"info": info, "files": files}
        assets = designer_data_of(task["game"], task["assets"], task["checkout_assets"])
        if assets is None:
            info.update(
                status="not-started",
                error=f"cannot tell which designer data '{task['game']}' reads on " f"{info['host']}: pass --assets",
            )
            return {"info": info, "files": files}
        try:
            with state["lock"]:
                build = build_of(task["game"], assets, state["digests"])
        except OSError as e:
            info.update(status="not-started", error=f"cannot read '{e.filename}' on {info['host']}: {e.strerror}")
            return {"info": info, "files": files}
        if build != task["build"]:
            info.update(
                status="wrong-build",
                build=build,
                error=f"the game or its designer data on {info['host']} is not the build the batch started "
                f"with ({task['build']['game']}/{task['build']['assets']} then, {build['game']}/"
                f"{build['assets']} here): rebuilt or edited during the batch?",
            )
            return {"info": info, "files": files}
        tmp = tempfile.mkdtemp(prefix=f"balance-{task['index']:04d}-")
        data_dir = os.path.join(tmp, "data-dir")
        os.makedirs(data_dir)
        event_log = os.path.join(tmp, "events.jsonl")
        output = os.path.join(tmp, "output.txt")
        info["command"] = game_command(dict(task, assets=assets), data_dir, event_log)
        timeout = task["timeout"]
        with open(output, "wb") as out:
            try:
                proc = subprocess.Popen(
                    info["command"],
                    stdout=out,
                    stderr=subprocess.STDOUT,
                    stdin=subprocess.DEVNULL,
                    start_new_session=True,
                    preexec_fn=parent_death_signal(),
                )
            except OSError as e:
                info.update(status="not-started", error=f"could not start on {info['host']}: {e}")
                return {"info": info, "files": files}
            with state["lock"]:
                state["games"].setdefault(task["batch"], {})[task["index"]] = proc
            try:
                code = proc.wait(timeout=timeout)
                if task["batch"] in state["stopped"]:  # cut short: its figures would be of a shorter game
                    info.update(status="stopped", error="stopped by Ctrl+C")
                elif code == 0:
                    frames, want = frames_played(output), int(task["seconds"] / float(task["fixed_dt"]))
                    if frames is not None and frames < want - 2:
                        # SIGTERM and SIGINT make the game save and quit with status 0: someone
                        # stopped it, and its figures would be of a shorter game.
                        info.update(
                            status="cut-short",
                            frames=frames,
                            error=f"ended after {frames} of {want} frames with exit status 0 on "
                            f"{info['host']}: stopped from outside (a signal?)",
                        )
                    else:
                        info.update(status="ok")
                elif code == -signal.SIGKILL:  # the game never does that to itself: the machine did
                    info.update(status="killed", exit_code=code, error=f"killed by signal SIGKILL on {info['host']}")
                elif code < 0:
                    info.update(
                        status="crashed", exit_code=code, error=f"killed by signal {signal.Signals(-code).name}"
                    )
                else:
                    info.update(status="crashed", exit_code=code, error=f"exit status {code}")
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
                info.update(status="timeout", error=f"still running after {timeout:.0f} wall seconds on {info['host']}")
            finally:
                with state["lock"]:
                    state["games"].get(task["batch"], {}).pop(task["index"], None)
        files = collect_files(data_dir, event_log, output, info["status"] != "ok")
        if info["status"] != "ok":
            info["output_tail"] = tail(output, 12)
    except OSError as e:
        info.update(status="error", error=f"on {info['host']}: {e}")
    finally:
        info["wall_seconds"] = round(time.monotonic() - started, 3)
        if tmp:
            shutil.rmtree(tmp, ignore_errors=True)
    return {"info": info, "files": files}


def frames_played(output):
    """The frame count the game printed at exit (--stats), or None."""
    try:
        with open(output, errors="replace") as f:
            for line in f:
                if line.startswith("frames: "):
                    return int(line.split()[1])
    except (OSError, ValueError, IndexError):
        pass
    return None


def collect_files(data_dir, event_log, output, failed):
    """What a game leaves, as {path below its run folder: zlib-compressed bytes}."""
    files = {}

    def keep(name, data):
        files[name] = zlib.compress(data, 6)

    for name in ("analytics.jsonl", "prefs.json"):
        src = os.path.join(data_dir, name)
        if os.path.exists(src):
            with open(src, "rb") as f:
                keep(name, f.read())
    saves = os.path.join(data_dir, "data")
    for base, _, names in os.walk(saves):
        for n in sorted(names):
            p = os.path.join(base, n)
            with open(p, "rb") as f:
                keep(os.path.join("data", os.path.relpath(p, saves)), f.read())
    if os.path.exists(event_log):
        # The finger's lines are most of the log (one a frame) and no figure uses them.
        with open(event_log, errors="replace") as src:
            keep("events.jsonl", "".join(line for line in src if not any(t in line for t in TOUCH_EVENTS)).encode())
    with open(output, errors="replace") as src:
        text = src.read()
    keep(
        "losses.txt",
        "".join(line for line in text.splitlines(True) if LOSS_LINE in line or BOT_LOST_LINE in line).encode(),
    )
    if failed:
        keep("output.txt", text.encode())
    return files


def tail(path, n):
    try:
        with open(path, errors="replace") as f:
            return [line.rstrip("\n") for line in f.readlines()[-n:]]
    except OSError:
        return []


def stop_games(batch, state=None):
    """Stops the batch's games on this worker: those running end (SIGTERM: the game
    saves and quits), those not started yet will not start."""
    state = state if state is not None else worker_state()
    with state["lock"]:
        state["stopped"].add(batch)
        procs = list(state["games"].get(batch, {}).values())
    for proc in procs:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except OSError:
            pass
    return len(procs)


# ---------------------------------------------------------------- sending the games out


class PoolBackend:
    """--no-dask: the games in a pool of threads of this process, each waiting on
    its game's process."""

    def __init__(self, jobs):
        self.jobs = jobs
        self.pool = concurrent.futures.ThreadPoolExecutor(max_workers=jobs)
        self.state = new_worker_state()
        self.done = queue.Queue()
        self.describe = f"a pool of {jobs} local processes (no Dask)"

    def probe(self, game, assets):
        return {"local": probe(game, assets, os.path.join(REPO, "assets"), self.state)}

    def submit(self, task, avoid=()):
        fut = self.pool.submit(play_game, task, self.state)
        fut.add_done_callback(lambda f: self.done.put((task, f)))
        return fut

    def outcome(self, task, fut):
        try:
            return fut.result()
        except concurrent.futures.CancelledError:
            return None
        except Exception as e:  # a fault of play_game itself: say it, as a failed try
            return {"info": failed_info(task, "error", f"{type(e).__name__}: {e}"), "files": {}}

    def starts(self, index):
        return []

    def workers(self):
        return ["local"]

    def stop(self, batch, futures):
        stop_games(batch, self.state)
        for f in futures.values():
            f.cancel()  # those not started; a running one ends with its game

    def close(self):
        self.pool.shutdown(wait=True, cancel_futures=True)


class DaskBackend:
    """The games as tasks of a Dask cluster: a LocalCluster of one single-threaded
    worker process per game at once, or the workers of a running scheduler."""

    def __init__(self, args, batch):
        try:
            import dask
            import distributed
        except ImportError:
            raise OptionError(
                "Dask is missing: run scripts/install-deps.sh (python3-distributed) and use "
                "/usr/bin/python3, or pass --no-dask"
            )
        if __name__ != "__main__":
            # Imported (by a test): send this module's functions with their code, as for a script.
            import cloudpickle

            cloudpickle.register_pickle_by_value(sys.modules[__name__])
        self.distributed = distributed
        self.cluster = None
        self.topic = f"cubedrive-balance-{batch}"
        self.lock = threading.Lock()
        self.started = {}
        self.done = queue.Queue()
        # Dask's own lines about workers that die are ours to say, once, as games retried.
        for name in ("distributed", "tornado"):
            logging.getLogger(name).setLevel(logging.CRITICAL)
        if args.scheduler:
            try:
                self.client = distributed.Client(args.scheduler, timeout=30)
            except Exception as e:
                raise OptionError(f"--scheduler: cannot reach a Dask scheduler at {args.scheduler} ({e})")
            try:
                self.client.wait_for_workers(1, timeout=60)
            except Exception:
                self.client.close()
                raise OptionError(
                    f"--scheduler {args.scheduler}: no worker joined within 60 s "
                    '(start dask-worker on the machines with a build: README, "The balance report")'
                )
            self.describe = f"the Dask scheduler at {args.scheduler}"
        else:
            # One retry when a worker dies with a game (the scheduler's rule), and a
            # worker takes its next game only when it has finished the last: a dead
            # worker then takes no queued game down with it.
            dask.config.set(
                {"distributed.scheduler.allowed-failures": TRIES - 1, "distributed.scheduler.worker-saturation": 1.0}
            )
            try:
                self.cluster = distributed.LocalCluster(
                    n_workers=args.jobs,
                    threads_per_worker=1,
                    processes=True,
                    host="127.0.0.1",
                    scheduler_port=0,
                    dashboard_address=None,
                    silence_logs=logging.CRITICAL,
                )
                self.client = distributed.Client(self.cluster)
                self.client.register_worker_plugin(IgnoreInterrupt(), name=IgnoreInterrupt.name)
            except Exception as e:
                if self.cluster is not None:
                    self.cluster.close()
                raise OptionError(f"cannot start a Dask cluster on this machine ({e}); try --no-dask")
            self.describe = f"a Dask LocalCluster of {args.jobs} worker processes"
        self.client.subscribe_topic(self.topic, self.on_start)

    def on_start(self, event):
        msg = event[1] if isinstance(event, tuple) else event
        with self.lock:
            self.started.setdefault(msg["index"], []).append((msg["worker"], msg["host"]))

    def starts(self, index):
        with self.lock:
            return list(self.started.get(index, []))

    def workers(self):
        return list(self.client.scheduler_info()["workers"])

    def allowed_failures(self):
        try:
            return self.client.run_on_scheduler(lambda dask_scheduler: dask_scheduler.allowed_failures)
        except Exception:
            return None

    def probe(self, game, assets):
        return self.client.run(probe, game, assets, os.path.join(REPO, "assets"))

    def submit(self, task, avoid=()):
        kw = {}
        if avoid:
            # Played again elsewhere: on a worker that is free now. A game waiting on a
            # busy worker would share that worker's fate, should it die.
            try:
                idle = [w for w, keys in self.client.processing().items() if w not in avoid and not keys]
            except Exception:
                idle = []
            if idle:
                kw = {"workers": idle, "allow_other_workers": True}
        fut = self.client.submit(
            play_game, task, key=f"{self.topic}-{task['index']:05d}-{task['try']}", pure=False, **kw
        )
        fut.add_done_callback(lambda f: self.done.put((task, f)))
        return fut

    def outcome(self, task, fut):
        if fut.status == "finished":
            try:
                return fut.result()
            except Exception as e:
                return {"info": failed_info(task, "lost", f"its result did not come back ({e})"), "files": {}}
        if fut.status == "cancelled":
            if task.get("cancelled"):
                return None
            return {
                "info": failed_info(task, "lost", "the cluster lost it (scheduler restarted or gone?)"),
                "files": {},
            }
        try:
            exc = fut.exception()
        except Exception as e:
            exc = e
        if type(exc).__name__ == "KilledWorker":
            last = getattr(getattr(exc, "last_worker", None), "address", None)
            info = failed_info(task, "worker-died", "its worker died while playing it")
            if last:
                info["worker"] = last
            return {"info": info, "files": {}}
        return {"info": failed_info(task, "error", f"{type(exc).__name__}: {exc}"), "files": {}}

    def stop(self, batch, futures):
        # First no new game, and the running ones end (they come back as stopped);
        # then the games that never started are called off.
        try:
            self.client.run(stop_games, batch)
        except Exception:
            pass
        self.client.cancel([f for i, f in futures.items() if not self.starts(i)])

    def close(self):
        try:
            self.client.close(timeout=10)
        except Exception:
            pass
        if self.cluster is not None:
            try:
                self.cluster.close(timeout=20)
            except Exception:
                pass


class IgnoreInterrupt:
    """A worker plugin for the workers this tool starts: Ctrl+C reaches the whole
    process group, and it is this process that stops the games, not the workers."""

    name = "cubedrive-balance-ignore-interrupt"

    def setup(self, worker):
        if threading.current_thread() is threading.main_thread():
            signal.signal(signal.SIGINT, signal.SIG_IGN)


def failed_info(task, status, error):
    return {
        "index": task["index"],
        "seed": task["seed"],
        "skill": task["skill"],
        "simulated_seconds": task["seconds"],
        "status": status,
        "error": error,
        "wall_seconds": 0.0,
        "worker": None,
        "host": None,
    }


class Progress:
    """The progress line: runs done, runs per second, time left."""

    def __init__(self, total):
        self.total = total
        self.done = 0
        self.failed = 0
        self.retried = 0
        self.start = time.monotonic()
        self.tty = sys.stderr.isatty()
        self.lock = threading.Lock()

    def note(self, text):
        with self.lock:
            sys.stderr.write(("\r" + " " * 78 + "\r" if self.tty else "") + f"balance: {text}\n")
            sys.stderr.flush()

    def tick(self, ok):
        with self.lock:
            self.done += 1
            self.failed += 0 if ok else 1
            elapsed = max(time.monotonic() - self.start, 1e-6)
            rate = self.done / elapsed
            left = (self.total - self.done) / rate if rate > 0 else 0
            line = (
                f"runs {self.done}/{self.total} done, {rate:.2f} runs/s, {fmt_duration(left)} left"
                + (f", {self.retried} retried" if self.retried else "")
                + (f", {self.failed} failed" if self.failed else "")
            )
            if self.tty:
                sys.stderr.write("\r" + line.ljust(78) + ("\n" if self.done == self.total else ""))
            else:
                sys.stderr.write(line + "\n")
            sys.stderr.flush()


def tries_of(results, starts):
    """Each try of a game, in order: the workers it started on (from their start
    lines) matched with the results that came back; a start with no result is a
    worker that died with the game."""
    tries, left = [], list(results)
    for worker, host in starts:
        match = next((r for r in left if r.get("worker") == worker and r["status"] != "worker-died"), None)
        if match is None:  # a try that raised: its result does not say where it ran
            match = next((r for r in left if r.get("worker") is None and r["status"] != "worker-died"), None)
        if match is not None:
            left.remove(match)
            tries.append({"worker": worker, "host": host, "status": match["status"], "error": match.get("error")})
        else:
            tries.append(
                {"worker": worker, "host": host, "status": "worker-died", "error": "its worker died while playing it"}
            )
    for r in left:
        if r["status"] == "worker-died" and any(t["status"] == "worker-died" for t in tries):
            continue  # the scheduler's verdict on deaths already listed
        tries.append({"worker": r.get("worker"), "host": r.get("host"), "status": r["status"], "error": r.get("error")})
    return tries


class Batch:
    """Sends the games out, plays a game once more when its try failed for want of
    a machine (RETRIED), keeps each game's last result and files as they come
    back, and redraws the report every --report-every games."""

    def __init__(self, args, backend, tasks, on_report):
        self.args = args
        self.backend = backend
        self.tasks = tasks
        self.on_report = on_report
        self.results = {}
        self.progress = Progress(len(tasks))
        self.futures = {}
        self.seen = {}

    def run(self):
        started = time.monotonic()
        for task in self.tasks:
            self.futures[task["index"]] = self.backend.submit(task)
        pending = {t["index"] for t in self.tasks}
        interrupted = False
        try:
            while pending:
                try:
                    task, fut = self.backend.done.get(timeout=0.25)
                except queue.Empty:
                    continue
                if self.handle(task, fut):
                    pending.discard(task["index"])
        except KeyboardInterrupt:
            interrupted = True
            self.progress.note("stopping: ending the running games, then writing the report of the finished ones")
            for t in self.tasks:
                t["cancelled"] = True
            self.backend.stop(self.tasks[0]["batch"], {i: self.futures[i] for i in pending})
            # The stopped games come back at once; those not started never will.
            deadline = time.monotonic() + 15
            try:
                while pending and time.monotonic() < deadline:
                    try:
                        task, fut = self.backend.done.get(timeout=0.25)
                    except queue.Empty:
                        continue
                    if fut.cancelled():
                        pending.discard(task["index"])
                    elif self.handle(task, fut, retry=False):
                        pending.discard(task["index"])
            except KeyboardInterrupt:
                pass
        wall = time.monotonic() - started
        return [self.results[i] for i in sorted(self.results)], wall, interrupted

    def handle(self, task, fut, retry=True):
        """One try came back: True when the game is done with (kept), False when it
        goes out again."""
        res = self.backend.outcome(task, fut)
        if res is None:
            return True
        info, files = res["info"], res["files"]
        index = task["index"]
        self.seen.setdefault(index, []).append(info)
        tries = tries_of(self.seen[index], self.backend.starts(index))
        if retry and info["status"] in RETRIED and len(tries) < TRIES:
            self.progress.note(
                f"game {index} (seed {task['seed']}): {info.get('error') or info['status']}; " "playing it again"
            )
            again = dict(task, **{"try": task["try"] + 1})
            self.futures[index] = self.backend.submit(again, avoid={info.get("worker")})
            return False
        info["tries"] = tries
        self.futures.pop(index, None)  # its result can go from the worker's memory
        if len(tries) > 1:
            self.progress.retried += 1
        if info["status"] not in ("ok", "stopped"):
            self.progress.note(
                f"game {index} (seed {task['seed']}) failed after {len(tries)} "
                f"{'try' if len(tries) == 1 else 'tries'}: {info.get('error') or info['status']}"
            )
        elif any(t["status"] == "worker-died" for t in tries):
            self.progress.note(f"game {index} (seed {task['seed']}): its worker died; played again on {info['host']}")
        self.keep(info, files)
        return True

    def keep(self, info, files):
        run_dir = os.path.join(self.args.out, "runs", f"{info['index']:04d}")
        shutil.rmtree(run_dir, ignore_errors=True)
        os.makedirs(run_dir)
        for name, data in files.items():
            path = os.path.normpath(os.path.join(run_dir, name))
            if not path.startswith(run_dir + os.sep):
                continue  # a name from a worker that would leave the run's folder
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(zlib.decompress(data))
        with open(os.path.join(run_dir, "run.json"), "w") as f:
            json.dump(info, f, indent=1)
        self.results[info["index"]] = info
        self.progress.tick(info["status"] == "ok")
        every = self.args.report_every
        if every and len(self.results) % every == 0 and len(self.results) < len(self.tasks):
            try:
                self.on_report(
                    [self.results[i] for i in sorted(self.results)],
                    time.monotonic() - self.progress.start,
                    (len(self.results), len(self.tasks)),
                )
            except (OSError, ValueError, RuntimeError) as e:  # the batch goes on; the final report will say
                self.progress.note(f"could not redraw the report: {e}")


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
            cur = {
                "level": p.get("level_number", 0),
                "stage": stage_of(p.get("level_name")),
                "bonuses": [],
                "upgrade_levels": dict(levels),
            }
            attempts.append(cur)
        elif name == "level_finish" and cur is not None:
            cur.update(result=p.get("result"), time=p.get("time"), progress_pct=p.get("progress"))
            cur = None
        elif name == "get_bonus" and cur is not None:
            cur["bonuses"].append((p.get("bonus_name"), p.get("bonus_level")))
        elif name == "get_upgrade":
            levels[p.get("upgrade_name")] = p.get("upgrade_level")
            upgrades_bought.append({"name": p.get("upgrade_name"), "level": p.get("upgrade_level")})
    lines = []
    try:
        with open(os.path.join(run_dir, "losses.txt"), errors="replace") as f:
            lines = loss_lines(f.readlines())
    except OSError:
        pass
    causes = [loss_cause(line) for line in lines]
    losses = [a for a in attempts if a.get("result") == "lose"]
    # A run lost in the game's last moments logs its obstacle before the game's time is up
    # and its end is never recorded.
    if len(causes) == len(losses) + 1 and attempts and "result" not in attempts[-1]:
        causes, lines = causes[:-1], lines[:-1]
    if len(causes) == len(losses):
        for a, c, l in zip(losses, causes, lines):
            a["cause"] = c
            a["cause_group"] = loss_group(l)
    elif causes:
        problems.append(f"{len(causes)} loss lines for {len(losses)} lost stages: causes counted without their stage")
    # The event log's run lines, in the same order as the analytics' stage lines.
    starts, ends, purchases = [], [], []
    boss = None
    for e in events:
        ev, st = e.get("event"), e.get("state")
        if ev == "OnUpgrade" and isinstance(e.get("args"), list) and len(e["args"]) >= 2:
            purchases.append({"time": e.get("time", 0), "name": e["args"][0], "level": e["args"][1]})
        elif ev == "OnGameStarted" and st is not None:
            starts.append({"time": e.get("time", 0), **st})
            boss = None
        elif ev == "OnBossStart" and st is not None:
            boss = st
        elif ev in ("OnGameLose", "OnGameWin", "OnGameExit") and st is not None:
            ends.append(
                {
                    "event": ev,
                    "time": e.get("time", 0),
                    "boss": boss,
                    **st,
                    "last_stage": bool(e.get("args") and e["args"][0] is True),
                }
            )
            boss = None
    matched = len(starts) >= len(attempts) and all(
        s["level"] == a["level"] and s["stage"] == a["stage"] for s, a in zip(starts, attempts)
    )
    if attempts and not matched:
        problems.append(
            "the event log's run lines do not match the analytics (analytics capped, or an old game); "
            "death places, boss fights and coins are left out for this run"
        )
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
            level_times.append(
                {
                    "level": a["level"],
                    "skill": info.get("skill"),
                    "minutes": (a["end_time"] - first_start[a["level"]]) / 60.0,
                    "attempts": sum(1 for b in attempts if b["level"] == a["level"]),
                }
            )
    return {
        "attempts": attempts,
        "upgrades": upgrades_bought,
        "level_times": level_times,
        "problems": problems,
        "loose_causes": causes if len(causes) != len(losses) else [],
        "loose_groups": [loss_group(line) for line in lines] if len(causes) != len(losses) else [],
        "purchases": purchases,
    }


def price_at(cfg, level):
    """Price of the next purchase when the upgrade stands at `level` (the game's rule:
    each purchase from level l makes the price (price + add * l) * mult)."""
    price = cfg["start_price"]
    for at in range(cfg["start_level"], level):
        price = (price + cfg["add_price"] * at) * cfg["mult_price"]
    return price


# ---------------------------------------------------------------- figures


def quantiles(values):
    if not values:
        return {"n": 0}
    v = sorted(values)

    def q(f):
        k = (len(v) - 1) * f
        lo, hi = math.floor(k), math.ceil(k)
        return v[lo] + (v[hi] - v[lo]) * (k - lo)

    return {
        "n": len(v),
        "mean": round(statistics.fmean(v), 3),
        "median": round(q(0.5), 3),
        "p10": round(q(0.1), 3),
        "p25": round(q(0.25), 3),
        "p75": round(q(0.75), 3),
        "p90": round(q(0.9), 3),
        "min": round(v[0], 3),
        "max": round(v[-1], 3),
    }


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
                fig["win_rate"].append(
                    {
                        "level": level,
                        "stage": stage,
                        "skill": s,
                        "attempts": len(sel),
                        "wins": wins,
                        "rate": round(wins / len(sel), 4),
                    }
                )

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
                fig["level_time"].append(
                    {
                        "level": level,
                        "skill": s,
                        "minutes": quantiles([x["minutes"] for x in sel]),
                        "attempts": quantiles([x["attempts"] for x in sel]),
                    }
                )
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
        row = {
            "level": level,
            "stage": stage,
            "attempts": len(sel),
            "coins_per_attempt": quantiles([a["coins"] for a in sel]),
            "coins_per_won_attempt": quantiles([a["coins"] for a in sel if a["result"] == "win"]),
        }
        for t, c in upgrades_cfg.items():
            row["next_price_" + t] = round(
                statistics.fmean(price_at(c, a["upgrade_levels"].get(t, c["start_level"])) for a in sel), 1
            )
        fig["coins"].append(row)

    fig["prices"] = {
        t: [
            {"level": lvl, "price": round(price_at(c, lvl), 2)}
            for lvl in range(c["start_level"], min(c["max_level"], c["start_level"] + 20))
        ]
        for t, c in upgrades_cfg.items()
    }
    if difficulty:
        d = difficulty
        fig["hit_points"] = []
        for level in range(0, 8):
            for stage in range(d["stages"]):
                m0 = d["level_mult"] ** level * d["stage_mult"] ** stage
                m1 = d["level_mult"] ** level * d["stage_mult"] ** (stage + 1)
                fig["hit_points"].append(
                    {
                        "level": level,
                        "stage": stage,
                        "block_start": round(d["base_hp"] * m0, 2),
                        "block_end": round(d["base_hp"] * m1, 2),
                        "boss_block": round(0.75 * d["base_hp"] * m1, 2),
                    }
                )
    fig["upgrades_bought"] = []
    for s in skills:
        per = [r for r in ok if r.get("skill") == s]
        counts = {}
        for r in per:
            for u in r["parsed"]["upgrades"]:
                counts[u["name"]] = counts.get(u["name"], 0) + 1
        fig["upgrades_bought"].append(
            {
                "skill": s,
                "runs": len(per),
                "per_run": {k: round(v / max(len(per), 1), 2) for k, v in sorted(counts.items())},
            }
        )

    picks = {}
    for a in attempts:
        for name, lvl in a["bonuses"]:
            picks.setdefault(name, {}).setdefault(a["level"], 0)
            picks[name][a["level"]] += 1
    n_att = max(len(attempts), 1)
    fig["power_ups"] = [
        {
            "name": name,
            "picks": sum(by.values()),
            "per_100_attempts": round(100 * sum(by.values()) / n_att, 1),
            "by_level": {str(k): v for k, v in sorted(by.items())},
        }
        for name, by in sorted(picks.items(), key=lambda kv: -sum(kv[1].values()))
    ]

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
        fig["deaths"]["by_stage"].append(
            {
                "stage": stage,
                "losses": len(sel),
                "on_track": counts,
                "in_boss_fight": boss,
                "unknown": unknown,
                "track_share": quantiles(
                    [a["progress"] for a in sel if "boss_seconds" not in a and a.get("progress") is not None]
                ),
            }
        )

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
            t = [
                a["boss_seconds"]
                for a in done
                if (a["level"], a["stage"]) == (level, stage) and a["result"] == result and "boss_seconds" in a
            ]
            if t:
                fig["boss_fight"].append({"level": level, "stage": stage, "result": result, "seconds": quantiles(t)})
    reached = [a for a in done if a.get("progress") is not None]
    fig["boss_reached"] = [
        {"level": lvl, "stage": s, "attempts": len(sel), "reached": sum(1 for a in sel if "boss_seconds" in a)}
        for lvl, s in stages
        for sel in [[a for a in reached if (a["level"], a["stage"]) == (lvl, s)]]
        if sel
    ]
    return fig


# ---------------------------------------------------------------- careers
#
# A career is one long game: the bot plays stage after stage, goes back to the
# level's first stage after a loss and spends its coins in the menu as it goes.
# A level attempt runs from the level's first stage to a lost stage or to its
# last stage won (the level cleared).


def last_stage_of(a, stages):
    return a.get("last_stage", a["stage"] == stages - 1)


def level_attempts(attempts, stages):
    """The level attempts of one game: level and result ("clear", "lose", or None
    for the one the game's time ended)."""
    out, cur = [], None
    for a in attempts:
        if cur is None or a["stage"] == 0 or a["level"] != cur["level"]:
            cur = {"level": a["level"], "result": None}
            out.append(cur)
        if a.get("result") == "lose":
            cur.update(result="lose", stage=a["stage"])
            cur = None
        elif a.get("result") == "win" and last_stage_of(a, stages):
            cur["result"] = "clear"
            cur = None
    return out


def career_of(run, upgrades_cfg, stages):
    """One game as a career: the level each start was at, and per level the first
    start, the clear, the coins blocks paid, what the upgrades cost."""
    parsed = run["parsed"]
    attempts = [a for a in parsed["attempts"] if "start_time" in a]
    levels = {}
    for a in attempts:
        lv = levels.get(a["level"])
        if lv is None:
            prices = [price_at(c, a["upgrade_levels"].get(t, c["start_level"])) for t, c in upgrades_cfg.items()]
            lv = levels[a["level"]] = {
                "first": a["start_time"],
                "clear": None,
                "coins": 0.0,
                "spent": 0.0,
                "bought": 0,
                "next_price": min(prices) if prices else None,
            }
        lv["coins"] += a.get("coins", 0)
        if a.get("result") == "win" and last_stage_of(a, stages) and lv["clear"] is None and "end_time" in a:
            lv["clear"] = a["end_time"]
    # The bot buys in the menu, before a level's first stage: a purchase counts for
    # the level played next.
    for p in parsed.get("purchases", []):
        nxt = next((a for a in attempts if a["start_time"] >= p["time"]), attempts[-1] if attempts else None)
        cfg = upgrades_cfg.get(p["name"])
        if nxt is None or nxt["level"] not in levels:
            continue
        lv = levels[nxt["level"]]
        lv["bought"] += 1
        if cfg and isinstance(p["level"], (int, float)):
            lv["spent"] += price_at(cfg, int(p["level"]) - 1)
    return {
        "timeline": [(a["start_time"], a["level"]) for a in attempts],
        "levels": levels,
        "level_attempts": level_attempts(attempts, stages),
        "attempts": attempts,
        "ended_on": (attempts[-1]["level"], attempts[-1]["stage"]) if attempts else None,
    }


def level_at(career, seconds):
    level = 0
    for t, lv in career["timeline"]:
        if t > seconds:
            break
        level = lv
    return level


def loss_group_of(a):
    return "boss" if "boss_seconds" in a else a.get("cause_group", "unknown")


def rate(wins, n):
    return round(wins / n, 4) if n else None


def stage_rows(attempts, stages):
    rows = []
    for k in range(stages):
        sel = [a for a in attempts if a["stage"] == k and "result" in a]
        wins = sum(1 for a in sel if a["result"] == "win")
        rows.append({"stage": k, "attempts": len(sel), "wins": wins, "rate": rate(wins, len(sel))})
    return rows


def loss_shares(attempts):
    losses = [a for a in attempts if a.get("result") == "lose"]
    counts = {g: 0 for g in CAUSE_GROUPS}
    for a in losses:
        counts[loss_group_of(a)] += 1
    return {"losses": len(losses), "count": counts, "share": {g: rate(n, len(losses)) for g, n in counts.items()}}


def clear_stats(level_atts):
    done = [x for x in level_atts if x["result"]]
    clears = sum(1 for x in done if x["result"] == "clear")
    return {"level_attempts": len(done), "clears": clears, "clear_rate": rate(clears, len(done))}


def build_career(runs, upgrades_cfg, difficulty, minutes, band):
    """The career figures per skill (levels and stages counted from 0, as in the
    rest of report.json)."""
    ok = [r for r in runs if r["status"] == "ok"]
    stages = (
        difficulty["stages"]
        if difficulty and difficulty.get("stages")
        else 1 + max((a["stage"] for r in ok for a in r["parsed"]["attempts"]), default=0)
    )
    step = 1.0 if minutes <= 120 else minutes / 120.0
    grid = [round(i * step, 3) for i in range(int(minutes / step + 1e-9) + 1)]
    skills = sorted({r.get("skill") for r in ok}, key=lambda s: -1 if s is None else s)
    out = {
        "minutes": minutes,
        "level_band": band,
        "stages": stages,
        "wall_rule": {"clear_rate_below": WALL_CLEAR_RATE, "min_level_attempts": WALL_MIN_ATTEMPTS},
        "skills": [],
    }
    for s in skills:
        per = [career_of(r, upgrades_cfg, stages) for r in ok if r.get("skill") == s]
        entry = {
            "skill": s,
            "games": len(per),
            "level_by_minute": [{"minute": t, "level": quantiles([level_at(c, t * 60.0) for c in per])} for t in grid],
            "highest_level": quantiles([max(c["levels"]) for c in per if c["levels"]]),
            "levels": [],
            "walls": [],
            "bands": [],
        }
        for L in sorted({L for c in per for L in c["levels"]}):
            reached = [c for c in per if L in c["levels"]]
            cleared = [c for c in reached if c["levels"][L]["clear"] is not None]
            atts = [a for c in per for a in c["attempts"] if a["level"] == L]
            row = {
                "level": L,
                "games_reached": len(reached),
                "games_cleared": len(cleared),
                "reached_minute": quantiles([c["levels"][L]["first"] / 60.0 for c in reached]),
                "minutes_at_level": quantiles(
                    [(c["levels"][L]["clear"] - c["levels"][L]["first"]) / 60.0 for c in cleared]
                ),
                "stages": stage_rows(atts, stages),
                **clear_stats([x for c in per for x in c["level_attempts"] if x["level"] == L]),
                "coins_earned": quantiles([c["levels"][L]["coins"] for c in reached]),
                "coins_spent": quantiles([c["levels"][L]["spent"] for c in reached]),
                "upgrades_bought": quantiles([c["levels"][L]["bought"] for c in reached]),
                "next_price_at_start": quantiles(
                    [c["levels"][L]["next_price"] for c in reached if c["levels"][L]["next_price"] is not None]
                ),
                "careers_ended_here": sum(1 for c in per if c["ended_on"] and c["ended_on"][0] == L),
                "losses": loss_shares(atts),
            }
            row["wall"] = row["level_attempts"] >= WALL_MIN_ATTEMPTS and row["clear_rate"] < WALL_CLEAR_RATE
            if row["wall"]:
                tried = [st for st in row["stages"] if st["attempts"]]
                worst = min(tried, key=lambda st: st["rate"])
                entry["walls"].append(
                    {
                        "level": L,
                        "stage": worst["stage"],
                        "stage_rate": worst["rate"],
                        "clear_rate": row["clear_rate"],
                        "level_attempts": row["level_attempts"],
                    }
                )
            entry["levels"].append(row)
        top = max((row["level"] for row in entry["levels"]), default=-1)
        for b in range(top // band + 1):
            lo, hi = b * band, b * band + band - 1
            atts = [a for c in per for a in c["attempts"] if lo <= a["level"] <= hi]
            entry["bands"].append(
                {
                    "band": b,
                    "levels": [lo, hi],
                    "stages": stage_rows(atts, stages),
                    **clear_stats([x for c in per for x in c["level_attempts"] if lo <= x["level"] <= hi]),
                    "minutes_at_level": quantiles(
                        [
                            (c["levels"][L]["clear"] - c["levels"][L]["first"]) / 60.0
                            for c in per
                            for L in range(lo, hi + 1)
                            if L in c["levels"] and c["levels"][L]["clear"] is not None
                        ]
                    ),
                    "losses": loss_shares(atts),
                }
            )
        out["skills"].append(entry)
    return out


# ---------------------------------------------------------------- drawing


def svg_of(f, title, note="", top=1.0):
    """A finished figure as (title, note, inline SVG); the figure is closed. `top`:
    the share of the height for the axes, the rest left to a figure legend."""
    import matplotlib.pyplot as plt

    buf = io.StringIO()
    f.tight_layout(rect=(0, 0, 1, top))
    f.savefig(buf, format="svg")
    plt.close(f)
    text = buf.getvalue()
    return title, note, text[text.find("<svg") :]


def draw(fig, skills, career=False):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    plt.rcParams.update({"font.size": 9, "svg.fonttype": "none", "axes.grid": True, "grid.alpha": 0.3})
    colours = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    svgs = draw_career(fig["career"], svg_of) if career else []
    n_career = len(svgs)

    def out(f, title, note=""):
        svgs.append(svg_of(f, title, note))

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
            ax.annotate(
                f"{100 * r['rate']:.0f}%\n{r['attempts']}",
                (b.get_x() + b.get_width() / 2, b.get_height()),
                ha="center",
                va="bottom",
                fontsize=7,
                color="#555",
            )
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
        ax.errorbar(
            x,
            med,
            yerr=[lo, hi],
            fmt="o",
            capsize=3,
            label=f"{'won' if result == 'win' else 'lost'}",
            color=colours[2 if result == "win" else 3],
        )
    stage_axis(ax)
    ax.set_ylabel("seconds played (median, quartiles)")
    ax.set_ylim(bottom=0)
    legend(ax)
    for k, s in enumerate(skills):
        rows = [r for r in fig["level_time"] if r["skill"] == s]
        if rows:
            ax2.errorbar(
                [r["level"] + (k - (len(skills) - 1) / 2) * 0.15 for r in rows],
                [r["minutes"]["median"] for r in rows],
                yerr=[
                    [r["minutes"]["median"] - r["minutes"]["p25"] for r in rows],
                    [r["minutes"]["p75"] - r["minutes"]["median"] for r in rows],
                ],
                fmt="s",
                capsize=3,
                label=f"skill {skill_label(s)}",
                color=colours[k % 10],
            )
    won_levels = sorted({r["level"] for r in fig["level_time"]})
    ax2.set_xticks(won_levels, [str(lvl + 1) for lvl in won_levels])
    ax2.set_xlim((won_levels[0] - 0.6, won_levels[-1] + 0.6) if won_levels else (-0.6, 0.6))
    ax2.set_xlabel("level won")
    ax2.set_ylabel("minutes, first start to win")
    ax2.set_ylim(bottom=0)
    if len(skills) > 1:
        legend(ax2)
    out(
        f,
        "Time per stage and per level",
        "Left: seconds played in one stage attempt. Right: game minutes from a level's first start to its last "
        "stage won, retries, menus and reloads included.",
    )

    # Coins earned per stage against the upgrade prices, and the growth of prices and hit points.
    f, (ax, ax2) = plt.subplots(1, 2, figsize=(11, 3.6))
    rows = fig["coins"]
    if rows:
        x = [xs.get((r["level"], r["stage"]), 0) for r in rows]
        ax.bar(
            x, [r["coins_per_attempt"]["mean"] for r in rows], 0.6, color=colours[1], label="coins per attempt (mean)"
        )
        won = [(xx, r["coins_per_won_attempt"]["mean"]) for xx, r in zip(x, rows) if r["coins_per_won_attempt"]["n"]]
        if won:
            ax.plot([p[0] for p in won], [p[1] for p in won], "v", color=colours[2], label="per won attempt")
        for k, t in enumerate(sorted(k[len("next_price_") :] for k in rows[0] if k.startswith("next_price_"))):
            ax.plot(
                x,
                [r["next_price_" + t] for r in rows],
                "_",
                ms=16,
                mew=2,
                color=colours[(4 + k) % 10],
                label=f"next {t} price",
            )
    stage_axis(ax)
    ax.set_ylabel("coins")
    legend(ax, fontsize=7)
    # Growth over the levels against level 1: a block's hit points at the start of a level's first
    # stage (designer data), the price of the next purchase and the coins of a won first stage when
    # the runs got there. Lines that stay together: prices keep up with what blocks pay.
    if fig.get("hit_points"):
        hp = [h for h in fig["hit_points"] if h["stage"] == 0]
        ax2.plot(
            [h["level"] + 1 for h in hp],
            [h["block_start"] / hp[0]["block_start"] for h in hp],
            "--s",
            ms=3,
            color=colours[0],
            label="block hit points (designer data)",
        )
    first = sorted((r for r in rows if r["stage"] == 0), key=lambda r: r["level"])
    if first and first[0]["level"] == 0:
        for k, t in enumerate(sorted(k[len("next_price_") :] for k in first[0] if k.startswith("next_price_"))):
            base = first[0]["next_price_" + t]
            if base > 0:
                ax2.plot(
                    [r["level"] + 1 for r in first],
                    [r["next_price_" + t] / base for r in first],
                    "-o",
                    ms=4,
                    color=colours[(4 + k) % 10],
                    label=f"next {t} price (runs)",
                )
        won1 = [r for r in first if r["coins_per_won_attempt"]["n"]]
        if won1 and won1[0]["level"] == 0 and won1[0]["coins_per_won_attempt"]["mean"] > 0:
            base = won1[0]["coins_per_won_attempt"]["mean"]
            ax2.plot(
                [r["level"] + 1 for r in won1],
                [r["coins_per_won_attempt"]["mean"] / base for r in won1],
                "^",
                ms=6,
                color=colours[2],
                label="coins of a won first stage (runs)",
            )
    ax2.set_yscale("log")
    ax2.set_xlabel("level")
    ax2.set_ylabel("times level 1")
    ax2.xaxis.get_major_locator().set_params(integer=True)
    legend(ax2, fontsize=7)
    out(
        f,
        "Coins earned per stage against upgrade prices",
        "Left: coins paid by blocks in one stage attempt, and the price of the next purchase at that time "
        "(mean over the attempts). Right: how block hit points, prices and earnings grow over the levels, "
        "each against its level-1 value (log scale; first stages only).",
    )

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
        ax.bar(
            centres + [100 + width * 1.5],
            vals,
            width * 0.9,
            bottom=bottom,
            label=f"stage {row['stage'] + 1}",
            color=colours[k % 10],
        )
        bottom = [b + v for b, v in zip(bottom, vals)]
    ax.set_xticks([0, 20, 40, 60, 80, 100, 100 + width * 1.5], ["0", "20", "40", "60", "80", "100", "boss"])
    ax.set_xlim(-width, 100 + width * 3)
    ax.set_xlabel("% of the track reached when the run was lost")
    ax.set_ylabel("lost runs")
    legend(ax)
    out(
        f,
        "Where runs die",
        "Every lost stage attempt, by the vehicle's share of the track; the last bar: lost in the boss fight.",
    )

    # What ends runs.
    f, ax = plt.subplots(figsize=(11, 0.6 + 0.28 * max(len(fig["loss_causes"]), 3)))
    causes = fig["loss_causes"][::-1]
    keys = sorted({k for c in causes for k in c["by_stage"]})
    left = [0] * len(causes)
    for k, key in enumerate(keys):
        vals = [c["by_stage"].get(key, 0) for c in causes]
        ax.barh(
            [c["cause"] for c in causes],
            vals,
            left=left,
            color=colours[k % 10] if key != "?" else "#999",
            label=f"stage {int(key) + 1}" if key != "?" else "stage unknown",
        )
        left = [a + b for a, b in zip(left, vals)]
    ax.set_xlabel("lost runs")
    legend(ax, loc="lower right")  # the rarest causes, at the bottom, have the shortest bars
    out(
        f,
        "What ends runs",
        "The obstacle each lost run touched last: the block line kind of the track, a shot, a hazard.",
    )

    # Boss fight length.
    f, ax = plt.subplots(figsize=(11, 3.2))
    for result in ("win", "lose"):
        rows = [r for r in fig["boss_fight"] if r["result"] == result]
        if not rows:
            continue
        x = [xs.get((r["level"], r["stage"]), 0) + (0.18 if result == "lose" else -0.18) for r in rows]
        ax.errorbar(
            x,
            [r["seconds"]["median"] for r in rows],
            yerr=[
                [r["seconds"]["median"] - r["seconds"]["p25"] for r in rows],
                [r["seconds"]["p75"] - r["seconds"]["median"] for r in rows],
            ],
            fmt="o",
            capsize=3,
            color=colours[2 if result == "win" else 3],
            label="boss beaten" if result == "win" else "run lost in the fight",
        )
        for xx, r in zip(x, rows):
            ax.annotate(
                str(r["seconds"]["n"]),
                (xx, r["seconds"]["p75"]),
                xytext=(0, 3),
                textcoords="offset points",
                ha="center",
                fontsize=7,
                color="#555",
            )
    stage_axis(ax)
    ax.set_ylabel("seconds from the finish line")
    ax.set_ylim(bottom=0)
    legend(ax)
    out(f, "Boss fight length", "Median and quartiles; numbers: fights.")
    return svgs, n_career


def draw_career(car, svg_of):
    """The career figures, as (title, note, svg): level against play time, time per
    level, win rates per level, coins against prices, what ends runs per band."""
    import matplotlib.pyplot as plt

    colours = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    group_colours = {
        "block": colours[1],
        "hazard": colours[3],
        "enemy shot": colours[4],
        "boss": colours[0],
        "off track": colours[5],
        "unknown": "#999",
    }
    entries = [e for e in car["skills"] if e["games"]]
    svgs = []
    if not entries:
        return svgs

    def panels(n):
        cols = min(n, 4)
        rows = (n + cols - 1) // cols
        f, axes = plt.subplots(rows, cols, figsize=(11, 3.1 * rows), squeeze=False, sharey=True)
        flat = [ax for row in axes for ax in row]
        for ax in flat[n:]:
            ax.set_visible(False)
        return f, flat

    def top_legend(f, ax):
        handles, labels = ax.get_legend_handles_labels()
        if handles:
            f.legend(handles, labels, loc="upper center", ncol=len(labels), fontsize=7, frameon=False)

    def legend_top(f):
        return 1 - 0.3 / f.get_figheight()  # room for one line of legend

    def level_ticks(ax, levels):
        ax.set_xticks(levels, [str(lvl + 1) for lvl in levels])
        ax.set_xlim((min(levels) - 0.5, max(levels) + 0.5) if levels else (-0.5, 0.5))
        ax.set_xlabel("player level")

    # Player level against play time.
    f, ax = plt.subplots(figsize=(11, 3.6))
    for k, e in enumerate(entries):
        rows = [r for r in e["level_by_minute"] if r["level"]["n"]]
        t = [r["minute"] for r in rows]
        c = colours[k % 10]
        ax.fill_between(
            t,
            [r["level"]["p10"] + 1 for r in rows],
            [r["level"]["p90"] + 1 for r in rows],
            color=c,
            alpha=0.10,
            step="post",
            lw=0,
        )
        ax.fill_between(
            t,
            [r["level"]["p25"] + 1 for r in rows],
            [r["level"]["p75"] + 1 for r in rows],
            color=c,
            alpha=0.25,
            step="post",
            lw=0,
        )
        ax.step(
            t,
            [r["level"]["median"] + 1 for r in rows],
            where="post",
            color=c,
            lw=2,
            label=f"skill {skill_label(e['skill'])} ({e['games']} games)",
        )
    ax.set_xlabel("minutes of play (menus and reloads included)")
    ax.set_ylabel("player level")
    ax.set_xlim(0, car["minutes"])
    ax.set_ylim(bottom=0.5)
    ax.yaxis.get_major_locator().set_params(integer=True)
    ax.legend(fontsize=8, loc="upper left")
    svgs.append(
        svg_of(
            f,
            "Player level against play time",
            "The level being played at each minute: median line, quartiles dark, 10-90% light.",
        )
    )

    # Time per level.
    f, (ax, ax2) = plt.subplots(1, 2, figsize=(11, 3.4))
    for k, e in enumerate(entries):
        off = (k - (len(entries) - 1) / 2) * 0.15
        for a, key in ((ax, "minutes_at_level"), (ax2, "reached_minute")):
            rows = [r for r in e["levels"] if r[key]["n"]]
            if not rows:
                continue
            a.errorbar(
                [r["level"] + off for r in rows],
                [r[key]["median"] for r in rows],
                yerr=[
                    [r[key]["median"] - r[key]["p25"] for r in rows],
                    [r[key]["p75"] - r[key]["median"] for r in rows],
                ],
                fmt="s",
                capsize=3,
                color=colours[k % 10],
                label=f"skill {skill_label(e['skill'])}",
            )
            for r in rows:
                a.annotate(
                    str(r[key]["n"]),
                    (r["level"] + off, r[key]["p75"]),
                    xytext=(0, 3),
                    textcoords="offset points",
                    ha="center",
                    fontsize=7,
                    color="#555",
                )
    levels = sorted({r["level"] for e in entries for r in e["levels"]})
    for a in (ax, ax2):
        level_ticks(a, levels)
        a.set_ylim(bottom=0)
    ax.set_ylabel("minutes, first start to cleared")
    ax2.set_ylabel("minute of the level's first start")
    if len(entries) > 1:
        ax.legend(fontsize=8)
    svgs.append(
        svg_of(
            f,
            "Time per level",
            "Left: minutes from a level's first start to its last stage won, for the games that cleared it. "
            "Right: when the games reached it. Median and quartiles; numbers: games.",
        )
    )

    # Win rates per level: each stage, and the level cleared in one go.
    f, axes = panels(len(entries))
    for ax, e in zip(axes, entries):
        rows = e["levels"]
        lv = [r["level"] for r in rows]
        for k in range(car["stages"]):
            pts = [(r["level"], r["stages"][k]["rate"]) for r in rows if r["stages"][k]["rate"] is not None]
            ax.plot(
                [p[0] for p in pts],
                [100 * p[1] for p in pts],
                "-o",
                ms=3,
                color=colours[(2 + k) % 10],
                label=f"stage {k + 1}",
            )
        pts = [(r["level"], r["clear_rate"]) for r in rows if r["clear_rate"] is not None]
        ax.plot([p[0] for p in pts], [100 * p[1] for p in pts], "--", color="#222", lw=1.5, label="level cleared")
        for w in e["walls"]:
            ax.plot([w["level"]], [100 * w["clear_rate"]], "x", color="#c00", ms=10, mew=2)
        ax.axhline(100 * WALL_CLEAR_RATE, color="#c00", lw=0.8, ls=":")
        ax.set_title(f"skill {skill_label(e['skill'])}", fontsize=9)
        level_ticks(ax, lv)
        ax.set_ylim(0, 105)
    axes[0].set_ylabel("won, % of attempts")
    top_legend(f, axes[0])
    svgs.append(
        svg_of(
            f,
            "Stage and level win rates per level",
            f"Each stage's share of attempts won, and the share of level attempts (first stage to a loss "
            f"or the last stage won) that cleared the level. Red x: a wall, a level cleared in under "
            f"{100 * WALL_CLEAR_RATE:.0f}% of at least {WALL_MIN_ATTEMPTS} attempts (dotted line).",
            legend_top(f),
        )
    )

    # Coins against upgrade prices per level.
    f, axes = panels(len(entries))
    for ax, e in zip(axes, entries):
        rows = [r for r in e["levels"] if r["coins_earned"]["n"]]
        x = [r["level"] for r in rows]
        ax.bar(
            [v - 0.2 for v in x],
            [max(r["coins_earned"]["median"], 1) for r in rows],
            0.4,
            color=colours[1],
            label="earned (blocks)",
        )
        ax.bar(
            [v + 0.2 for v in x],
            [max(r["coins_spent"]["median"], 1) for r in rows],
            0.4,
            color=colours[4],
            label="spent on upgrades",
        )
        pts = [(r["level"], r["next_price_at_start"]["median"]) for r in rows if r["next_price_at_start"]["n"]]
        ax.plot(
            [p[0] for p in pts],
            [p[1] for p in pts],
            "_",
            ms=14,
            mew=2,
            color="#222",
            label="cheapest upgrade at the level's start",
        )
        ax.set_yscale("log")
        ax.set_title(f"skill {skill_label(e['skill'])}", fontsize=9)
        level_ticks(ax, x)
    axes[0].set_ylabel("coins (median per game)")
    top_legend(f, axes[0])
    svgs.append(
        svg_of(
            f,
            "Coins against upgrade prices per level",
            "Per game at each level: coins the blocks paid, coins spent on upgrades bought before its "
            "stages, and the price of the cheapest upgrade when the level was first started (medians, "
            "log scale).",
            legend_top(f),
        )
    )

    # What ends runs, per band of levels.
    bars = [
        (f"{skill_label(e['skill'])}: {b['levels'][0] + 1}-{b['levels'][1] + 1}", b)
        for e in entries
        for b in e["bands"]
        if b["losses"]["losses"]
    ]
    f, ax = plt.subplots(figsize=(11, 0.8 + 0.3 * max(len(bars), 3)))
    names = [name for name, _ in bars][::-1]  # the first band at the top
    rows = [b for _, b in bars][::-1]
    left = [0.0] * len(rows)
    for g in CAUSE_GROUPS:
        vals = [100 * (b["losses"]["share"][g] or 0) for b in rows]
        ax.barh(names, vals, left=left, color=group_colours[g], label=g)
        left = [a + v for a, v in zip(left, vals)]
    for y, b in enumerate(rows):
        ax.annotate(
            str(b["losses"]["losses"]),
            (100, y),
            xytext=(4, 0),
            textcoords="offset points",
            va="center",
            fontsize=7,
            color="#555",
        )
    ax.set_xlim(0, 108)
    ax.set_xlabel("% of lost stages")
    ax.set_ylabel("skill: levels")
    ax.legend(fontsize=7, ncol=len(CAUSE_GROUPS), loc="lower center", bbox_to_anchor=(0.5, 1.0))
    svgs.append(
        svg_of(
            f,
            "What ends runs, per band of levels",
            "Share of the lost stages by what the vehicle hit: a block, a hazard, the shot of an enemy on "
            "the track, the boss (anything in a boss fight). Numbers: losses.",
        )
    )
    return svgs


def career_tables(car):
    """The career's tables as HTML: where a player stands (before the career's
    figures), then the walls, the levels and the bands (after them)."""
    entries = [e for e in car["skills"] if e["games"]]
    if not entries:
        return "<p class='note'>No career figures: no game ended cleanly.</p>", ""

    def q(x, fmt="{:.0f}", plus=0):
        if not x or not x.get("n"):
            return "-"
        return (
            fmt.format(x["median"] + plus)
            + " <span class='dim'>("
            + fmt.format(x["p10"] + plus)
            + "-"
            + fmt.format(x["p90"] + plus)
            + ")</span>"
        )

    def pct(v):
        return "-" if v is None else f"{100 * v:.0f}%"

    marks = [m for m in (10, 30, 60) if m < car["minutes"]] + [car["minutes"]]
    parts = [
        "<h2>Where a player stands</h2><p class='note'>Player level being played after so many minutes: "
        "median (10-90%).</p><table><tr><th>skill</th><th>games</th>"
        + "".join(f"<th>after {m:g} min</th>" for m in marks)
        + "<th>highest reached</th></tr>"
    ]
    for e in entries:
        cells = []
        for m in marks:
            row = min(e["level_by_minute"], key=lambda r: abs(r["minute"] - m))
            cells.append(q(row["level"], plus=1))
        parts.append(
            f"<tr><td>{skill_label(e['skill'])}</td><td>{e['games']}</td>"
            + "".join(f"<td>{c}</td>" for c in cells)
            + f"<td>{q(e['highest_level'], plus=1)}</td></tr>"
        )
    parts.append("</table>")
    head, parts = "".join(parts), []
    parts.append(
        f"<h2>Walls</h2><p class='note'>Levels cleared in under {100 * WALL_CLEAR_RATE:.0f}% of at least "
        f"{WALL_MIN_ATTEMPTS} level attempts, and the stage where their attempts end most.</p>"
    )
    walls = [(e, w) for e in entries for w in e["walls"]]
    if walls:
        parts.append(
            "<table><tr><th>skill</th><th>level</th><th>cleared</th><th>level attempts</th>"
            "<th>hardest stage</th><th>its win rate</th></tr>"
        )
        for e, w in walls:
            parts.append(
                f"<tr class='bad'><td>{skill_label(e['skill'])}</td><td>{w['level'] + 1}</td>"
                f"<td>{pct(w['clear_rate'])}</td><td>{w['level_attempts']}</td>"
                f"<td>{w['level'] + 1}-{w['stage'] + 1}</td><td>{pct(w['stage_rate'])}</td></tr>"
            )
        parts.append("</table>")
    else:
        parts.append("<p class='note'>None.</p>")
    parts.append(
        "<h2>Per level</h2><table><tr><th>skill</th><th>level</th><th>games reached / cleared</th>"
        + "".join(f"<th>stage {k + 1} won</th>" for k in range(car["stages"]))
        + "<th>level cleared</th><th>minutes at level</th><th>coins earned</th><th>spent</th>"
        "<th>careers ended there</th></tr>"
    )
    for e in entries:
        for r in e["levels"]:
            parts.append(
                f"<tr{' class=bad' if r['wall'] else ''}><td>{skill_label(e['skill'])}</td>"
                f"<td>{r['level'] + 1}</td><td>{r['games_reached']} / {r['games_cleared']}</td>"
                + "".join(
                    f"<td>{pct(st['rate'])} <span class='dim'>of {st['attempts']}</span></td>" for st in r["stages"]
                )
                + f"<td>{pct(r['clear_rate'])} <span class='dim'>of {r['level_attempts']}</span></td>"
                f"<td>{q(r['minutes_at_level'], '{:.1f}')}</td><td>{q(r['coins_earned'])}</td>"
                f"<td>{q(r['coins_spent'])}</td><td>{r['careers_ended_here']}</td></tr>"
            )
    parts.append("</table>")
    parts.append(
        f"<h2>Per band of {car['level_band']} levels</h2><table><tr><th>skill</th><th>levels</th>"
        + "".join(f"<th>stage {k + 1} won</th>" for k in range(car["stages"]))
        + "<th>level cleared</th><th>minutes at level</th><th>losses</th>"
        + "".join(f"<th>{g}</th>" for g in CAUSE_GROUPS)
        + "</tr>"
    )
    for e in entries:
        for b in e["bands"]:
            parts.append(
                f"<tr><td>{skill_label(e['skill'])}</td><td>{b['levels'][0] + 1}-{b['levels'][1] + 1}</td>"
                + "".join(f"<td>{pct(st['rate'])}</td>" for st in b["stages"])
                + f"<td>{pct(b['clear_rate'])} <span class='dim'>of {b['level_attempts']}</span></td>"
                f"<td>{q(b['minutes_at_level'], '{:.1f}')}</td><td>{b['losses']['losses']}</td>"
                + "".join(f"<td>{pct(b['losses']['share'][g])}</td>" for g in CAUSE_GROUPS)
                + "</tr>"
            )
    parts.append("</table>")
    return head, "".join(parts)


def write_html(path, report, svgs, n_career=0, career_html=None):
    t = report["throughput"]
    s = report["settings"]
    runs = report["runs"]
    failed = [r for r in runs if r["status"] != "ok"]
    retried = [r for r in runs if len(r.get("tries", [])) > 1]
    skills = ", ".join(skill_label(x) for x in (s["skills"] or [None]))
    each = (
        f"a career of {s['minutes']:g} simulated minutes" if s.get("career") else f"{s['minutes']:g} simulated minutes"
    )
    rows = []
    if report.get("progress"):
        done, total = report["progress"]["done"], report["progress"]["total"]
        rows.append(
            (
                "In progress",
                f"<span class='bad'>{done} of {total} games back; this page is redrawn as more " "come in</span>",
            )
        )
    rows += [
        (
            "Games",
            f"{len(runs)} ({len(runs) - len(failed)} ended cleanly, {len(failed)} failed, "
            f"{len(retried)} played more than once)",
        ),
        ("Each", f"{each}, seeds {s['seed']}..{s['seed'] + max(s['runs'] - 1, 0)}, frame step {s['fixed_dt']} s"),
        ("Bot skill", skills + ("" if s["bot_skill_supported"] else " (this game has no --bot-skill)")),
        (
            "Played on",
            html.escape(s.get("backend") or f"{s['jobs']} worker processes")
            + (
                " &mdash; " + html.escape(", ".join(f"{h} ({n})" for h, n in sorted(s["hosts"].items())))
                if s.get("hosts")
                else ""
            ),
        ),
        ("Wall time", fmt_duration(t["wall_seconds"]) if t["wall_seconds"] is not None else "-"),
        (
            "Simulated",
            f"{t['simulated_hours']:.2f} game hours, {t['sim_hours_per_wall_hour']:.0f} game hours per wall hour"
            if t["sim_hours_per_wall_hour"]
            else f"{t['simulated_hours']:.2f} game hours",
        ),
        ("Stage attempts", str(report["summary"]["attempts"])),
        ("Levels won", str(report["summary"]["levels_won"])),
        (
            "Game",
            html.escape(s["game"])
            + (
                f" <span class='dim'>(build {s['build']['game']}, designer data " f"{s['build']['assets']})</span>"
                if s.get("build")
                else ""
            ),
        ),
        ("Written", report["written"]),
    ]
    parts = [
        "<!doctype html><html><head><meta charset='utf-8'><title>cubedrive balance report</title><style>",
        "body{font-family:DejaVu Sans,sans-serif;margin:16px 24px;color:#222;max-width:1140px}"
        "h1{font-size:20px}h2{font-size:15px;margin:22px 0 2px}p.note{margin:0 0 4px;color:#555;font-size:12px}"
        "table{border-collapse:collapse;font-size:12px}td,th{padding:2px 10px 2px 0;text-align:left;vertical-align:top}"
        "svg{max-width:100%;height:auto}.bad{color:#b00}.dim{color:#888}",
        "</style></head><body><h1>cubedrive balance report</h1><table>",
    ]
    parts += [f"<tr><th>{k}</th><td>{v}</td></tr>" for k, v in rows]
    parts.append(
        "</table><p class='note'>The same figures as numbers: <a href='report.json'>report.json</a>; each "
        "game's files under runs/.</p>"
    )
    if career_html is not None:
        parts.append(career_html[0])
    for k, (title, note, svg) in enumerate(svgs):
        if career_html is not None and k == n_career:
            parts.append(career_html[1])
            parts.append("<h2 style='font-size:17px;margin-top:30px'>Stage by stage, all levels</h2>")
        parts.append(f"<h2>{html.escape(title)}</h2><p class='note'>{html.escape(note)}</p>{svg}")
    parts.append("<h2>Games that failed</h2>")

    def tries_text(r):
        return "; ".join(
            f"{html.escape(str(x.get('host') or '?'))}: {html.escape(x['status'])}" for x in r.get("tries", [])
        )

    if failed:
        parts.append(
            "<table><tr><th>game</th><th>seed</th><th>skill</th><th>status</th><th>tries</th><th>what</th></tr>"
        )
        for r in failed:
            last = html.escape(" | ".join(r.get("output_tail", [])[-3:]))
            parts.append(
                f"<tr class='bad'><td>runs/{r['index']:04d}</td><td>{r['seed']}</td><td>{skill_label(r.get('skill'))}"
                f"</td><td>{r['status']}</td><td>{tries_text(r)}</td><td>{html.escape(r.get('error') or '')}"
                f"<br>{last}</td></tr>"
            )
        parts.append("</table>")
    else:
        parts.append("<p class='note'>None.</p>")
    again = [r for r in retried if r["status"] == "ok"]
    if again:
        parts.append(
            "<h2>Games played again</h2><p class='note'>Their first try failed for want of a machine; the "
            "figures use the try that ended cleanly.</p><table><tr><th>game</th><th>seed</th><th>tries</th></tr>"
        )
        parts += [f"<tr><td>runs/{r['index']:04d}</td><td>{r['seed']}</td><td>{tries_text(r)}</td></tr>" for r in again]
        parts.append("</table>")
    probs = [(r["index"], p) for r in runs for p in r.get("problems", [])]
    if probs:
        parts.append("<h2>Problems reading runs</h2><ul>")
        parts += [f"<li>runs/{i:04d}: {html.escape(p)}</li>" for i, p in probs[:50]]
        parts.append("</ul>")
    parts.append("</body></html>\n")
    with open(path + ".tmp", "w") as f:
        f.write("".join(parts))
    os.replace(path + ".tmp", path)


EMPTY_PARSE = {"attempts": [], "upgrades": [], "level_times": [], "problems": [], "purchases": []}


def write_report(out, settings, results, wall, designer, progress=None):
    """Writes report.json and report.html from the games back so far (in seed
    order). Each game's files are read once; a redraw reuses what was read."""
    upgrades_cfg = designer.get("upgrades") or {}
    difficulty = designer.get("difficulty")
    for r in results:
        if "parsed" not in r:
            r["parsed"] = (
                read_run(os.path.join(out, "runs", f"{r['index']:04d}"), r, upgrades_cfg)
                if r["status"] == "ok"
                else dict(EMPTY_PARSE)
            )
        r["problems"] = r["parsed"]["problems"]
    skills = sorted({r.get("skill") for r in results if r["status"] == "ok"}, key=lambda s: -1 if s is None else s)
    fig = build_figures(results, upgrades_cfg, difficulty)
    fig["career"] = build_career(results, upgrades_cfg, difficulty, settings["minutes"], settings.get("level_band", 3))
    ok = [r for r in results if r["status"] == "ok"]
    sim_hours = sum(r["simulated_seconds"] for r in ok) / 3600.0
    report = {
        "tool": MARKER,
        "format": 2,
        "written": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
        "settings": settings,
        "throughput": {
            "wall_seconds": round(wall, 1) if wall is not None else None,
            "simulated_hours": round(sim_hours, 3),
            "sim_hours_per_wall_hour": round(sim_hours / (wall / 3600.0), 1) if wall else None,
            "runs_per_second": round(len(results) / wall, 3) if wall else None,
            "mean_wall_seconds_per_run": round(statistics.fmean(r["wall_seconds"] for r in ok), 2) if ok else None,
        },
        "summary": {
            "attempts": sum(len(r["parsed"]["attempts"]) for r in ok),
            "levels_won": sum(len(r["parsed"]["level_times"]) for r in ok),
            "failed": sum(1 for r in results if r["status"] != "ok"),
            "retried": sum(1 for r in results if len(r.get("tries", [])) > 1),
        },
        "runs": [
            {k: v for k, v in r.items() if k not in ("parsed", "command")}
            | {
                "attempts": len(r["parsed"]["attempts"]),
                "levels_won": len(r["parsed"]["level_times"]),
                "upgrades_bought": len(r["parsed"]["upgrades"]),
            }
            for r in results
        ],
        "figures": fig,
    }
    if progress:
        report["progress"] = {"done": progress[0], "total": progress[1]}
    tmp = os.path.join(out, "report.json.tmp")
    with open(tmp, "w") as f:
        json.dump(report, f, indent=1)
    os.replace(tmp, os.path.join(out, "report.json"))
    career = bool(settings.get("career"))
    svgs, n_career = draw(fig, skills, career)
    write_html(
        os.path.join(out, "report.html"), report, svgs, n_career, career_tables(fig["career"]) if career else None
    )
    return report


def check_probes(probes):
    """The workers' answers to probe(): all must have the game and the same build.
    Returns (build, bot_skill, designer data, hosts)."""
    if not probes:
        raise OptionError("the cluster has no workers")
    bad = [(w, p) for w, p in probes.items() if p.get("error")]
    if bad:
        lines = [f"  {p['host']} ({w}): {p['error']}" for w, p in sorted(bad)[:10]]
        more = f"\n  ... and {len(bad) - 10} more" if len(bad) > 10 else ""
        raise OptionError(f"{len(bad)} of {len(probes)} workers cannot play the games:\n" + "\n".join(lines) + more)
    builds = {}
    for w, p in probes.items():
        builds.setdefault((p["build"]["game"], p["build"]["assets"]), []).append(p["host"])
    if len(builds) > 1:
        lines = [f"  game {g}, designer data {a}: {', '.join(sorted(set(h)))}" for (g, a), h in sorted(builds.items())]
        raise OptionError(
            "the workers have different builds of the game or of its designer data, and the report "
            "would mix them (rebuild from the same commit everywhere):\n" + "\n".join(lines)
        )
    first = next(iter(probes.values()))
    hosts = {}
    for p in probes.values():
        hosts[p["host"]] = hosts.get(p["host"], 0) + 1
    return first["build"], all(p["bot_skill"] for p in probes.values()), first["designer"], hosts


def load_saved(out, args):
    """--report-only: the settings, runs and designer data saved in OUT."""
    try:
        with open(os.path.join(out, "report.json")) as f:
            old = json.load(f)
        settings = old["settings"]
        wall = old["throughput"]["wall_seconds"]
    except (OSError, ValueError, KeyError, TypeError) as e:
        raise OptionError(f"--report-only '{out}': no balance report there ({e})")
    results = []
    runs_dir = os.path.join(out, "runs")
    for name in sorted(os.listdir(runs_dir)) if os.path.isdir(runs_dir) else []:
        try:
            with open(os.path.join(runs_dir, name, "run.json")) as f:
                results.append(json.load(f))
        except (OSError, ValueError):
            pass
    results.sort(key=lambda r: r.get("index", 0))
    designer = None
    if not args.assets:
        try:
            with open(os.path.join(out, "designer.json")) as f:
                designer = json.load(f)
        except (OSError, ValueError):
            pass
    if designer is None:  # a report from before designer.json, or --assets given
        assets = args.assets or settings.get("assets") or os.path.join(REPO, "assets")
        designer = {"upgrades": read_upgrades(assets), "difficulty": read_difficulty(assets)}
    settings.setdefault("level_band", 3)
    if args.level_band != 3:
        settings["level_band"] = args.level_band
    return settings, results, wall, designer


def main(argv):
    try:
        args = parse_args(argv)
    except SystemExit as e:
        return e.code
    try:
        import matplotlib  # noqa: F401  (checked before any game runs)
    except ImportError:
        print(
            "balance: matplotlib is missing: run scripts/install-deps.sh (python3-matplotlib) and use /usr/bin/python3",
            file=sys.stderr,
        )
        return 2
    interrupted = False

    def on_terminate(signum, frame):
        raise KeyboardInterrupt  # as Ctrl+C: the running games end, the report is written

    signal.signal(signal.SIGTERM, on_terminate)
    try:
        if args.report_only:
            out = args.report_only
            settings, results, wall, designer = load_saved(out, args)
        else:
            args.game = os.path.abspath(args.game)
            if args.assets:
                args.assets = os.path.abspath(args.assets)
            try:
                float(args.fixed_dt)
            except ValueError:
                raise OptionError(f"--fixed-dt '{args.fixed_dt}' is not a number")
            args.out = out = os.path.abspath(args.out)
            batch = uuid.uuid4().hex[:10]
            if args.no_dask:
                backend = PoolBackend(args.jobs)
            else:
                jobs = args.jobs
                args.jobs = min(args.jobs, args.runs)  # no idle workers to start
                try:
                    backend = DaskBackend(args, batch)
                finally:
                    args.jobs = jobs
            try:
                build, bot_skill, designer, hosts = check_probes(backend.probe(args.game, args.assets))
                if args.skill and not bot_skill:
                    raise OptionError(
                        f"--skill: '{args.game}' has no --bot-skill option; run without --skill or "
                        "build a newer game"
                    )
                if args.scheduler:
                    allowed = backend.allowed_failures()
                    if allowed is not None and allowed != TRIES - 1:
                        print(
                            f"balance: the scheduler plays a game whose worker died up to {allowed} more times "
                            f"(start it with DASK_DISTRIBUTED__SCHEDULER__ALLOWED_FAILURES={TRIES - 1} for once, "
                            "as the README says)",
                            file=sys.stderr,
                        )
                prepare_out(out)
                with open(os.path.join(out, "designer.json"), "w") as f:
                    json.dump(designer, f, indent=1)
                settings = {
                    "runs": args.runs,
                    "minutes": args.minutes,
                    "career": args.career is not None,
                    "jobs": sum(hosts.values()) if args.scheduler else args.jobs,
                    "seed": args.seed,
                    "skills": args.skill,
                    "fixed_dt": args.fixed_dt,
                    "game": args.game,
                    "assets": args.assets,
                    "bot_skill_supported": bot_skill,
                    "timeout": args.timeout,
                    "backend": backend.describe,
                    "scheduler": args.scheduler,
                    "hosts": hosts,
                    "build": build,
                    "level_band": args.level_band,
                }
                skills = args.skill or [None]
                timeout = args.timeout if args.timeout else args.minutes * 60.0 + 120.0
                tasks = [
                    {
                        "index": i,
                        "seed": args.seed + i,
                        "skill": skills[i % len(skills)],
                        "seconds": args.minutes * 60.0,
                        "game": args.game,
                        "assets": args.assets,
                        "checkout_assets": os.path.join(REPO, "assets"),
                        "fixed_dt": args.fixed_dt,
                        "timeout": timeout,
                        "build": build,
                        "batch": batch,
                        "topic": getattr(backend, "topic", None),
                        "try": 1,
                    }
                    for i in range(args.runs)
                ]
                what = "career" if args.career is not None else "game"
                print(
                    f"balance: {args.runs} {what}{'s' if args.runs != 1 else ''} of {args.minutes:g} simulated "
                    f"minute{'s' if args.minutes != 1 else ''} on {backend.describe}, into {out}",
                    file=sys.stderr,
                )

                def partial(results, wall, progress):
                    write_report(out, settings, results, wall, designer, progress)

                results, wall, interrupted = Batch(args, backend, tasks, partial).run()
                if interrupted:
                    settings["stopped_early"] = True
            finally:
                backend.close()
    except OptionError as e:
        print(f"balance: {e}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        print("\nbalance: stopped before any game was played", file=sys.stderr)
        return 130
    report = write_report(out, settings, results, wall, designer)
    t = report["throughput"]
    failed = report["summary"]["failed"]
    speed = f", {t['sim_hours_per_wall_hour']:.0f} game hours per wall hour" if t["sim_hours_per_wall_hour"] else ""
    print(
        f"balance: report {os.path.join(out, 'report.html')} ({report['summary']['attempts']} stage attempts, "
        f"{t['simulated_hours']:.2f} game hours{speed}; {failed} of {len(results)} games failed)",
        file=sys.stderr,
    )
    if interrupted:
        return 130
    return 0 if failed == 0 and results else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
