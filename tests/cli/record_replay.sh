#!/usr/bin/env bash
# Recorded play end to end: a recorded session replays to the same digest
# (seeded or not, a fixed step or the wall clock's, with saves), a replay of
# a recording made with other designer data refuses, a cut recording replays
# up to its last whole frame and says so, and bad files or options get a
# clear message.
#   record_replay.sh EXE ASSETS
set -u
exe="$1"
assets="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL $1"
  [ -f "$work/err.txt" ] && sed 's/^/  | /' "$work/err.txt" | tail -15
  failures=$((failures + 1))
}

run() {  # expected status, command...; stderr in err.txt
  local expected="$1"
  shift
  "$@" >"$work/out.txt" 2>"$work/err.txt"
  local status=$?
  [ "$status" -eq "$expected" ] || { echo "  (status $status, expected $expected)"; return 1; }
}

said() { grep -qF -- "$1" "$work/err.txt"; }

same_digest() {  # name, a, b
  if diff "$2" "$3" >"$work/diff.txt"; then
    echo "ok   $1"
  else
    echo "FAIL $1: the replay's digest differs"
    sed 's/^/  | /' "$work/diff.txt"
    failures=$((failures + 1))
  fi
}

# A seeded bot run with a fixed step, recorded, and its replay.
if run 0 "$exe" --headless --autoplay --seed 4 --fixed-dt 0.0166667 --seconds 25 --data-dir "$work/d1" \
  --record "$work/bot.cdrec" --digest "$work/bot.digest"; then
  run 0 "$exe" --replay "$work/bot.cdrec" --headless --digest "$work/bot-replay.digest" || fail "replay of a bot run"
  same_digest "a seeded bot run replays to its digest" "$work/bot.digest" "$work/bot-replay.digest"
  said "every frame matched the recording" || fail "the replay says it matched every frame"
else
  fail "recording a bot run"
fi

# Recording does not change play: the same run without --record.
run 0 "$exe" --headless --autoplay --seed 4 --fixed-dt 0.0166667 --seconds 25 --data-dir "$work/d2" \
  --digest "$work/plain.digest" || fail "the bot run without recording"
same_digest "recording leaves play as it was" "$work/bot.digest" "$work/plain.digest"

# No seed and the wall clock's frame steps: the recording holds both. The
# data directory holds a player at level 2 with coins: the replay starts from
# those saves and leaves the player's own folder as it was.
mkdir -p "$work/d3/data"
printf '{"version": "1.0.0", "PlayerLevel": 2, "Music": 0}\n' >"$work/d3/prefs.json"
printf '{"Currency.TotalCoins": {"Count": 5000.0}}\n' >"$work/d3/data/Data.CurrencyDataCurrency.TotalCoins.json"
cp -r "$work/d3" "$work/d3-before"
if run 0 "$exe" --headless --autoplay --seconds 4 --data-dir "$work/d3" --record "$work/clock.cdrec" \
  --digest "$work/clock.digest"; then
  cp -r "$work/d3" "$work/d3-after"
  run 0 "$exe" --replay "$work/clock.cdrec" --headless --digest "$work/clock-replay.digest" || fail "replay of an unseeded run"
  same_digest "an unseeded run at the wall clock's pace replays to its digest" "$work/clock.digest" "$work/clock-replay.digest"
  grep -q "place level 2" "$work/clock-replay.digest" || fail "the replay starts from the recorded saves (level 2)"
  diff -r "$work/d3-after" "$work/d3" >/dev/null || fail "a replay leaves the player's data folder alone"
  # Into a --data-dir of its own: the saves are there, and it must be empty.
  run 0 "$exe" --replay "$work/clock.cdrec" --headless --data-dir "$work/d4" || fail "a replay into a new --data-dir"
  cmp -s "$work/d3-before/prefs.json" "$work/d4/prefs.json" 2>/dev/null ||
    grep -q '"PlayerLevel": 2' "$work/d4/prefs.json" || fail "a replay's --data-dir starts with the recorded saves"
  run 1 "$exe" --replay "$work/clock.cdrec" --headless --data-dir "$work/d3" &&
    said "must be an empty or new folder" || fail "a replay refuses a --data-dir that holds a game"
else
  fail "recording an unseeded run"
fi

# Other designer data: refused, or played with a warning when asked.
cp -r "$assets" "$work/assets"
sed -i 's/"Version": "1.0.0"/"Version": "1.0.0" /' "$work/assets/config/Settings.json"
run 1 "$exe" --replay "$work/bot.cdrec" --headless --assets "$work/assets" && said "other designer data" &&
  said "--replay-anyway" && echo "ok   a replay with changed designer data refuses" ||
  fail "a replay with changed designer data refuses"
run 0 "$exe" --replay "$work/bot.cdrec" --headless --assets "$work/assets" --replay-anyway && said "[warning]" &&
  echo "ok   --replay-anyway plays it with a warning" || fail "--replay-anyway plays it with a warning"

