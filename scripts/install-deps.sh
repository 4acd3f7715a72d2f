#!/usr/bin/env bash
# Installs the Debian packages cubedrive needs, if any is missing. Quick and
# silent when everything is already there. Needs root (or sudo).
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ pkg-config git
  # libraries
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libegl-dev libgl-dev libgles-dev
  libgl1-mesa-dri libegl-mesa0 libglx-mesa0 libimgui-dev libstb-dev libbullet-dev
  nlohmann-json3-dev libglm-dev
  # tests and benchmarks (python3 runs the fuzz pass of the sanitizer build;
  # locales gives localedef, with which the locale test makes a comma locale)
  libgtest-dev libbenchmark-dev python3 locales
  # the balance report (tools/balance.py, run with /usr/bin/python3): its plots, and
  # Dask's distributed scheduler that plays its games (dask-scheduler, dask-worker)
  python3-matplotlib python3-distributed
  # build-time assets: fonts and the sound tool
  fonts-dejavu-core sox
  # real fonts the font loader and the fuzz pass are tested on
  fonts-liberation fonts-noto-core
  # the mix's loudness meter (scripts/loudness.sh: EBU R128)
  ffmpeg
  # the test command's checks: the C++ format and lint (clang-format, clang-tidy
  # on a native clang configure), the Python lint and format (flake8, black)
  clang clang-format clang-tidy flake8 black
  # windowed runs without a display; xdotool drives the mouse in scripts/check-window.sh
  xvfb xauth xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
