#!/usr/bin/env bash
# End-to-end checks of the cubedrive executable: flags, exit codes, and what
# it leaves in the data directory.
set -u
exe="$1"
assets="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {  # name, expected status, command...
  local name="$1" expected="$2"
  shift 2
  "$@" >"$work/out.txt" 2>"$work/err.txt"
  local status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL $name: status $status, expected $expected"
    sed 's/^/  | /' "$work/err.txt" | head -20
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

expect_in() {  # name, file, text
  if ! grep -qF -- "$3" "$2"; then
    echo "FAIL $1: '$3' not in $(basename "$2")"
    sed 's/^/  | /' "$2" | head -20
    failures=$((failures + 1))
  fi
}

# Flags.
check "help" 0 "$exe" --help
expect_in "help lists flags" "$work/out.txt" "--headless"
check "unknown flag" 2 "$exe" --frobnicate
expect_in "unknown flag shows usage" "$work/err.txt" "usage: cubedrive"
check "bad frame count" 2 "$exe" --headless --frames lots
check "negative seconds" 2 "$exe" --headless --seconds -1
check "bad window size" 2 "$exe" --headless --window 100
check "missing value" 2 "$exe" --headless --data-dir
check "a flag is not a value" 2 "$exe" --headless --screenshot --frames 5
check "a step that is 0 as a float" 2 "$exe" --headless --fixed-dt 1e-46
check "a number with a space" 2 "$exe" --headless --frames " 5"

# A plain headless run.
check "headless 600 frames" 0 "$exe" --headless --frames 600 --fixed-dt 0.0166667 --data-dir "$work/d1"

# Malformed designer data: one clear message, status 1.
cp -r "$assets" "$work/assets"
printf '{ "objects": [ { "name": "Runtime", ] }' > "$work/assets/scenes/Main.json"
check "malformed scene" 1 "$exe" --headless --frames 10 --assets "$work/assets" --data-dir "$work/d2"
expect_in "malformed scene names the file" "$work/err.txt" "scenes/Main.json"
expect_in "malformed scene gives the position" "$work/err.txt" "line 1"

printf '{ "objects": [ { "name": "Runtime", "components": [ { "type": "NoSuchThing" } ] } ] }' > "$work/assets/scenes/Main.json"
check "unknown component" 1 "$exe" --headless --frames 10 --assets "$work/assets" --data-dir "$work/d2"
expect_in "unknown component named" "$work/err.txt" "NoSuchThing"
expect_in "unknown component object path" "$work/err.txt" "object 'Runtime'"

# A corrupt prefs.json is kept aside and the game runs.
mkdir -p "$work/d3"
printf '{"Music": 1, "Sounds": ' > "$work/d3/prefs.json"
check "corrupt prefs" 0 "$exe" --headless --frames 30 --data-dir "$work/d3"
expect_in "corrupt prefs warned" "$work/err.txt" "prefs.json.bad"
if [ ! -f "$work/d3/prefs.json.bad" ]; then
  echo "FAIL corrupt prefs: prefs.json.bad missing"
  failures=$((failures + 1))
fi
if ! grep -qF '"Sounds": ' "$work/d3/prefs.json.bad"; then
  echo "FAIL corrupt prefs: the damaged content was not preserved"
  failures=$((failures + 1))
fi

# Start-up: a first start stores the packaged version and player level 0.
packaged=$(sed -n 's/^ *"Version": *"\([^"]*\)".*/\1/p' "$assets/config/Settings.json" | head -1)
check "first start" 0 "$exe" --headless --frames 120 --fixed-dt 0.0166667 --data-dir "$work/d4"
expect_in "first start stores the version" "$work/d4/prefs.json" "\"version\": \"$packaged\""
expect_in "first start stores player level 0" "$work/d4/prefs.json" "\"PlayerLevel\": 0"

# A later launch keeps the stored player level.
printf '{"version": "%s", "PlayerLevel": 4, "Music": 0, "Sounds": 0, "Vibra": 0}' "$packaged" > "$work/d4/prefs.json"
check "second launch" 0 "$exe" --headless --frames 60 --fixed-dt 0.0166667 --data-dir "$work/d4"
expect_in "second launch keeps the player level" "$work/d4/prefs.json" "\"PlayerLevel\": 4"

