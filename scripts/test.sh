#!/usr/bin/env bash
# Installs what is missing, checks the format and the lint of the tree, then
# builds and runs every test twice: in the normal build and in the sanitizer
# (address + undefined behaviour) build; then the browser build's tests (tests/web: the phone test, saves through
# closed tabs, recordings replayed on the desktop).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The whole tree each time: the format checks take seconds, the C++ lint
# 4 min 40 s on 2 cores (README.md, "Formatting and static analysis"). Each
# fault is named by file and line; all run before the verdict, so one run
# shows every fault.
echo "== checks: format (clang-format, black), Python lint (flake8), C++ lint (clang-tidy)"
checks=0
bash scripts/format.sh --check --all || checks=1
flake8 && echo "flake8: no finding" || checks=1
bash scripts/lint.sh || checks=1
[ $checks -eq 0 ] || { echo "== checks failed: see the file:line lines above (bash scripts/format.sh fixes the format)"; exit 1; }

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

if [ "${CUBEDRIVE_WEB_TEST:-1}" != 0 ]; then
  echo "== all tests passed in both builds and in the browser"
else
  echo "== all tests passed in both builds (the browser's skipped: CUBEDRIVE_WEB_TEST=0)"
fi
