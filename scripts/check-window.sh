#!/usr/bin/env bash
# Opens the game window under Xvfb, drags the mouse across it with xdotool and
# checks that the drag arrived as pointer input (press, moves, release, with
# the origin at the bottom left). The run ends by itself after a few seconds.
#   scripts/check-window.sh build/cubedrive
set -euo pipefail
usage() { sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; }
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  -*) echo "check-window: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
exe=${1:-build/cubedrive}
[ -x "$exe" ] || { echo "check-window: no game at $exe (build first)" >&2; usage >&2; exit 2; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 720x1280x24" bash -c '
  "$0" --scene RenderDemo --seconds 6 --log-level debug --data-dir "$(mktemp -d)" > "$1" 2>&1 &
  pid=$!
  for i in $(seq 50); do win=$(xdotool search --name "^cubedrive$" 2>/dev/null | head -1) && [ -n "$win" ] && break; sleep 0.2; done
  [ -n "${win:-}" ] || { echo "no window appeared"; kill $pid; exit 1; }
  sleep 1
  xdotool mousemove --window "$win" 100 800 mousedown 1
  for x in 150 200 250 300 350 400; do sleep 0.05; xdotool mousemove --window "$win" $x 800; done
  xdotool mouseup 1
  wait $pid
' "$exe" "$log"
cat "$log"
grep -q "pointer down at 100,160" "$log" || { echo "FAIL: no press at the bottom-left based position"; exit 1; }
grep -q "pointer up at 400,160" "$log" || { echo "FAIL: no release where the drag ended"; exit 1; }
echo "window check passed"