# A different stored version takes the first-start path: progress resets, the
# user's switches survive.
printf '{"version": "0.0.1-old", "PlayerLevel": 4, "Music": 0, "Sounds": 0, "Vibra": 0}' > "$work/d4/prefs.json"
check "version change" 0 "$exe" --headless --frames 60 --fixed-dt 0.0166667 --data-dir "$work/d4"
expect_in "version change resets the player level" "$work/d4/prefs.json" "\"PlayerLevel\": 0"
expect_in "version change stores the new version" "$work/d4/prefs.json" "\"version\": \"$packaged\""
expect_in "version change keeps Music" "$work/d4/prefs.json" "\"Music\": 0"
expect_in "version change keeps Sounds" "$work/d4/prefs.json" "\"Sounds\": 0"
expect_in "version change keeps Vibra" "$work/d4/prefs.json" "\"Vibra\": 0"
expect_in "version change keeps the old file aside" "$work/d4/prefs.json.bad" "\"PlayerLevel\": 4"

# The event log: one JSON line per raise, in order.
check "event log" 0 "$exe" --headless --frames 30 --fixed-dt 0.0166667 --data-dir "$work/d5" --event-log "$work/events.jsonl"
expect_in "event log has the sound switch" "$work/events.jsonl" '"event": "OnToggleSoundChanged", "args": [true]'
expect_in "event log has the vibration switch" "$work/events.jsonl" '"event": "OnToggleVibraChanged", "args": [true]'

# The bot presses play through the pointer: a run starts by itself.
check "autoplay" 0 "$exe" --headless --autoplay --frames 240 --fixed-dt 0.0166667 --data-dir "$work/d6" --event-log "$work/bot.jsonl"
expect_in "autoplay starts a run" "$work/bot.jsonl" '"event": "OnGameStarted"'

# The touch panel under the interface reports the bot's finger: down, drags,
# and up when the run ends. Seeded, so that the first run (boss fight
# included) ends at the same time on every machine, well inside 90 s.
check "touch panel" 0 "$exe" --headless --autoplay --seed 1 --seconds 90 --fixed-dt 0.0166667 --data-dir "$work/d-touch" --event-log "$work/touch.jsonl"
for e in OnDownTouchPanel OnDragTouchPanel OnUpTouchPanel; do
  expect_in "touch panel raises $e" "$work/touch.jsonl" "\"event\": \"$e\""
done
# The same run: the bot took a power-up from the choice panel.
expect_in "autoplay takes a power-up" "$work/touch.jsonl" '"event": "OnUpdateBonus"'

# A seeded bot run gets through the spawned track to the boss and wins the
# stage: the event log shows OnBossStart, then OnGameWin.
check "autoplay wins a stage" 0 "$exe" --headless --autoplay --seed 7 --seconds 100 --fixed-dt 0.0166667 --data-dir "$work/d-boss" --event-log "$work/boss.jsonl"
if ! awk '/"event": "OnBossStart"/ { boss = 1 } boss && /"event": "OnGameWin"/ { won = 1 } END { exit !won }' "$work/boss.jsonl"; then
  echo "FAIL autoplay wins a stage: no OnGameWin after an OnBossStart in the seeded run"
  failures=$((failures + 1))
else
  echo "ok   autoplay: OnBossStart, then OnGameWin"
fi

# --watch: a broken designer file written while the game runs is refused
# with its name and field, and the game keeps running to its end.
cp -r "$assets" "$work/assets-watch"
"$exe" --headless --watch --debug-options --seconds 120 --data-dir "$work/d-watch" --assets "$work/assets-watch" \
  --event-log "$work/watch.jsonl" >"$work/watch-out.txt" 2>"$work/watch-err.txt" &
watch_pid=$!
# The designer data is loaded (and its files' times taken) once the first
# events are logged; the watcher then looks twice a second. The run ends
# (through the quit path) once the refusal is logged.
for _ in $(seq 1 600); do [ -s "$work/watch.jsonl" ] && break; sleep 0.1; done
sed -i 's/"_levelStages": 3/"_levelStages": "three"/' "$work/assets-watch/config/DifficultySettings.json"
for _ in $(seq 1 600); do grep -q "live reload refused" "$work/watch-err.txt" && break; sleep 0.1; done
kill -s TERM "$watch_pid"
wait "$watch_pid"
watch_status=$?
if [ "$watch_status" -ne 0 ]; then
  echo "FAIL watch: status $watch_status"
  failures=$((failures + 1))
