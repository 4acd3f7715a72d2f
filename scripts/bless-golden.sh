#!/usr/bin/env bash
# Re-blesses the golden replay (tests/golden/autoplay.digest) with what the
# built game plays now, after a deliberate change of play or designer data.
# Build first; then, from the repository root or a build directory:
#   bash scripts/bless-golden.sh [BUILD_DIR]     (default: ./build, or the
#                                                 current directory if it is one)
# Say in the commit message that the golden replay was re-blessed and why.
set -euo pipefail
usage() { sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; }
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  -*) echo "bless-golden: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-}"
if [ -z "$build" ]; then
  if [ -x ./cubedrive ] && [ -f ./CMakeCache.txt ]; then build=.; else build="$root/build"; fi
fi
exe="$build/cubedrive"
if [ ! -x "$exe" ]; then
  echo "bless-golden: no game at $exe; build it first (cmake --build build -j4)" >&2
  exit 1
fi
golden="$root/tests/golden/autoplay.digest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! bash "$root/tests/golden/replay.sh" "$exe" "$work/run.digest" >"$work/out.txt" 2>&1; then
  echo "bless-golden: the seeded bot run did not end cleanly; nothing blessed" >&2
  tail -20 "$work/out.txt" >&2
  exit 1
fi
# Played twice: a digest that does not repeat must never become golden.
bash "$root/tests/golden/replay.sh" "$exe" "$work/again.digest" >/dev/null 2>&1 || true
if ! cmp -s "$work/run.digest" "$work/again.digest"; then
  echo "bless-golden: two runs of the same seed differ; the game is not repeatable, nothing blessed:" >&2
  diff "$work/run.digest" "$work/again.digest" >&2 || true
  exit 1
fi
{
  echo "# The golden replay: seed 3, 60 s of --autoplay at --fixed-dt 0.0166667 (tests/golden/replay.sh)."
  echo "# Re-bless after a deliberate change of play: bash scripts/bless-golden.sh (docs/determinism.md)."
  cat "$work/run.digest"
} >"$work/new.digest"
if [ -f "$golden" ] && cmp -s "$golden" "$work/new.digest"; then
  echo "bless-golden: unchanged ($golden)"
  exit 0
fi
if [ -f "$golden" ]; then
  echo "bless-golden: what changed (< old, > new):"
  diff <(grep -v '^#' "$golden") <(grep -v '^#' "$work/new.digest") | sed 's/^/  /' || true
fi
cp "$work/new.digest" "$golden"
echo "bless-golden: wrote $golden; commit it with your change"
