#!/usr/bin/env bash
# Builds cubedrive for the browser (WebAssembly + WebGL 2) and serves it.
#
#   bash scripts/web.sh                 install what is missing, build, serve on 127.0.0.1:8080
#   bash scripts/web.sh --host 0.0.0.0  serve to the local network (open it on a phone)
#   bash scripts/web.sh --port N        another port
#   bash scripts/web.sh --build-only    build, do not serve
#   bash scripts/web.sh --profiling     build with function names into build-web/profiling
#                                       (for bench/web_frame.js --profile), do not serve
#   bash scripts/web.sh --test          build, then run the browser tests in headless Chromium
#                                       (tests/web: the phone test, saves through closed tabs,
#                                       browser recordings replayed on the desktop)
#
# Everything comes from Debian: the emscripten toolchain, Chromium, and the
# source packages of SDL2, SDL2_mixer, Bullet and ImGui, which are built once
# with emcmake into a library cache. The cache is $CUBEDRIVE_WEB_CACHE when set;
# otherwise /var/cache/cubedrive-web when that is writable (so a fresh clone
# on the same machine, as in CI, reuses it), else build-web/deps in the clone.
# The game itself is built into build-web/game.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

host=127.0.0.1
port=8080
mode=serve
profiling=OFF
while [ $# -gt 0 ]; do
  case "$1" in
    --host) host="$2"; shift 2 ;;
    --port) port="$2"; shift 2 ;;
    --build-only) mode=build; shift ;;
    --profiling) mode=build; profiling=ON; shift ;;
    --test) mode=test; shift ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# --- toolchain and browser -------------------------------------------------
packages=(emscripten chromium dpkg-dev node-acorn python3 cmake ninja-build
  nlohmann-json3-dev libglm-dev libstb-dev fonts-dejavu-core sox brotli zopfli fonttools)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node may come from elsewhere than Debian (with its own npm): ask for the commands.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
# apt-get source needs a deb-src line for the suite the machine runs.
src_list=/etc/apt/sources.list.d/cubedrive-src.sources
need_update=0
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "Adding a deb-src source for $suite"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$suite" | $SUDO tee "$src_list" >/dev/null
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
export NODE_PATH=/usr/share/nodejs

# --- libraries, built once into the cache ----------------------------------
if [ -n "${CUBEDRIVE_WEB_CACHE:-}" ]; then
  cache="$CUBEDRIVE_WEB_CACHE"
elif mkdir -p /var/cache/cubedrive-web 2>/dev/null && [ -w /var/cache/cubedrive-web ]; then
  cache=/var/cache/cubedrive-web
else
  cache="$root/build-web/deps"
fi
emver=$(emcc --version | head -1 | sed 's/.* \([0-9][0-9.]*\).*/\1/')
prefix="$cache/prefix-em$emver"
mkdir -p "$cache/src" "$cache/build"
jobs=$(nproc); [ "$jobs" -gt 4 ] && jobs=4
echo "== library cache: $prefix"

