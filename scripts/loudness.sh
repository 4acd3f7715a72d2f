#!/usr/bin/env bash
# Measures the loudness of the game's mix as a player hears it: the bot plays
# (menu, runs, boss fights, jingles) for SECONDS of real time in a window under
# a virtual display, SDL's disk audio driver writes what the mixer sends to
# the sound card, and ffmpeg's EBU R128 meter and sox measure the recording.
#
#   scripts/loudness.sh [--keep DIR] [BUILD_DIR] [SECONDS]   (defaults: build, 180)
#
# Prints the integrated loudness (target -16 LUFS, within 3), the loudness
# range, the sample and true peaks (below -1 dBFS), the number of clipped
# samples (0) and a verdict; exits 1 when a figure is out of bounds. --keep
# leaves the recording (mix.wav) and the game's log in DIR. A fresh data
# directory makes it a first launch. Needs xvfb-run, sox and ffmpeg
# (scripts/install-deps.sh).
set -euo pipefail
usage() { sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; }
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  --keep) ;;
  -*) echo "loudness: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac

ROOT=$(cd "$(dirname "$0")/.." && pwd)
KEEP=""
if [ "${1:-}" = "--keep" ]; then
  [ $# -ge 2 ] || { echo "loudness: --keep needs a folder" >&2; usage >&2; exit 2; }
  KEEP=$2
  shift 2
fi
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
SECONDS_TO_PLAY=${2:-180}
GAME=$BUILD/cubedrive
[ -x "$GAME" ] || { echo "loudness: no game at $GAME (build first)" >&2; exit 1; }
for tool in xvfb-run sox ffmpeg; do
  command -v $tool >/dev/null || { echo "loudness: $tool is missing (bash scripts/install-deps.sh)" >&2; exit 1; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
OUT=${KEEP:-$WORK}
mkdir -p "$OUT" "$WORK/data"

echo "loudness: $SECONDS_TO_PLAY s of autoplay through the disk audio driver..."
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/mix.raw" \
  xvfb-run -a -s "-screen 0 720x1280x24" "$GAME" --autoplay --seconds "$SECONDS_TO_PLAY" \
  --window 540x960 --data-dir "$WORK/data" --log-level warning >"$OUT/game.log" 2>&1 ||
  { echo "loudness: the game failed (log: $OUT/game.log)" >&2; [ -n "$KEEP" ] || cat "$OUT/game.log" >&2; exit 1; }
# The mixer's format: 44.1 kHz, signed 16-bit, stereo.
sox -t raw -r 44100 -e signed -b 16 -c 2 "$WORK/mix.raw" "$OUT/mix.wav"

/usr/bin/python3 - "$OUT/mix.wav" <<'PY'
import re, subprocess, sys, wave
path = sys.argv[1]
r128 = subprocess.run(["ffmpeg", "-nostats", "-hide_banner", "-i", path, "-af", "ebur128=peak=sample+true",
                       "-f", "null", "-"], capture_output=True, text=True).stderr
summary = r128[r128.rfind("Summary:"):]
def figure(label):
    m = re.search(label + r":\s+(-?[\d.]+|-inf)", summary)
    return float(m.group(1)) if m else float("nan")
integrated, lra = figure("I"), figure("LRA")
peaks = re.findall(r"Peak:\s+(-?[\d.]+|-inf)", summary)
sample_peak, true_peak = (float(peaks[0]), float(peaks[1])) if len(peaks) >= 2 else (float("nan"),) * 2
with wave.open(path) as w:
    frames, rate = w.getnframes(), w.getframerate()
    data = w.readframes(frames)
import array
a = array.array("h", data)
clipped = sum(1 for v in a if v >= 32767 or v <= -32768)
stats = subprocess.run(["sox", path, "-n", "stats"], capture_output=True, text=True).stderr
rms = re.search(r"RMS lev dB\s+(-?[\d.]+)", stats)
print(f"recorded        {frames / rate:.1f} s")
print(f"integrated      {integrated:.1f} LUFS   (target -16 +- 3)")
print(f"loudness range  {lra:.1f} LU")
print(f"sample peak     {sample_peak:.1f} dBFS   (below -1)")
print(f"true peak       {true_peak:.1f} dBTP")
print(f"RMS             {float(rms.group(1)) if rms else float('nan'):.1f} dBFS")
print(f"clipped samples {clipped}")
ok = abs(integrated + 16) <= 3 and sample_peak < -1 and clipped == 0
print("loudness: " + ("within bounds" if ok else "OUT OF BOUNDS"))
sys.exit(0 if ok else 1)
PY
