#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in the
# normal build and in the sanitizer (address + undefined behaviour) build;
# then the browser build's tests (tests/web: the phone test, saves through
# closed tabs, recordings replayed on the desktop).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

echo "== normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCUBEDRIVE_SANITIZE=ON -DCUBEDRIVE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The browser build, played as a touch phone in headless Chromium. Its
# toolchain and libraries are installed and built by scripts/web.sh, once per
# machine (cached outside the clone, see the script); CUBEDRIVE_WEB_TEST=0 skips it.
if [ "${CUBEDRIVE_WEB_TEST:-1}" != 0 ]; then
  echo "== browser build"
  bash scripts/web.sh --test
fi

echo "== all tests passed in both builds and in the browser"
