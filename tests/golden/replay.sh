#!/usr/bin/env bash
# The golden replay's run, in one place for the test and the bless script:
# a seeded headless bot run with a fixed step that writes its digest (and
# its event log next to it, DIGEST.jsonl, for whoever has to find what
# changed).
#   replay.sh EXE DIGEST [SEED [SECONDS]]
# Exits with the game's status, or 1 when it wrote no digest.
set -u
exe="$1"
digest="$2"
seed="${3:-3}"
seconds="${4:-60}"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$exe" --headless --autoplay --fixed-dt 0.0166667 --seed "$seed" --seconds "$seconds" \
  --data-dir "$data" --log-level warning --event-log "$digest.jsonl" --digest "$digest"
status=$?
if [ "$status" = 0 ] && [ ! -s "$digest" ]; then
  echo "replay: the run wrote no digest to $digest" >&2
  exit 1
fi
exit "$status"
