#!/usr/bin/env bash
# Records the sessions of tests/recordings/ again: each is a person's input
# (xdotool under Xvfb, in a 540x960 window at whatever frame rate software GL
# gives) that once broke the game; check.sh replays them. Re-record one when
# the game has changed so much that its replay no longer plays the scenario
# (check.sh says so), and look at the event log it prints.
#   tests/recordings/record.sh EXE [NAME...]     (default: every scenario)
#
# Scenarios (the run starts when Play is tapped; times from the run's start):
#   flick            a 500 px sideways swipe in 50 ms, right then left: the
#                    vehicle must stay between the track's walls
#   pause-after-crash  no steering until the first hazard ends the run, then
#                    the pause button and Exit before the lose panel: the
#                    ended run must not be paused, exited and restarted
#   exit-then-crash  pause just before the first hazard, then Exit: the run
#                    must end once (the vehicle must not crash in the fade)
set -euo pipefail
exe=$(realpath "${1:?usage: record.sh EXE [NAME...]}")
shift
here=$(cd "$(dirname "$0")" && pwd)
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(flick pause-after-crash exit-then-crash)
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER

for name in "${names[@]}"; do
  work=$(mktemp -d)
  echo "== $name"
  xvfb-run -a -s "-screen 0 720x1280x24" bash -c '
    set -u
    exe="$1" work="$2" name="$3"
    log="$work/events.jsonl"
    "$exe" --seconds 20 --seed 1 --data-dir "$work/data" --record "$work/$name.cdrec" --event-log "$log" \
      >"$work/game.log" 2>&1 &
    pid=$!
    for i in $(seq 100); do win=$(xdotool search --name "^cubedrive$" 2>/dev/null | head -1) && [ -n "$win" ] && break; sleep 0.1; done
    [ -n "${win:-}" ] || { echo "no window"; kill $pid; exit 1; }
    wait_for() { for i in $(seq 200); do grep -q "\"$1\"" "$log" 2>/dev/null && return 0; sleep 0.05; done; return 1; }
    wait_for OnLevelCreatedCompletely
    for y in 720 700 740 680; do
      grep -q OnGameStarted "$log" && break
      xdotool mousemove --window "$win" 270 $y click 1
      sleep 0.8
    done
    wait_for OnGameStarted || { echo "the run did not start"; kill $pid; exit 1; }
    flick() {  # from x to x in six moves 8 ms apart
      xdotool mousemove --window "$win" "$1" 800 mousedown 1
      local step=$(( ($2 - $1) / 6 ))
      for i in 1 2 3 4 5 6; do sleep 0.008; xdotool mousemove --window "$win" $(( $1 + i * step )) 800; done
      xdotool mouseup 1
    }
    case "$name" in
      flick)
        sleep 1.2; flick 20 520
        sleep 0.8; flick 520 20
        sleep 0.8; flick 20 520
        sleep 3 ;;
      pause-after-crash)
        wait_for OnGameLose
        # Both before the lose panel comes up (a second of game time).
        sleep 0.1; xdotool mousemove --window "$win" 485 50 click 1     # the pause button
        sleep 0.5; xdotool mousemove --window "$win" 270 610 click 1    # Exit, where the pop-up has it
        sleep 6 ;;
      exit-then-crash)
        sleep "${CRASH_AT:-5.15}"; xdotool mousemove --window "$win" 485 50 click 1
        sleep 0.8; xdotool mousemove --window "$win" 270 610 click 1
        sleep 4 ;;
    esac
    kill -TERM $pid
    wait $pid
  ' _ "$exe" "$work" "$name"
  cp "$work/$name.cdrec" "$here/$name.cdrec"
  echo "   $(stat -c %s "$here/$name.cdrec") bytes; events of the session:"
  grep -o '"frame": [0-9]*\|"event": "[A-Za-z]*"' "$work/events.jsonl" | paste -d' ' - - |
    grep -v "TouchPanel" | sed 's/^/     /'
  rm -rf "$work"
done
