#!/usr/bin/env bash
# The golden replay test: the seeded bot run's digest must equal the
# committed tests/golden/autoplay.digest, line for line (comment lines
# aside). See docs/determinism.md.
#   golden_replay.sh EXE GOLDEN
set -u
exe="$1"
golden="$2"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
keep=0
trap '[ "$keep" = 1 ] || rm -rf "$work"' EXIT

if ! bash "$here/replay.sh" "$exe" "$work/run.digest" >"$work/out.txt" 2>&1; then
  echo "FAIL golden replay: the seeded bot run did not end cleanly"
  sed 's/^/  | /' "$work/out.txt" | tail -20
  exit 1
fi
if [ ! -f "$golden" ]; then
  echo "FAIL golden replay: no golden file $golden; write it with: bash scripts/bless-golden.sh"
  exit 1
fi
if diff <(grep -v '^#' "$golden") <(grep -v '^#' "$work/run.digest") >"$work/diff.txt"; then
  echo "ok   golden replay: $(grep -c -v '^#' "$golden") digest lines match"
  exit 0
fi
keep=1
cat <<MSG
FAIL golden replay: this build plays the seeded bot run differently from the
committed golden file (< golden, > this build):
$(sed 's/^/  /' "$work/diff.txt")

If you changed game behaviour or designer data ON PURPOSE, re-bless the
golden file after building and say so in your commit message:
    bash scripts/bless-golden.sh
If your change should NOT alter play (a refactor, a speed-up), this is a
bug in it. This run's event log is kept at
    $work/run.digest.jsonl
compare it with a build without your change:
    bash tests/golden/replay.sh OTHER_BUILD/cubedrive /tmp/before.digest
    diff /tmp/before.digest.jsonl $work/run.digest.jsonl
MSG
exit 1
