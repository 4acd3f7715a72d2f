#!/usr/bin/env python3
"""Packs the browser build (cmake/Web.cmake runs this; see docs/web.md).

   web_package.py stage GENERATED_DIR OUT_DIR DRAW2D_CPP
       A copy of a native build's generated assets for the page's data file,
       with the font cut down to the characters the game draws (the full
       font is a third of the download; the glyphs the game bakes are the
       same, see Draw2D.cpp), and the sound effects turned from 16-bit PCM
       into IMA ADPCM (a quarter of the bytes; sox, the way the music is
       stored already). The music goes to OUT_DIR/../late/music
       instead: it is a package of its own, music.data, that the page loads
       after its first frame (it is more than the rest of the game together).

   web_package.py worker BUILD_DIR PAGE_DIR
       Only writes sw.js for the files as they are (a test makes a "new
       build" this way); prints its version.

   web_package.py finish BUILD_DIR PAGE_DIR ICON_DIR
       After the link: puts the web app manifest, the service worker and the
       home-screen icons beside cubedrive.{html,js,wasm,data}, gives the page
       the download sizes for its progress bar, names the service worker's
       cache after a hash of everything it caches (a new build, a new cache),
       and writes .gz and .br copies of each file for scripts/web_serve.py.

Both are deterministic: the same inputs give the same bytes.
"""
import concurrent.futures
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

PAGE_FILES = ["cubedrive.html", "cubedrive.js", "cubedrive.wasm", "cubedrive.data"]
# Downloaded after the first frame (the music); cached by the worker all the same.
LATE_FILES = ["music.js", "music.data"]
ICONS = ["icon-192.png", "icon-512.png", "icon-maskable-512.png", "apple-touch-icon.png"]
COMPRESSED = PAGE_FILES + LATE_FILES + ["sw.js", "manifest.webmanifest"]


def fail(message):
    sys.exit("web_package: " + message)


def drawn_codepoints(draw2d_cpp):
    """The characters the engine bakes into its font atlas, read from its source."""
    text = open(draw2d_cpp, encoding="utf-8").read()
    first = re.search(r"kFirstCodepoint\s*=\s*(\w+)", text)
    last = re.search(r"kLastCodepoint\s*=\s*(\w+)", text)
    extra = re.search(r"kExtraCodepoints\[\]\s*=\s*\{([^}]*)\}", text)
    if not (first and last and extra):
        fail(
            draw2d_cpp + " no longer lists its codepoints as kFirstCodepoint, kLastCodepoint and "
            "kExtraCodepoints; teach drawn_codepoints()"
        )
    number = lambda s: int(s, 0)
    codes = list(range(number(first.group(1)), number(last.group(1)) + 1))
    codes += [number(c) for c in re.findall(r"0x[0-9A-Fa-f]+|\b\d+\b", re.sub(r"/\*.*?\*/", "", extra.group(1)))]
    return codes


def stage(generated, out, draw2d_cpp):
    if not os.path.isdir(generated):
        fail("no generated assets in " + generated)
    if os.path.isdir(out):
        shutil.rmtree(out)
    shutil.copytree(generated, out)
    sounds = os.path.join(out, "sounds")
    if os.path.isdir(sounds):
        sox = shutil.which("sox")
        if not sox:
            fail("sox is missing (apt-get install sox)")
        for name in sorted(os.listdir(sounds)):
            if not name.endswith(".wav"):
                continue
            path = os.path.join(sounds, name)
            # -R and -D: no random dither, the same bytes on every build.
            run = subprocess.run(
                [sox, "-R", "-D", path, "-e", "ima-adpcm", path + ".ima.wav"], capture_output=True, text=True
            )
            if run.returncode != 0:
                fail("sox could not encode " + name + ":\n" + run.stderr)
            os.replace(path + ".ima.wav", path)
    late = os.path.join(os.path.dirname(os.path.abspath(out)), "late", "music")
    if os.path.isdir(late):
        shutil.rmtree(late)
    os.makedirs(os.path.dirname(late), exist_ok=True)
    if os.path.isdir(os.path.join(out, "music")):
        shutil.move(os.path.join(out, "music"), late)
    else:
        os.makedirs(late)
    font = os.path.join(out, "fonts", "Main.ttf")
    if os.path.isfile(font):
        unicodes = ",".join("U+%04X" % c for c in drawn_codepoints(draw2d_cpp))
        cut = font + ".cut"
        # No hinting (the engine's rasteriser ignores it) and no layout
        # tables (it reads no kerning or shaping).
        run = subprocess.run(
            [
                "pyftsubset",
                font,
                "--unicodes=" + unicodes,
                "--no-hinting",
                "--layout-features=",
                "--notdef-outline",
                "--output-file=" + cut,
            ],
            capture_output=True,
            text=True,
        )
        if run.returncode != 0:
            fail("pyftsubset (Debian's fonttools) failed:\n" + run.stderr)
        os.replace(cut, font)