# Fetches a Debian source package into $cache/src once; prints its folder.
fetch_source() {
  local pkg="$1" dir
  dir=$(find "$cache/src/$pkg" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -1)
  if [ -z "$dir" ]; then
    mkdir -p "$cache/src/$pkg"
    (cd "$cache/src/$pkg" && apt-get source -qq "$pkg" >/dev/null 2>&1) || {
      echo "web.sh: 'apt-get source $pkg' failed (is a deb-src source configured?)" >&2; exit 1; }
    dir=$(find "$cache/src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -1)
  fi
  echo "$dir"
}

# Each library is built in its own folder and marked done by a stamp, so an
# interrupted build starts that library again rather than using half of it.
build_lib() {
  local name="$1" stamp="$prefix/.$1.done"
  [ -f "$stamp" ] && return 0
  echo "== building $name for the browser (once)"
  "build_$name"
  touch "$stamp"
}

build_sdl2() {
  local src; src=$(fetch_source libsdl2)
  rm -rf "$cache/build/sdl2"
  emcmake cmake -S "$src" -B "$cache/build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_PTHREADS=OFF >"$cache/build/sdl2.log" 2>&1 || { tail -30 "$cache/build/sdl2.log"; exit 1; }
  cmake --build "$cache/build/sdl2" -j "$jobs" >>"$cache/build/sdl2.log"
  cmake --install "$cache/build/sdl2" >>"$cache/build/sdl2.log"
}

build_mixer() {
  local src; src=$(fetch_source libsdl2-mixer)
  rm -rf "$cache/build/mixer"
  local off=()
  for c in CMD FLAC GME MOD MIDI MP3 OPUS VORBIS WAVPACK; do off+=("-DSDL2MIXER_$c=OFF"); done
  emcmake cmake -S "$src" -B "$cache/build/mixer" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DBUILD_SHARED_LIBS=OFF \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_WAVE=ON "${off[@]}" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" >"$cache/build/mixer.log" 2>&1 || { tail -30 "$cache/build/mixer.log"; exit 1; }
  cmake --build "$cache/build/mixer" -j "$jobs" >>"$cache/build/mixer.log"
  cmake --install "$cache/build/mixer" >>"$cache/build/mixer.log"
}

build_bullet() {
  local src; src=$(fetch_source bullet)
  rm -rf "$cache/build/bullet"
  emcmake cmake -S "$src" -B "$cache/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET3=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=OFF -DBUILD_SHARED_LIBS=OFF \
    >"$cache/build/bullet.log" 2>&1 || { tail -30 "$cache/build/bullet.log"; exit 1; }
  cmake --build "$cache/build/bullet" -j "$jobs" --target LinearMath BulletCollision BulletDynamics \
    >>"$cache/build/bullet.log"
  mkdir -p "$prefix/include/bullet" "$prefix/lib"
  (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  find "$cache/build/bullet/src" -name '*.a' -exec cp {} "$prefix/lib/" \;
}

# ImGui (the debug overlay) with the SDL2 and OpenGL ES 3 backends, laid out
# like Debian's libimgui-dev: include/imgui/{imgui.h,backends/...}, lib/libimgui.a.
build_imgui() {
  local src; src=$(fetch_source imgui)
  local inc="$prefix/include/imgui" obj="$cache/build/imgui"
  rm -rf "$obj" "$inc"
  mkdir -p "$obj" "$inc/backends" "$prefix/lib"
  cp "$src"/imgui.h "$src"/imconfig.h "$src"/imgui_internal.h "$src"/imstb_*.h "$src"/misc/cpp/imgui_stdlib.h "$inc/"
  cp "$src"/backends/imgui_impl_sdl.h "$src"/backends/imgui_impl_opengl3.h \
    "$src"/backends/imgui_impl_opengl3_loader.h "$inc/backends/"
  local objs=()
  for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp misc/cpp/imgui_stdlib.cpp \
           backends/imgui_impl_sdl.cpp backends/imgui_impl_opengl3.cpp; do
    local o="$obj/$(basename "$f" .cpp).o"
    em++ -std=c++20 -O2 -DIMGUI_IMPL_OPENGL_ES3 -I"$inc" -I"$prefix/include/SDL2" -c "$src/$f" -o "$o"
    objs+=("$o")
  done
  emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
}

# Several clones on one machine share the cache: one builds, the others wait.
exec 8>"$cache/.lock"
flock 8
build_lib sdl2
build_lib mixer
build_lib bullet
build_lib imgui
flock -u 8


# --- the game ----------------------------------------------------------------
# Fonts, sounds and textures are made by our native tools: take them from the
# normal native build (configured here when missing).
native="${CUBEDRIVE_NATIVE_BUILD:-$root/build}"
if [ ! -f "$native/build.ninja" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$native" -j "$jobs" --target cd_generated_assets >/dev/null

out="$root/build-web/game"
[ "$profiling" = ON ] && out="$root/build-web/profiling"
echo "== building the game for the browser into $out"
emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCUBEDRIVE_TESTS=OFF -DCUBEDRIVE_BENCH=OFF \
  -DCUBEDRIVE_WEB_PREFIX="$prefix" -DCUBEDRIVE_WEB_GENERATED="$native/generated" \
  -DCUBEDRIVE_WEB_ICONS="$native/web-icons" -DCUBEDRIVE_WEB_PROFILING=$profiling >/dev/null
cmake --build "$out" -j "$jobs" --target cubedrive
# Raw, gzip and brotli sizes of each file and of the first download.
python3 - "$out" <<'PY'
import os, sys
out = sys.argv[1]
total = [0, 0, 0]
for name in ("cubedrive.html", "cubedrive.js", "cubedrive.wasm", "cubedrive.data"):  # music.* come after the first frame
    sizes = [os.path.getsize(os.path.join(out, name + s)) if os.path.exists(os.path.join(out, name + s)) else 0
             for s in ("", ".gz", ".br")]
    total = [t + s for t, s in zip(total, sizes)]
    print("   %-16s %9d  gzip %9d  brotli %9d" % (name, *sizes))
print("   %-16s %9d  gzip %9d  brotli %9d" % ("first download", *total))
PY

# --- the browser test's driver (npm), cached beside the libraries -------------
if [ "$mode" = test ]; then
  node_dir="$cache/node"
  flock 8
  if [ ! -d "$node_dir/node_modules/playwright-core" ]; then
    echo "== installing playwright-core into $node_dir"
    mkdir -p "$node_dir"
    npm install --prefix "$node_dir" --no-audit --no-fund --silent playwright-core@1.57.0
  fi
  exec 8>&-
  export NODE_PATH="$node_dir/node_modules:$NODE_PATH"
  # The phone test (beside the native game's time for its busy moments),
  # saves through closed tabs, then browser recordings replayed by the
  # desktop game (docs/web.md).
  cmake --build "$native" -j "$jobs" --target cubedrive >/dev/null
  node tests/web/phone_test.js "$out" --native "$native/cubedrive"
  node tests/web/saves_test.js "$out"
  exec node tests/web/record_test.js "$out" "$native/cubedrive"
fi

if [ "$mode" = serve ]; then
  exec 8>&-
  echo "== serving http://$host:$port/ (Ctrl-C stops)"
  if [ "$host" = 0.0.0.0 ]; then
    # What a phone on the same network opens (see README: offline play and
    # installing need https or localhost).
    for ip in $(hostname -I 2>/dev/null); do
      case "$ip" in *:*) ;; *) echo "   on the local network: http://$ip:$port/" ;; esac
    done
  fi
  exec python3 scripts/web_serve.py --host "$host" --port "$port" "$out"
fi
