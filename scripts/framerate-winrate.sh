#!/usr/bin/env bash
# The bot's stage-1 win rate at several frame rates: play at 30 fps must be
# the game it is at 60. Plays SEEDS seeded headless bot runs of SECONDS
# simulated seconds at each frame rate (a fixed step of 1/fps) and counts the
# first stage's wins and losses from the event logs.
#
#   bash scripts/framerate-winrate.sh [--game EXE] [--seeds N] [--seconds S] [--jobs J] [--skill K] [FPS ...]
#
# Defaults: build/cubedrive, 48 seeds, 120 s, the number of cores, skill 0.7,
# and 60 30 120 fps.
set -euo pipefail
usage() { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; }
game=build/cubedrive seeds=48 seconds=120 skill=0.7
jobs=$(nproc)
rates=()
while [ $# -gt 0 ]; do
  case "$1" in
    --game) game="$2"; shift 2 ;;
    --seeds) seeds="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --skill) skill="$2"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "framerate-winrate: unknown option '$1'" >&2; usage >&2; exit 2 ;;
    *) rates+=("$1"); shift ;;
  esac
done
[ ${#rates[@]} -gt 0 ] || rates=(60 30 120)
[ -x "$game" ] || { echo "framerate-winrate: no game at $game (build first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for fps in "${rates[@]}"; do
  dt=$(awk -v f="$fps" 'BEGIN { if (f <= 0) exit 1; printf "%.7f", 1 / f }') || { echo "bad frame rate '$fps'" >&2; exit 2; }
  for s in $(seq 1 "$seeds"); do echo "$fps $dt $s"; done
done | GAME="$game" SECS="$seconds" SKILL="$skill" WORK="$work" xargs -P "$jobs" -n 3 sh -c '
  "$GAME" --headless --autoplay --bot-skill "$SKILL" --fixed-dt "$1" --seed "$2" --seconds "$SECS" \
    --data-dir "$WORK/d_$0_$2" --event-log "$WORK/e_$0_$2.jsonl" >/dev/null 2>&1 || echo "run at $0 fps, seed $2 failed" >&2
  rm -rf "$WORK/d_$0_$2"'
printf '%-8s %6s %6s %8s\n' fps wins losses "win rate"
for fps in "${rates[@]}"; do
  w=$(cat "$work"/e_"$fps"_*.jsonl 2>/dev/null | grep '"OnGameWin"' | grep -c '"stage": 0' || true)
  l=$(cat "$work"/e_"$fps"_*.jsonl 2>/dev/null | grep '"OnGameLose"' | grep -c '"stage": 0' || true)
  awk -v f="$fps" -v w="$w" -v l="$l" 'BEGIN { printf "%-8s %6d %6d %7.1f%%\n", f, w, l, (w + l) ? 100 * w / (w + l) : 0 }'
done
