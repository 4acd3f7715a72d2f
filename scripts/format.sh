#!/usr/bin/env bash
# Formats the C++ files that a change touched, with the root .clang-format.
#   scripts/format.sh            files changed since main (committed or not)
#   scripts/format.sh BASE       files changed since BASE (a commit or branch)
#   scripts/format.sh --check    list the files that would change, exit 1 if any
# Only touched files are formatted: the rest of the tree stays as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format: clang-format is missing (apt-get install clang-format)"; exit 2; }
check=0
base=main
for a in "$@"; do
  case "$a" in
    --check) check=1 ;;
    -h|--help) sed -n 2,6p "$0"; exit 0 ;;
    *) base=$a ;;
  esac
done
from=$(git merge-base HEAD "$base" 2>/dev/null) || { echo "format: no common ancestor with '$base'"; exit 2; }
mapfile -t files < <( { git diff --name-only --diff-filter=ACMR "$from"; git diff --name-only --diff-filter=ACMR; \
  git ls-files --others --exclude-standard; } | sort -u | grep -E '\.(cpp|h|hpp|cc)$' || true)
changed=0
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if [ $check -eq 1 ]; then
    if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then echo "$f"; changed=1; fi
  else
    clang-format -i "$f"
  fi
done
[ $check -eq 1 ] && exit $changed
echo "format: ${#files[@]} file(s) formatted"