fi
expect_in "watch refuses the broken file" "$work/watch-err.txt" "live reload refused"
expect_in "watch names the file" "$work/watch-err.txt" "DifficultySettings.json"
expect_in "watch names the field" "$work/watch-err.txt" "_levelStages"

# A damaged bank file is kept aside and the game runs; a good one is untouched.
mkdir -p "$work/d-economy/data"
printf '{"Currency.TotalCoins": {"Count": 10' > "$work/d-economy/data/Data.CurrencyDataCurrency.TotalCoins.json"
printf '{"Currency.BestScore": {"Count": 500}}' > "$work/d-economy/data/Data.CurrencyDataCurrency.BestScore.json"
check "damaged bank" 0 "$exe" --headless --frames 30 --data-dir "$work/d-economy"
expect_in "damaged bank warned" "$work/err.txt" "Data.CurrencyDataCurrency.TotalCoins.json.bad"
if [ ! -f "$work/d-economy/data/Data.CurrencyDataCurrency.TotalCoins.json.bad" ]; then
  echo "FAIL damaged bank: the damaged file was not kept"
  failures=$((failures + 1))
fi
expect_in "best result untouched" "$work/d-economy/data/Data.CurrencyDataCurrency.BestScore.json" '"Count": 500}'

# Block presets that do not fit the colour classes or the stages stop loading.
cp -r "$assets" "$work/assets-blocks"
printf '{"type": "ColorBlockPresetSO", "_colorType": "RED", "_probsSets": [{"StartProb": 1, "MidProb": 1, "EndProb": 1}], "_colors": ["#FFFFFF", "#000000"]}' \
  > "$work/assets-blocks/config/ColorPresetRed.json"
check "preset without a curve per stage" 1 "$exe" --headless --frames 10 --assets "$work/assets-blocks" --data-dir "$work/d-blocks"
expect_in "preset error names the file and field" "$work/err.txt" "ColorPresetRed.json: field '_probsSets'"
printf '{"type": "ColorBlockPresetSO", "_colorType": "RED", "_probsSets": [{"StartProb": 1, "MidProb": 1, "EndProb": 1}, {"StartProb": 1, "MidProb": 1, "EndProb": 1}, {"StartProb": 1, "MidProb": 1, "EndProb": 1}], "_colors": ["#FFFFFF", "#000000"]}' \
  > "$work/assets-blocks/config/ColorPresetOrange.json"
check "presets out of class order" 1 "$exe" --headless --frames 10 --assets "$work/assets-blocks" --data-dir "$work/d-blocks"
expect_in "preset order error names the object and entry" "$work/err.txt" "object 'Runtime/BlockFactory': field '_colorBlockPresets[1]'"

# A bot run: the bank grows by exactly the coins the blocks paid, less what
# the unfinished last run still holds in its counter and what the bot spent
# on upgrades in the menu. The bank starts with 1000 coins, so the bot buys
# in its first menu whatever the designer data's prices and how its runs go.
mkdir -p "$work/d-coins/data"
echo '{"Currency.TotalCoins": {"Count": 1000}}' >"$work/d-coins/data/Data.CurrencyDataCurrency.TotalCoins.json"
check "autoplay coins" 0 "$exe" --headless --autoplay --seed 1 --seconds 150 --fixed-dt 0.0166667 --data-dir "$work/d-coins" --stats
read -r paid counter spent <<<"$(sed -n "s/.*coins paid by blocks \([0-9]*\), in the run's counter \([0-9]*\), spent on upgrades \([0-9]*\).*/\1 \2 \3/p" "$work/out.txt")"
if [ "${spent:-0}" -le 0 ]; then
  echo "FAIL autoplay coins: the bot bought no upgrade (spent ${spent:-?})"
  failures=$((failures + 1))
fi
# The spawner laid rows along the track, and the bot broke some of them.
read -r lines laidblocks broken <<<"$(sed -n 's/.*track: lines laid \([0-9]*\), blocks laid \([0-9]*\), blocks broken \([0-9]*\).*/\1 \2 \3/p' "$work/out.txt")"
if [ "${lines:-0}" -lt 30 ] || [ "${laidblocks:-0}" -lt 100 ] || [ "${broken:-0}" -lt 1 ]; then
  echo "FAIL autoplay track: lines ${lines:-?}, blocks laid ${laidblocks:-?}, broken ${broken:-?}"
  failures=$((failures + 1))
