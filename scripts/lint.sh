#!/usr/bin/env bash
# Runs clang-tidy (checks in the root .clang-tidy) over src/ in parallel and
# lists each finding as file:line:column, once; exit 1 if there is any.
#   scripts/lint.sh              every file under src/ (the test command's lint)
#   scripts/lint.sh src/game     only files under the given paths
# JOBS=N sets how many files are analysed at once (default: the cores).
# It configures its own build folder, build-lint/, with precompiled headers
# off (clang cannot read gcc's), so the compile database suits clang tools.
set -euo pipefail
usage() { sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; }
for a in "$@"; do
  case "$a" in
    -h|--help) usage; exit 0 ;;
    -*) echo "lint: unknown option '$a'" >&2; usage >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."
command -v run-clang-tidy >/dev/null || { echo "lint: clang-tidy is missing (apt-get install clang-tidy)"; exit 2; }
jobs=${JOBS:-$(nproc)}
# clang's own flags in the compile database (clang-tidy reads them as clang
# would): a folder configured for another compiler is started afresh.
if [ -f build-lint/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' build-lint/CMakeCache.txt; then
  rm -rf build-lint
fi
cmake -S . -B build-lint -G Ninja -DCMAKE_BUILD_TYPE=Release -DCUBEDRIVE_PCH=OFF -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
paths=("$@")
[ ${#paths[@]} -gt 0 ] || paths=(src/)
for p in "${paths[@]}"; do
  [ -e "$p" ] || { echo "lint: no such file or folder '$p'" >&2; usage >&2; exit 2; }
done
regex=$(printf '%s|' "${paths[@]/#/$PWD/}"); regex="^(${regex%|})"
out=build-lint/clang-tidy.log
run-clang-tidy -quiet -p build-lint -j "$jobs" "$regex" >"$out" 2>&1 || true
# Colour codes off, one line per finding, each finding once (headers are seen
# by many files, through the layers' include roots too: build-lint/layers/<layer>/
# holds links into src/, docs/layers.md).
sed 's/\x1b\[[0-9;]*m//g' "$out" | grep -E '^/.*: (warning|error): ' | sed "s|^$PWD/||; s|^build-lint/layers/[^/]*/|src/|" |
  sort -u > build-lint/findings.txt || true
n=$(wc -l < build-lint/findings.txt)
cat build-lint/findings.txt
echo "lint: $n finding(s); full output in $out"
[ "$n" -eq 0 ]