# A recording cut in the middle of a frame (a killed game leaves one):
# replayed up to its last whole frame, which plays as the original did.
python3 - "$work/bot.cdrec" "$work/cut.cdrec" <<'PY' || fail "cutting a recording"
import sys
data = open(sys.argv[1], "rb").read()
open(sys.argv[2], "wb").write(data[: len(data) * 2 // 3])
PY
if run 0 "$exe" --replay "$work/cut.cdrec" --headless --digest "$work/cut.digest"; then
  said "the recording stops there" && said "killed or crashed, or the file was cut" &&
    echo "ok   a cut recording replays and says where it stops" || fail "a cut recording says where it stops"
  frames=$(sed -n 's/^frames //p' "$work/cut.digest")
  run 0 "$exe" --headless --autoplay --seed 4 --fixed-dt 0.0166667 --frames "$frames" --data-dir "$work/d5" \
    --digest "$work/cut-original.digest" || fail "the original run cut at frame $frames"
  same_digest "a cut recording plays its $frames whole frames as the session did" "$work/cut-original.digest" "$work/cut.digest"
else
  fail "a cut recording replays"
fi

# A copy marked to be watched from a frame ("the last 60 seconds"): the
# frames before it are played without being shown, and it ends as the
# session did, headless or in a window.
python3 - "$work/bot.cdrec" "$work/watch.cdrec" <<'PY' || fail "marking a recording"
import json, sys
data = open(sys.argv[1], "rb").read()
def varint(v):
    out = bytearray()
    while v >= 0x80:
        out.append((v & 0x7f) | 0x80)
        v >>= 7
    return bytes(out + bytes([v]))
n, at, shift = 0, 8, 0
while True:
    b = data[at]; at += 1; n |= (b & 0x7f) << shift; shift += 7
    if not b & 0x80: break
header = json.loads(data[at:at + n])
header["watchFrom"] = 1200
text = json.dumps(header).encode()
h = 0x811c9dc5
for c in text: h = ((h ^ c) * 0x01000193) & 0xFFFFFFFF
open(sys.argv[2], "wb").write(data[:8] + varint(len(text)) + text + h.to_bytes(4, "little") + data[at + n + 4:])
PY
run 0 "$exe" --replay "$work/watch.cdrec" --headless --digest "$work/watch.digest" && said "frame 1200, the part to watch starts here" ||
  fail "a marked copy says where the part to watch starts"
same_digest "a marked copy plays as the session did" "$work/bot.digest" "$work/watch.digest"
# (Mesa leaves bytes behind at exit that the sanitizers' leak check cannot
# attribute, as in render_screenshot.sh.)
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_VIDEODRIVER=offscreen run 0 "$exe" --replay "$work/watch.cdrec" --digest "$work/watch-shown.digest" ||
  fail "a marked copy replays in a window"
same_digest "a marked copy plays as the session did in a window too" "$work/bot.digest" "$work/watch-shown.digest"

# A recording of a game killed outright ends at its last whole frame too.
"$exe" --headless --autoplay --seed 5 --data-dir "$work/d6" --record "$work/killed.cdrec" >/dev/null 2>&1 &
pid=$!
sleep 2
kill -9 "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
run 0 "$exe" --replay "$work/killed.cdrec" --headless && said "frames played of" && said "killed or crashed" &&
  echo "ok   a killed game's recording replays up to its last whole frame" ||
  fail "a killed game's recording replays up to its last whole frame"

# Bad files and bad options.
printf 'not a recording at all' >"$work/text.cdrec"
: >"$work/empty.cdrec"
head -c 12 "$work/bot.cdrec" >"$work/header-cut.cdrec"
{ head -c 5 "$work/bot.cdrec"; printf '\011'; tail -c +7 "$work/bot.cdrec"; } >"$work/version.cdrec"
for case in "text:not a recording" "empty:not a recording" "header-cut:cut off inside its header" \
  "version:another recording format" "missing:cannot open it" "folder:is a folder"; do
  name=${case%%:*}
  file="$work/$name.cdrec"
  [ "$name" = folder ] && { mkdir -p "$work/folder.cdrec"; }
  if run 1 "$exe" --replay "$file" --headless && said "cubedrive: cannot replay" && said "${case#*:}"; then
    echo "ok   a bad recording ($name) gets a clear message"
  else
    fail "a bad recording ($name) gets a clear message"
  fi
done
for args in "--replay $work/bot.cdrec --seed 3" "--replay $work/bot.cdrec --autoplay" \
  "--replay $work/bot.cdrec --record $work/x.cdrec" "--replay-anyway" "--record $work/x.cdrec --watch" "--replay"; do
  # shellcheck disable=SC2086
  run 2 "$exe" --headless $args && said "cubedrive: " && echo "ok   refused: $args" || fail "refused: $args"
done
run 1 "$exe" --headless --frames 5 --record "$work/no/such/folder/x.cdrec" --data-dir "$work/d7" &&
  said "cannot write the recording" && echo "ok   an unwritable --record path gets a message" ||
  fail "an unwritable --record path gets a message"

[ "$failures" = 0 ] && echo "all record and replay checks passed"
[ "$failures" = 0 ]