fi
bankfile="$work/d-coins/data/Data.CurrencyDataCurrency.TotalCoins.json"
bank=0
[ -f "$bankfile" ] && bank=$(sed -n 's/.*"Count": *\([-0-9.e+]*\).*/\1/p' "$bankfile")
if [ -z "${paid:-}" ] || ! awk -v b="$bank" -v p="$paid" -v c="$counter" -v s="$spent" 'BEGIN { exit !(b == 1000 + p - c - s) }'; then
  echo "FAIL autoplay coins: bank ${bank}, paid ${paid:-?}, still in the counter ${counter:-?}, spent ${spent:-?}"
  failures=$((failures + 1))
fi
# The unfinished last run's coins were saved at the quit: the next start
# credits them, and the bank then holds every coin the blocks paid.
check "autoplay coins credited at the next start" 0 "$exe" --headless --frames 2 --data-dir "$work/d-coins"
bank=$(sed -n 's/.*"Count": *\([-0-9.e+]*\).*/\1/p' "$bankfile" | head -1)
if [ -z "${paid:-}" ] || ! awk -v b="$bank" -v p="$paid" -v s="$spent" 'BEGIN { exit !(b == 1000 + p - s) }'; then
  echo "FAIL autoplay coins at the next start: bank ${bank}, paid ${paid:-?}, spent ${spent:-?}"
  failures=$((failures + 1))
fi

# Signals end a headless run through the quit path (--stats prints at the
# end of it), and a second game on the same data directory is refused.
for sig in TERM INT; do
  rm -f "$work/run.jsonl"
  "$exe" --headless --seconds 60 --stats --data-dir "$work/d-signal" --event-log "$work/run.jsonl" \
    >"$work/sig-out.txt" 2>"$work/sig-err.txt" &
  pid=$!
  # Running frames once the first events are logged.
  for _ in $(seq 1 600); do [ -s "$work/run.jsonl" ] && break; sleep 0.1; done
  if [ "$sig" = TERM ]; then
    check "second game on one data directory" 1 "$exe" --headless --frames 5 --data-dir "$work/d-signal"
    expect_in "second game told why" "$work/err.txt" "in use by another cubedrive"
  fi
  kill -s "$sig" "$pid"
  wait "$pid"
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL SIG$sig: status $status, expected 0"
    failures=$((failures + 1))
  else
    echo "ok   SIG$sig ends the run through the quit path"
  fi
  expect_in "SIG$sig prints the stats" "$work/sig-out.txt" "frames:"
done
check "the lock goes with the game" 0 "$exe" --headless --frames 5 --data-dir "$work/d-signal"

# Outputs of a run never go over the player's saves or the designer data.
mkdir -p "$work/d-out/data"
echo '{"Currency.TotalCoins": {"Count": 1250}}' >"$work/d-out/data/Data.CurrencyDataCurrency.TotalCoins.json"
for flag in --digest --event-log --screenshot; do
  check "$flag over a save file" 2 "$exe" --headless --frames 5 --data-dir "$work/d-out" \
    "$flag" "$work/d-out/data/../data/Data.CurrencyDataCurrency.TotalCoins.json"
  expect_in "$flag over a save file is explained" "$work/err.txt" "lies in the data directory"
done
check "--digest into the designer data" 2 "$exe" --headless --frames 5 --data-dir "$work/d-out" \
  --assets "$work/assets" --digest "$work/assets/config/Settings.json"
expect_in "--digest into the designer data is explained" "$work/err.txt" "lies in the designer data"
check "--event-log over the executable" 2 "$exe" --headless --frames 5 --data-dir "$work/d-out" --event-log "$exe"
expect_in "the bank survives refused outputs" "$work/d-out/data/Data.CurrencyDataCurrency.TotalCoins.json" '"Count": 1250}'

# A lock that cannot be taken (a folder where the lock file goes) is refused
# like a lock held: the game does not run unguarded on the directory.
mkdir -p "$work/d-nolock/cubedrive.lock"
check "a lock that cannot be taken" 1 "$exe" --headless --frames 5 --data-dir "$work/d-nolock"
expect_in "a lock that cannot be taken is explained" "$work/err.txt" "cannot lock the data directory"

# A copy of the executable outside its build tree reads only what sits next
# to it, never the build's folders.
mkdir -p "$work/moved"
cp "$exe" "$work/moved/cubedrive"
check "moved executable" 1 "$work/moved/cubedrive" --headless --frames 5 --data-dir "$work/d-moved"
expect_in "moved executable looks beside itself" "$work/err.txt" "looked under $work/moved/assets"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
