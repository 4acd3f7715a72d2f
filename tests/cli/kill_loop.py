#!/usr/bin/env python3
"""Kills the game at random moments of bot play and checks the coins.

Each round starts the bot on one data directory (whose bank pays for
upgrades, so kills also land in purchases), ends it after a random time, and
starts the game again without playing, which settles what the ended session
left. Then:

- after SIGKILL: the bank holds exactly what was on disk at the kill, claimed
  once: a journal left by the kill applied (to the records it had not yet
  reached), plus the run counter's coins not yet claimed;
- after SIGTERM: the same, and what was on disk is every coin the blocks
  paid in that session less what the bot spent (the game's --stats line,
  to its rounding).

In both cases the counter is empty and no journal is left. Exit status 1 on
any difference.

usage: kill_loop.py EXE [--rounds N] [--signal KILL|TERM|both] [--seed S] [--max-seconds T]
"""
import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

COIN = "Data.CurrencyDataCurrency.Coin.json"
BANK = "Data.CurrencyDataCurrency.TotalCoins.json"
UPGRADES = {
    "ShootFireRate": "Data.UpgradeDataUpgrade.ShootFireRate.json",
    "ShootDamage": "Data.UpgradeDataUpgrade.ShootDamage.json",
}
JOURNAL = "Data.CoinClaim.json"


def read(data, name):
    try:
        with open(os.path.join(data, "data", name)) as f:
            return json.load(f)
    except FileNotFoundError:
        return {}


def count(doc, key):
    return doc.get(key, {}).get("Count", 0.0)


def owed(data):
    """The bank a start must settle to, from the files as a kill left them."""
    bank_doc, coin_doc = read(data, BANK), read(data, COIN)
    bank, claimed = count(bank_doc, "Currency.TotalCoins"), count(coin_doc, "Currency.Coin.Claimed")
    journal = read(data, JOURNAL)
    applied = None
    if "Claim" in journal:
        j = journal["Claim"]
        jid = max(j.get("Id", 0), 1)
        if bank_doc.get("Currency.TotalCoins.Journal", 0) < jid:
            bank = j["Bank"]
        if coin_doc.get("Currency.Coin.Claimed.Journal", 0) < jid:
            claimed = j["Claimed"]
        applied = "claim"
    elif "Purchase" in journal:
        j = journal["Purchase"]
        jid = max(j.get("Id", 0), 1)
        if bank_doc.get("Currency.TotalCoins.Journal", 0) < jid:
            bank = j["Count"]
        applied = "purchase"
    unclaimed = max(0.0, count(coin_doc, "Currency.Coin") - claimed)
    return bank + unclaimed, unclaimed, applied


def settle(exe, data):
    p = subprocess.run(
        [exe, "--headless", "--frames", "2", "--data-dir", data, "--log-level", "warning"],
        capture_output=True,
        timeout=120,
    )
    if p.returncode != 0:
        raise RuntimeError("settling start failed: " + p.stderr.decode(errors="replace")[-2000:])
    return count(read(data, BANK), "Currency.TotalCoins"), count(read(data, COIN), "Currency.Coin")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--rounds", type=int, default=10)
    ap.add_argument("--signal", choices=["KILL", "TERM", "both"], default="both")
    ap.add_argument("--seed", type=int, default=44)
    ap.add_argument("--max-seconds", type=float, default=8.0, help="longest a session plays before its signal")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    work = tempfile.mkdtemp(prefix="cubedrive-kills-")
    data = os.path.join(work, "data-dir")
    os.makedirs(os.path.join(data, "data"))
    with open(os.path.join(data, "data", BANK), "w") as f:
        json.dump({"Currency.TotalCoins": {"Count": 1500.0}}, f)
    failures = 0
    tally = {"KILL": 0, "TERM": 0, "in a run": 0, "in a claim": 0, "in a purchase": 0, "coins credited at start": 0.0}
    try:
        for i in range(a.rounds):
            sig = a.signal if a.signal != "both" else ("KILL" if i % 3 else "TERM")
            bank_before = count(read(data, BANK), "Currency.TotalCoins")
            game = subprocess.Popen(
                [
                    a.exe,
                    "--headless",
                    "--autoplay",
                    "--seed",
                    str(i + 1),
                    "--stats",
                    "--data-dir",
                    data,
                    "--log-level",
                    "warning",
                ],
                stdout=subprocess.PIPE,
                stderr=subprocess.PIPE,
            )
            time.sleep(rng.uniform(0.5, a.max_seconds))
            game.send_signal(signal.SIGKILL if sig == "KILL" else signal.SIGTERM)
            out, err = game.communicate(timeout=60)
            tally[sig] += 1
            if sig == "KILL":
                expected, unclaimed, journal = owed(data)
                if unclaimed > 0:
                    tally["in a run"] += 1
                if journal:
                    tally["in a " + journal] += 1
                tally["coins credited at start"] += unclaimed
            else:
                if game.returncode != 0:
                    print("FAIL round %d: SIGTERM gave status %d: %s" % (i, game.returncode, err.decode()[-1000:]))
                    failures += 1
                    continue
                m = re.search(
                    r"coins paid by blocks (\d+), in the run's counter (\d+), spent on upgrades (\d+)", out.decode()
                )
                if not m:
                    print("FAIL round %d: no coins line in --stats" % i)
                    failures += 1
                    continue
                paid, counter, spent = (float(g) for g in m.groups())
                expected, unclaimed, _ = owed(data)
                # Nothing the blocks paid was left unsaved by the quit (the
                # figures are printed rounded to whole coins).
                if abs(expected - (bank_before + paid - spent)) > 1.0:
                    print(
                        "FAIL round %d: the quit saved %.2f coins, the session earned %.0f"
                        % (i, expected - bank_before, paid - spent)
                    )
                    failures += 1
                if counter > 0:
                    tally["in a run"] += 1
                    tally["coins credited at start"] += unclaimed
            bank, left = settle(a.exe, data)
            status = "ok  " if abs(bank - expected) < 1e-6 and left == 0 and not read(data, JOURNAL) else "FAIL"
            if status == "FAIL":
                failures += 1
            print(
                "%s round %d (SIG%s): bank %.2f, expected %.2f, counter left %.0f"
                % (status, i, sig, bank, expected, left)
            )
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(
        "%d rounds (%d SIGKILL, %d SIGTERM): %d in a run, %d in a claim, %d in a purchase; %.0f coins of "
        "unfinished runs credited at the next start; %d failed"
        % (
            a.rounds,
            tally["KILL"],
            tally["TERM"],
            tally["in a run"],
            tally["in a claim"],
            tally["in a purchase"],
            tally["coins credited at start"],
            failures,
        )
    )
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
