#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go
# to the game (for example: bash scripts/play.sh --autoplay). Paths among them
# (--screenshot shot.png, --data-dir DIR) are taken from where the script was
# started, as with any command.
set -euo pipefail
here=$(pwd)
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target cubedrive cd_generated_assets
cd "$here"
exec "$repo/build/cubedrive" "$@"
