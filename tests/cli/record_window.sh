#!/usr/bin/env bash
# A person's session in a real window, recorded: under Xvfb, xdotool taps
# Play, drags, flicks and presses keys while the game runs at whatever frame
# rate software GL gives it. The recording must replay headless, and in a
# window, to the session's digest, every frame matching.
#   record_window.sh EXE      (exits 77, skipped, without xvfb-run or xdotool)
set -u
exe="$1"
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "skipped: needs xvfb-run and xdotool"; exit 77; }
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER  # the session's window is Xvfb's (test runs set the dummy driver)
# Mesa's software driver leaves a few hundred bytes behind when it is
# unloaded at exit, which the leak checker of sanitizer builds cannot
# attribute (as in render_screenshot.sh); headless runs keep the check.
windowed_asan="${ASAN_OPTIONS:-}:detect_leaks=0"
failures=0
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

xvfb-run -a -s "-screen 0 720x1280x24" bash -c '
  exe="$1" work="$2"
  ASAN_OPTIONS="$3" "$exe" --seconds 14 --data-dir "$work/data" --record "$work/window.cdrec" --digest "$work/window.digest" \
    --event-log "$work/window.jsonl" > "$work/window.log" 2>&1 &
  pid=$!
  for i in $(seq 100); do win=$(xdotool search --name "^cubedrive$" 2>/dev/null | head -1) && [ -n "$win" ] && break; sleep 0.1; done
  [ -n "${win:-}" ] || { echo "no window appeared"; kill $pid; exit 1; }
  # The menu (level built) in about two seconds of software GL; then Play,
  # pressed until the run starts.
  for i in $(seq 60); do grep -q OnLevelCreatedCompletely "$work/window.jsonl" 2>/dev/null && break; sleep 0.1; done
  for y in 700 660 740 620; do
    grep -q OnGameStarted "$work/window.jsonl" && break
    xdotool mousemove --window "$win" 270 $y click 1
    sleep 0.8
  done
  # A slow drag right, back left, a flick, a hold.
  xdotool mousemove --window "$win" 270 800 mousedown 1
  for x in 290 310 330 350 370 350 300 250 200 180; do sleep 0.05; xdotool mousemove --window "$win" $x 800; done
  xdotool mouseup 1
  sleep 0.5
  xdotool mousemove --window "$win" 120 760 mousedown 1
  for x in 200 280 360 440 520; do sleep 0.008; xdotool mousemove --window "$win" $x 760; done
  xdotool mouseup 1
  sleep 0.6
  # Pause with the back key, then continue.
  xdotool key --window "$win" Escape
  sleep 1
  xdotool key --window "$win" Escape
  sleep 0.5
  xdotool mousemove --window "$win" 300 780 mousedown 1
  sleep 0.7
  xdotool mousemove --window "$win" 240 780 mouseup 1
  wait $pid
' _ "$exe" "$work" "$windowed_asan" || fail "the windowed session"

grep -q '"OnGameStarted"' "$work/window.jsonl" 2>/dev/null || fail "the recorded session played a run (no OnGameStarted)"
grep -q "window 540x960" "$work/window.log" || fail "the session had a window"
if [ -s "$work/window.digest" ]; then
  SDL_VIDEODRIVER=dummy "$exe" --replay "$work/window.cdrec" --headless --digest "$work/headless.digest" \
    2>"$work/headless.log" || fail "the headless replay"
  if diff "$work/window.digest" "$work/headless.digest" >"$work/diff.txt"; then
    echo "ok   a windowed session with real pointer input replays headless to its digest"
  else
    fail "the headless replay's digest differs"
    sed 's/^/  | /' "$work/diff.txt"
  fi
  grep -q "every frame matched" "$work/headless.log" || { fail "the headless replay matched every frame"; cat "$work/headless.log"; }
  # In a window (SDL's offscreen driver: no display needed), at the recorded pace.
  ASAN_OPTIONS="$windowed_asan" SDL_VIDEODRIVER=offscreen "$exe" --replay "$work/window.cdrec" --digest "$work/shown.digest" \
    --screenshot "$work/shown.png" 2>"$work/shown.log" || fail "the replay in a window"
  diff -q "$work/window.digest" "$work/shown.digest" >/dev/null &&
    echo "ok   the same recording replays in a window to its digest" || fail "the replay in a window differs"
  [ -s "$work/shown.png" ] || fail "the replay in a window draws"
else
  fail "the session wrote no digest"
  sed 's/^/  | /' "$work/window.log" | tail -20
fi
echo "recording: $(stat -c %s "$work/window.cdrec" 2>/dev/null) bytes for $(sed -n 's/^frames //p' "$work/window.digest" 2>/dev/null) frames"
[ "$failures" = 0 ]
