#!/usr/bin/env bash
# Replays a recorded session that once broke the game (record.sh made it,
# with real input) and checks that the fault is gone. The game and its
# designer data have moved on since the recording, so it plays with
# --replay-anyway; each check first makes sure the replay still plays the
# scenario (else: re-record it with record.sh), then that the fault is absent.
#   check.sh EXE NAME
set -u
exe="$1"
name="$2"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$work/events.jsonl"

"$exe" --replay "$here/$name.cdrec" --replay-anyway --headless --log-level debug --event-log "$log" \
  --digest "$work/digest" >"$work/out.txt" 2>"$work/err.txt" || {
  echo "FAIL $name: the replay did not end cleanly"
  tail -20 "$work/err.txt"
  exit 1
}
# The game's events in order, one name a line (touch panel events aside).
sed -n 's/.*"event": "\([A-Za-z]*\)".*/\1/p' "$log" | grep -v TouchPanel >"$work/events.txt"
count() { grep -cx "$1" "$work/events.txt"; }
# The events after the first line matching $1.
after() { sed -n "/^$1\$/,\$p" "$work/events.txt" | tail -n +2; }
failures=0
scenario_gone() {
  echo "FAIL $name: the replay no longer plays the scenario ($1); re-record it: bash tests/recordings/record.sh EXE $name"
  echo "  events: $(tr '\n' ' ' <"$work/events.txt")"
  exit 1
}
fault() {
  echo "FAIL $name: $1"
  failures=$((failures + 1))
}

case "$name" in
  flick)
    # Three 500 px flicks in 50 ms each at the run's start.
    [ "$(count OnGameStarted)" -ge 1 ] || scenario_gone "no run started"
    grep -q "Run lost to the edge of the track" "$work/err.txt" && fault "a flick threw the vehicle off the track"
    x=$(sed -n 's/^vehicle \([^ ]*\) .*/\1/p' "$work/digest")
    # The walls' inner faces stand 3.6 units either side of the middle.
    awk -v x="$x" 'BEGIN { exit !(x > -3.6 && x < 3.6) }' || fault "the vehicle ended at x $x, beyond the walls"
    ;;
  pause-after-crash)
    # The run ends on the first hazard; pause and Exit are pressed within the
    # second before the lose panel.
    [ "$(count OnGameLose)" -ge 1 ] || scenario_gone "the run did not end on a hazard"
    rest=$(after OnGameLose | grep -vx OnGameFinished | head -1)
    [ "$rest" = OnGameExit ] && fault "a run that had ended was exited (its end raised again)"
    after OnGameLose | grep -qx OnRestartLevel && fault "a run that had ended was paused, exited and restarted"
    [ "$(count OnGameFinished)" -eq 1 ] || fault "the run finished $(count OnGameFinished) times"
    ;;
  exit-then-crash)
    # Paused just before the first hazard, then Exit: the level restarts
    # while the vehicle would still be driving into it.
    [ "$(count OnGameExit)" -ge 1 ] && after OnGameExit | grep -qx OnRestartLevel || scenario_gone "no exit and restart"
    after OnRestartLevel | sed '/^OnLevelCreatedCompletely$/q' | grep -qx OnGameLose &&
      fault "the exited run was lost in the fade (it ended twice)"
    [ "$(count OnGameFinished)" -eq 1 ] || fault "the run finished $(count OnGameFinished) times"
    ;;
  *)
    echo "check.sh: no check for $name"
    exit 2
    ;;
esac
[ "$failures" = 0 ] || echo "  events: $(tr '\n' ' ' <"$work/events.txt")"
[ "$failures" = 0 ] && echo "ok   $name: $(grep -o '[0-9]* frames played of [0-9]*' "$work/err.txt"), events: $(tr '\n' ' ' <"$work/events.txt")"
[ "$failures" = 0 ]
