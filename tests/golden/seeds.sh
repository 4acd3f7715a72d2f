#!/usr/bin/env bash
# Seeds decide a run, and only seeds: the same seed played twice (at the
# same time, so the two runs also race each other for the machine) gives
# the same digest, and seeds 7 and 8 give different event logs.
#   seeds.sh EXE [SECONDS]
set -u
exe="$1"
seconds="${2:-20}"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

bash "$here/replay.sh" "$exe" "$work/a.digest" 7 "$seconds" >"$work/a.txt" 2>&1 &
a=$!
bash "$here/replay.sh" "$exe" "$work/b.digest" 7 "$seconds" >"$work/b.txt" 2>&1 &
b=$!
bash "$here/replay.sh" "$exe" "$work/c.digest" 8 "$seconds" >"$work/c.txt" 2>&1 &
c=$!
for run in "a:$a" "b:$b" "c:$c"; do
  if ! wait "${run#*:}"; then
    echo "FAIL run ${run%%:*} did not end cleanly"
    tail -20 "$work/${run%%:*}.txt" | sed 's/^/  | /'
    failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ] || exit 1

if diff "$work/a.digest" "$work/b.digest" >"$work/ab.txt" && cmp -s "$work/a.digest.jsonl" "$work/b.digest.jsonl"; then
  echo "ok   seed 7 twice: the same digest and event log"
else
  echo "FAIL seed 7 twice: two runs of the same seed differ (something in play is not seeded):"
  sed 's/^/  /' "$work/ab.txt"
  cmp "$work/a.digest.jsonl" "$work/b.digest.jsonl" | sed 's/^/  /'
  failures=$((failures + 1))
fi
if cmp -s "$work/a.digest.jsonl" "$work/c.digest.jsonl"; then
  echo "FAIL seeds 7 and 8: the same event log (the seed reaches nothing random)"
  failures=$((failures + 1))
else
  echo "ok   seeds 7 and 8: different event logs"
fi
[ "$failures" = 0 ]