def sha256(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


def gzip_bytes(data):
    # mtime 0: the same bytes on every build.
    return gzip.compress(data, compresslevel=9, mtime=0)


def write_worker(build, page_dir):
    """sw.js for the files in `build`: each with its hash and size, and the
    cache's version, a hash of all of it. Returns the version."""
    cached = (
        [("./", "cubedrive.html")]
        + [(n, n) for n in PAGE_FILES[1:] + LATE_FILES]
        + [("manifest.webmanifest", "manifest.webmanifest")]
        + [("icons/" + n, "icons/" + n) for n in ICONS]
    )
    entries = [
        [url, sha256(os.path.join(build, name)), os.path.getsize(os.path.join(build, name))] for url, name in cached
    ]
    version = hashlib.sha256(json.dumps(entries).encode()).hexdigest()[:16]
    sw = open(os.path.join(page_dir, "sw.js"), encoding="utf-8").read()
    if "@VERSION@" not in sw or "@FILES@" not in sw:
        fail("sw.js has no @VERSION@ or @FILES@ to fill in")
    sw = sw.replace("@VERSION@", version).replace("@FILES@", json.dumps(entries, indent=2))
    open(os.path.join(build, "sw.js"), "w", encoding="utf-8").write(sw)
    return version


def finish(build, page_dir, icon_dir):
    for name in PAGE_FILES + LATE_FILES:
        if not os.path.isfile(os.path.join(build, name)):
            fail("no " + name + " in " + build)
    os.makedirs(os.path.join(build, "icons"), exist_ok=True)
    for name in ICONS:
        src = os.path.join(icon_dir, name)
        if not os.path.isfile(src):
            fail("no " + name + " in " + icon_dir + " (the native build draws them: cd_generated_assets)")
        shutil.copyfile(src, os.path.join(build, "icons", name))
    shutil.copyfile(os.path.join(page_dir, "manifest.webmanifest"), os.path.join(build, "manifest.webmanifest"))

    # The page's progress bar weighs the two big downloads by their sizes.
    raw = lambda name: os.path.getsize(os.path.join(build, name))
    packed = lambda name: len(gzip_bytes(open(os.path.join(build, name), "rb").read()))
    sizes = {
        "wasm": [raw("cubedrive.wasm"), packed("cubedrive.wasm")],
        "data": [raw("cubedrive.data"), packed("cubedrive.data")],
    }
    html_path = os.path.join(build, "cubedrive.html")
    html = open(html_path, encoding="utf-8").read()
    # The marker stays, so that packing the same page again finds it.
    marker = re.compile(r"/\*@DOWNLOAD_SIZES@\*/(null|\{[^;\n]*\})")
    if not marker.search(html):
        fail("the page (shell.html) has no /*@DOWNLOAD_SIZES@*/null for the download sizes")
    html = marker.sub(lambda m: "/*@DOWNLOAD_SIZES@*/" + json.dumps(sizes), html, count=1)
    open(html_path, "w", encoding="utf-8").write(html)

    version = write_worker(build, page_dir)

    # Browsers take brotli over https and localhost only, gzip everywhere
    # (a phone on the local network): both, as small as their tools make
    # them. zopfli writes gzip some 4 % smaller than zlib's best.
    brotli, zopfli = shutil.which("brotli"), shutil.which("zopfli")

    def compress(name):
        path = os.path.join(build, name)
        if zopfli:
            with open(path + ".gz", "wb") as out:
                subprocess.run([zopfli, "-c", path], stdout=out, check=True)
        else:
            open(path + ".gz", "wb").write(gzip_bytes(open(path, "rb").read()))
        if brotli:
            subprocess.run([brotli, "-f", "-q", "11", "-o", path + ".br", path], check=True)
        elif os.path.exists(path + ".br"):
            os.remove(path + ".br")

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        list(pool.map(compress, COMPRESSED))
    totals = {"raw": 0, "gz": 0, "br": 0}
    for name in COMPRESSED:
        path = os.path.join(build, name)
        raw_size, gz_size = os.path.getsize(path), os.path.getsize(path + ".gz")
        br_size = os.path.getsize(path + ".br") if brotli else 0
        if name in PAGE_FILES:  # the rest comes after the first frame
            totals["raw"] += raw_size
            totals["gz"] += gz_size
            totals["br"] += br_size or gz_size
        print("   %-22s %8d  gzip %8d  brotli %s" % (name, raw_size, gz_size, br_size or "-"))
    print(
        "   first download: %d bytes, gzip %d, brotli %d (cache %s)"
        % (totals["raw"], totals["gz"], totals["br"], version)
    )


def main():
    if len(sys.argv) == 2 and sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        return
    if len(sys.argv) == 5 and sys.argv[1] == "stage":
        stage(*sys.argv[2:])
    elif len(sys.argv) == 5 and sys.argv[1] == "finish":
        finish(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "worker":
        print(write_worker(*sys.argv[2:]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
