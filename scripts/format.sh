#!/usr/bin/env bash
# Formats the C++ files (clang-format, the root .clang-format) and the Python
# files (black, pyproject.toml) that a change touched.
#   scripts/format.sh              files changed since main (committed or not)
#   scripts/format.sh BASE         files changed since BASE (a commit or branch)
#   scripts/format.sh --all        every file of the tree
#   scripts/format.sh --check      format nothing: show where the files differ from their
#                                  format (file:line), exit 1 if any does; with --all, the
#                                  test command's check
set -euo pipefail
usage() { sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; }
cd "$(dirname "$0")/.."
check=0
all=0
base=main
for a in "$@"; do
  case "$a" in
    --check) check=1 ;;
    --all) all=1 ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "format: unknown option '$a'" >&2; usage >&2; exit 2 ;;
    *) base=$a ;;
  esac
done
command -v clang-format >/dev/null || { echo "format: clang-format is missing (scripts/install-deps.sh)" >&2; exit 2; }
command -v black >/dev/null || { echo "format: black is missing (scripts/install-deps.sh)" >&2; exit 2; }
if [ $all -eq 1 ]; then
  mapfile -t files < <(git ls-files -- src tests bench tools scripts cmake | sort -u)
else
  from=$(git merge-base HEAD "$base" 2>/dev/null) || { echo "format: no common ancestor with '$base'" >&2; exit 2; }
  mapfile -t files < <( { git diff --name-only --diff-filter=ACMR "$from"; git diff --name-only --diff-filter=ACMR; \
    git ls-files --others --exclude-standard; } | sort -u)
fi
cpp=() py=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  case "$f" in
    *.cpp|*.h|*.hpp|*.cc) cpp+=("$f") ;;
    *.py) py+=("$f") ;;
  esac
done
if [ $check -eq 1 ]; then
  status=0
  # clang-format names each line that differs (file:line:column: error: ...).
  if [ ${#cpp[@]} -gt 0 ] && ! clang-format --dry-run -Werror "${cpp[@]}"; then status=1; fi
  # black shows the lines it would change as a diff of each file.
  if [ ${#py[@]} -gt 0 ] && ! black --check --diff -q "${py[@]}"; then status=1; fi
  [ $status -eq 0 ] && echo "format: ${#cpp[@]} C++ and ${#py[@]} Python file(s) as formatted"
  exit $status
fi
[ ${#cpp[@]} -gt 0 ] && clang-format -i "${cpp[@]}"
[ ${#py[@]} -gt 0 ] && black -q "${py[@]}"
echo "format: ${#cpp[@]} C++ and ${#py[@]} Python file(s) formatted"
