#!/usr/bin/env python3
"""Short fuzz pass over the files the game reads.

Mutates save files, the preferences, designer data (a third of those cases
empty a reference: null or "") and voxel models from a fixed seed, feeds one
real font of each Debian font package the install step brings, and runs the
game headless on each; then recordings (--replay), from a recording of a
short bot run with device events added to it, damaged as bytes and as chunks
whose check bytes still match. Every run must end in a clean exit (status 0)
or a clear message (status 1 with a "cubedrive: ..." line), never a crash, a
hang or a sanitizer report. Registered as a test in the sanitizer build.

usage: fuzz_files.py EXE ASSETS [--runs N] [--recording-runs N] [--seed S] [--jobs J]
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

SAVES = {
    "data/Data.CurrencyDataCurrency.TotalCoins.json": {"Currency.TotalCoins": {"Count": 1250.0}},
    "data/Data.CurrencyDataCurrency.BestScore.json": {"Currency.BestScore": {"Count": 300.0}},
    "data/Data.CurrencyDataCurrency.Coin.json": {
        "Currency.Coin": {"Count": 40.0},
        "Currency.Coin.Claimed": {"Count": 0.0},
    },
    "data/Data.UpgradeDataUpgrade.ShootDamage.json": {
        "Upgrade.ShootDamage": {"Count": 0.0, "Level": 3, "Price": 390.0}
    },
    "data/Data.UpgradeDataUpgrade.ShootFireRate.json": {
        "Upgrade.ShootFireRate": {"Count": 0.0, "Level": 2, "Price": 312.5}
    },
    "data/Data.CoinClaim.json": {"Claim": {"Bank": 1290.0, "Best": 300.0, "Claimed": 40.0, "Id": 3}},
}
PREFS = {"version": "0.0.0", "PlayerLevel": 2, "PlayerStage": 1, "Music": 1, "Sounds": 0, "Vibra": 1}

# Values that have crashed or silently changed data before, and their kin.
NASTY = [
    None,
    True,
    -1,
    0,
    2147483647,
    -2147483648,
    2147483648,
    4294967297,
    9223372036854775807,
    18446744073709551615,
    1e39,
    -1e39,
    1e308,
    0.5,
    "4",
    "",
    "../../elsewhere/x",
    "/etc/passwd",
    "a b",
    [],
    {},
    [1, 2, 3],
    {"Count": 1},
    "#GGHHII",
    "x" * 5000,
]


def deep(rng):
    n = rng.choice([300, 2000, 50000])
    return "[" * n + "]" * n


def mutate_value(rng, value):
    """A copy of a parsed document with one node replaced."""
    nodes = []

    def walk(v, parent, key):
        nodes.append((parent, key))
        if isinstance(v, dict):
            for k in list(v):
                walk(v[k], v, k)
        elif isinstance(v, list):
            for i in range(len(v)):
                walk(v[i], v, i)

    walk(value, None, None)
    parent, key = rng.choice(nodes[1:] or nodes)
    choice = rng.random()
    marker = "\u0000DEEP\u0000"
    if parent is None:
        return json.dumps(rng.choice(NASTY))
    if choice < 0.15:
        parent[key] = marker
    elif choice < 0.25 and isinstance(parent, dict):
        parent["Unknown" + str(rng.randrange(100))] = marker  # an unknown key holding a deep list
    elif choice < 0.35 and isinstance(parent, dict):
        del parent[key]
    else:
        parent[key] = rng.choice(NASTY)
    text = json.dumps(value, indent=1)
    return text.replace(json.dumps(marker), deep(rng))


def mutate_text(rng, text):
    data = bytearray(text.encode())
    op = rng.random()
    if op < 0.3 and data:
        del data[rng.randrange(len(data)) :]  # cut off
    elif op < 0.6 and data:
        for _ in range(rng.randrange(1, 8)):
            data[rng.randrange(len(data))] = rng.randrange(256)
    elif op < 0.8:
        pos = rng.randrange(len(data) + 1)
        data[pos:pos] = rng.choice([b"[", b"{", b'"', b",", b"\\", b"\xff\xfe", b"1e999", b"-"]) * rng.randrange(1, 4)
    else:
        data += b" " * (2 << 20)  # over the size limit for player files
    return bytes(data)


# Words that make a .vox size or count wrap, overflow or land just past a limit.
VOX_WORDS = [0, 1, 255, 256, 257, 1024, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF0, 0xFFFFFFFF]


def mutate_vox(rng, data):
    """A damaged voxel model: a size or count word aimed at (chunk fields are
    4-byte aligned), or the byte-level damage of any file."""
    data = bytearray(data)
    if rng.random() < 0.5 and len(data) >= 8:
        for _ in range(rng.randrange(1, 4)):
            pos = rng.randrange(len(data) // 4) * 4
            data[pos : pos + 4] = rng.choice(VOX_WORDS).to_bytes(4, "little")
        return bytes(data)
    return _damage_bytes(rng, data)


def _damage_bytes(rng, data):
    op = rng.random()
    if op < 0.4 and data:
        del data[rng.randrange(len(data)) :]  # cut off
    elif op < 0.8 and data:
        for _ in range(rng.randrange(1, 8)):
            data[rng.randrange(len(data))] = rng.randrange(256)
    else:
        pos = rng.randrange(len(data) + 1)
        data[pos:pos] = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 64)))
    return bytes(data)


# Keys of object nodes and calls, not component fields.
NODE_KEYS = {"type", "name", "tag", "layer", "template", "method", "component"}


def null_reference(rng, text):
    """A designer file with one component field that names something (an
    object path, an asset, a template: a string) set to null or "", or None
    when the file has none."""
    doc = json.loads(text)
    fields = []

    def walk(v, in_component):
        if isinstance(v, dict):
            component = in_component or "type" in v
            for k in list(v):
                if component and k not in NODE_KEYS and isinstance(v[k], str):
                    fields.append((v, k))
                walk(v[k], component)
        elif isinstance(v, list):
            for i, e in enumerate(v):
                if in_component and isinstance(e, str):
                    fields.append((v, i))
                walk(e, in_component)

    walk(doc, False)
    if not fields:
        return None
    parent, key = rng.choice(fields)
    parent[key] = rng.choice([None, ""])
    return json.dumps(doc, indent=1).encode()


# One real font of each Debian package the install step brings (the first
# has no U+2022, so it is drawn with a fallback).
REAL_FONTS = [
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
]


def mutate(rng, text):
    if rng.random() < 0.6:
        try:
            return mutate_value(rng, json.loads(text)).encode()
        except ValueError:
            pass
    return mutate_text(rng, text)


def run(exe, case, work):
    kind, rel, payload, autoplay = case
    data = tempfile.mkdtemp(dir=work)
    assets = None
    try:
        for path, doc in SAVES.items():
            os.makedirs(os.path.dirname(os.path.join(data, path)), exist_ok=True)
            with open(os.path.join(data, path), "w") as f:
                json.dump(doc, f)
        with open(os.path.join(data, "prefs.json"), "w") as f:
            json.dump(PREFS, f)
        args = [exe, "--headless", "--frames", "40", "--fixed-dt", "0.0166667", "--seed", "7", "--data-dir", data]
        if autoplay:
            args.append("--autoplay")
        if kind == "designer":
            assets = os.path.join(work, "assets-" + os.path.basename(data))
            shutil.copytree(ASSETS, assets)
            args += ["--assets", assets]
            target = os.path.join(assets, rel)
        else:
            target = os.path.join(data, rel)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(payload)
        try:
            p = subprocess.run(args, capture_output=True, timeout=120)
        except subprocess.TimeoutExpired:
            return "hung (over 120 s)"
        err = p.stderr.decode(errors="replace")
        if "Sanitizer" in err or "runtime error:" in err:
            return "sanitizer report:\n" + err[-3000:]
        if p.returncode == 0:
            return "" if "[warning]" not in err else "warned"
        if p.returncode == 1 and "cubedrive: " in err:
            return "refused"
        return "status %d:\n%s" % (p.returncode, err[-3000:])
    finally:
        shutil.rmtree(data, ignore_errors=True)
        if assets:
            shutil.rmtree(assets, ignore_errors=True)


# ---- recordings (engine/record/Recording.h) ---------------------------------
def fnv32(data):
    h = 0x811C9DC5
    for b in data:
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return h


def varint(v):
    out = bytearray()
    while v >= 0x80:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)


def read_varint(data, at):
    v, shift = 0, 0
    while True:
        b = data[at]
        at += 1
        v |= (b & 0x7F) << shift
        if not b & 0x80:
            return v, at
        shift += 7


def split_recording(data):
    """(header JSON bytes, saves section without its check, [chunk payloads])."""
    n, at = read_varint(data, 8)
    header = data[at : at + n]
    at += n + 4
    start = at
    count, at = read_varint(data, at)
    for _ in range(count):
        n, at = read_varint(data, at)
        at += n
        n, at = read_varint(data, at)
        at += n
    saves = data[start:at]
    at += 4
    chunks = []
    while at < len(data):
        n, at = read_varint(data, at)
        chunks.append(bytearray(data[at : at + n]))
        at += n + 1
    return header, saves, chunks


def join_recording(header, saves, chunks):
    out = bytearray(data_magic())
    out += varint(len(header)) + header + fnv32(header).to_bytes(4, "little")
    out += saves + fnv32(saves).to_bytes(4, "little")
    for c in chunks:
        out += varint(len(c)) + c + bytes([fnv32(c) & 0xFF])
    return bytes(out)


def data_magic():
    return b"CDREC\x01\n\x00"


def floats(*values):
    import struct

    return b"".join(struct.pack("<f", v) for v in values)


# Device events as a recording holds them: kind byte, then its fields.
def random_event(rng):
    kind = rng.choice([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11])
    if kind in (1, 2, 3):
        pick = rng.random()
        x, y = (
            (rng.uniform(-50, 1100), rng.uniform(-50, 2000))
            if pick < 0.8
            else rng.choice([(0.0, 0.0), (1e6, -1e6), (-0.0, 3e-45), (540.0, 960.0)])
        )
        return bytes([kind]) + floats(x, y)
    if kind in (4, 5):
        return bytes([kind, rng.randrange(11)])
    if kind == 8:
        w, h = rng.choice(
            [(1, 1), (540, 960), (16384, 16384), (2160, 64), (rng.randrange(1, 4000), rng.randrange(1, 4000))]
        )
        return bytes([kind]) + varint(w) + varint(h)
    if kind in (10, 11):
        name = rng.choice(
            [
                b"NextLevel",
                b"PreviousLevel",
                b"GetCoins_1B",
                b"RotateBase",
                b"ReloadData",
                b"SaveRecording",
                b"NoSuchRow",
                b"x" * 200,
            ]
        )
        return bytes([kind]) + (bytes([rng.randrange(2)]) if kind == 11 else b"") + varint(len(name)) + name
    return bytes([kind])


def with_events(rng, payload, count):
    """A frame payload with `count` events added (frames that had none)."""
    flags = payload[0]
    if flags & 0x88:
        return payload
    events = b"".join(random_event(rng) for _ in range(count))
    return bytearray([flags | 0x08]) + payload[1:] + varint(count) + events


def base_recording(exe, work):
    """A short seeded bot run, recorded, with device events spread over it."""
    path = os.path.join(work, "base.cdrec")
    subprocess.run(
        [
            exe,
            "--headless",
            "--autoplay",
            "--seed",
            "9",
            "--fixed-dt",
            "0.0166667",
            "--frames",
            "150",
            "--data-dir",
            os.path.join(work, "base-data"),
            "--record",
            path,
            "--log-level",
            "error",
        ],
        check=True,
        capture_output=True,
        timeout=300,
    )
    data = open(path, "rb").read()
    header, saves, chunks = split_recording(data)
    rng = random.Random(1)
    for i in range(5, len(chunks) - 1, 7):
        chunks[i] = with_events(rng, chunks[i], rng.randrange(1, 4))
    return header, saves, chunks


def mutate_recording(rng, header, saves, chunks):
    chunks = [bytearray(c) for c in chunks]
    pick = rng.random()
    if pick < 0.3:  # damage as bytes: cut, changed, inserted
        return _damage_bytes(rng, bytearray(join_recording(header, saves, chunks)))
    if pick < 0.55:  # a frame changed under a matching check byte
        for _ in range(rng.randrange(1, 4)):
            c = rng.choice(chunks)
            c[rng.randrange(len(c))] = rng.choice([0, 1, 0x7F, 0x80, 0xFF, rng.randrange(256)])
    elif pick < 0.7:  # events that are valid but extreme, everywhere
        for i in range(1, len(chunks) - 1):
            if rng.random() < 0.3:
                chunks[i] = with_events(rng, chunks[i], rng.randrange(1, 12))
    elif pick < 0.85:  # a header field changed (with its check)
        doc = json.loads(header)
        key = rng.choice(list(doc))
        doc[key] = rng.choice(NASTY + [0, 1, 4294967295, 2**63, -5, "Main", "../Main", 16385])
        header = json.dumps(doc).encode()
    else:  # a damaged save inside the recording
        count, at = read_varint(saves, 0)
        out = bytearray(varint(count))
        for _ in range(count):
            n, at = read_varint(saves, at)
            name = saves[at : at + n]
            at += n
            n, at = read_varint(saves, at)
            body = saves[at : at + n]
            at += n
            if rng.random() < 0.6:
                body = mutate(rng, body.decode(errors="replace"))[: 1 << 20]
            out += varint(len(name)) + name + varint(len(body)) + body
        saves = bytes(out)
    return join_recording(header, saves, chunks)


def run_replay(exe, payload, work):
    folder = tempfile.mkdtemp(dir=work)
    try:
        path = os.path.join(folder, "case.cdrec")
        with open(path, "wb") as f:
            f.write(payload)
        args = [
            exe,
            "--replay",
            path,
            "--replay-anyway",
            "--headless",
            "--frames",
            "160",
            "--data-dir",
            os.path.join(folder, "data"),
        ]
        try:
            p = subprocess.run(args, capture_output=True, timeout=120)
        except subprocess.TimeoutExpired:
            return "hung (over 120 s)"
        err = p.stderr.decode(errors="replace")
        if "Sanitizer" in err or "runtime error:" in err:
            return "sanitizer report:\n" + err[-3000:]
        if p.returncode == 0:
            return "" if "[warning]" not in err else "warned"
        if p.returncode == 1 and "cubedrive: " in err:
            return "refused"
        return "status %d:\n%s" % (p.returncode, err[-3000:])
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def designer_files(root, ending=".json"):
    out = []
    for base, _, files in os.walk(root):
        for name in files:
            if name.endswith(ending):
                out.append(os.path.relpath(os.path.join(base, name), root))
    return sorted(out)


def main():
    global ASSETS
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("assets")
    ap.add_argument("--runs", type=int, default=300)
    ap.add_argument("--recording-runs", type=int, default=60)
    ap.add_argument("--seed", type=int, default=15)
    ap.add_argument("--jobs", type=int, default=2)
    a = ap.parse_args()
    ASSETS = a.assets
    # The packaged version: the preferences are those of this build's player
    # (another version's are kept aside with a warning at every start).
    with open(os.path.join(a.assets, "config", "Settings.json")) as f:
        PREFS["version"] = json.load(f)["System"]["Version"]
    rng = random.Random(a.seed)
    designer = designer_files(a.assets)
    # Models the main scene loads at start (the vehicle, the first level's scenery).
    models = [m for m in designer_files(a.assets, ".vox") if m.startswith(("models/vehicle/", "models/scenery/"))]
    cases = []
    for i in range(a.runs):
        pick = rng.random()
        if pick < 0.4:
            rel = rng.choice(sorted(SAVES))
            cases.append(("save", rel, mutate(rng, json.dumps(SAVES[rel])), rng.random() < 0.3))
        elif pick < 0.6:
            cases.append(("prefs", "prefs.json", mutate(rng, json.dumps(PREFS)), rng.random() < 0.3))
        elif pick < 0.9 or not models:
            rel = rng.choice(designer)
            with open(os.path.join(a.assets, rel)) as f:
                text = f.read()
            # A third of the designer cases empty a reference.
            nulled = null_reference(rng, text) if rng.random() < 0.33 else None
            cases.append(("designer", rel, nulled or mutate(rng, text), False))
        else:
            rel = rng.choice(models)
            with open(os.path.join(a.assets, rel), "rb") as f:
                cases.append(("designer", rel, mutate_vox(rng, f.read()), False))
    for font in REAL_FONTS:
        if not os.path.exists(font):
            print("FAIL %s is not installed (scripts/install-deps.sh installs it)" % font)
            return 1
        with open(font, "rb") as f:
            cases.append(("designer", "fonts/Main.ttf", f.read(), True))
    work = tempfile.mkdtemp(prefix="cubedrive-fuzz-")
    failures = 0
    outcomes = {"": 0, "warned": 0, "refused": 0}
    try:
        # Recordings, from a stream of their own (the cases above stay as they were).
        base = base_recording(a.exe, work)
        rec_rng = random.Random(a.seed * 7919 + 1)
        for i in range(a.recording_runs):
            cases.append(("recording", "case.cdrec", mutate_recording(rec_rng, *base), False))
        with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:

            def submit(c):
                return (
                    pool.submit(run_replay, a.exe, c[2], work)
                    if c[0] == "recording"
                    else pool.submit(run, a.exe, c, work)
                )

            futures = {submit(c): (i, c) for i, c in enumerate(cases)}
            for fut in concurrent.futures.as_completed(futures):
                i, (kind, rel, payload, _) = futures[fut]
                problem = fut.result()
                if problem in outcomes:
                    outcomes[problem] += 1
                else:
                    failures += 1
                    keep = os.path.join(tempfile.gettempdir(), "cubedrive-fuzz-case-%d" % i)
                    with open(keep, "wb") as f:
                        f.write(payload)
                    print("FAIL run %d (%s %s, input kept in %s): %s" % (i, kind, rel, keep, problem))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(
        "%d runs: %d clean, %d clean with a warning, %d refused with a message, %d failed"
        % (len(cases), outcomes[""], outcomes["warned"], outcomes["refused"], failures)
    )
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
