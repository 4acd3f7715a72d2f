#!/usr/bin/env bash
# Screenshots of the game's moments and an index page, in BUILD/screens/
# (not committed):
#
#   scripts/screens.sh [BUILD_DIR]        (default: build)
#   SCREENS_ONLY=6 scripts/screens.sh     only the shots whose names start so
#
# Every picture comes from a seeded bot run (--autoplay --fixed-dt) of the
# real game. Where play would take too long to get somewhere, the run reads
# a patched copy of assets/ (BUILD/screens/assets/NAME): a later stage set in
# PlayerState, one boss in the stage's set (met at the real finish, on the
# endless track after it, with lighter blocks on the way so the bot gets
# there; or for the stage-won and win panels the finish moved near the
# start), the choice panel left for the player, bonus lines instead of the
# panel, a one-stage level, the menu with its upgrades pop-up shown. The
# moment to take is found first by a fast headless run of the same seed
# (headless plays exactly the same frames; its event log and debug log,
# which has the boss's shots, are kept in BUILD/screens/logs/), then one
# rendered run stops on that frame. Needs python3; rendering is software GL,
# so runs go three at a time (SCREENS_JOBS to change).
set -euo pipefail
usage() { sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; }
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  -*) echo "screens: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
GAME=$BUILD/cubedrive
OUT=$BUILD/screens
DT=0.0166667
JOBS=${SCREENS_JOBS:-3}
[ -x "$GAME" ] || { echo "screens: no game at $GAME (build first)" >&2; exit 1; }
rm -rf "$OUT"
mkdir -p "$OUT/assets" "$OUT/logs"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# variant NAME PATCH... : a copy of assets/ with the patches applied.
variant() {
  python3 - "$ROOT" "$OUT/assets/$1" "${@:2}" <<'PY'
import json, os, shutil, subprocess, sys
root, dest, patches = sys.argv[1], sys.argv[2], sys.argv[3:]
shutil.copytree(os.path.join(root, "assets"), dest)
def load(p): return json.load(open(os.path.join(dest, p)))
def save(p, d): json.dump(d, open(os.path.join(dest, p), "w"), indent=1)
def child(node, name): return next(c for c in node.get("children", []) if c["name"] == name)
def scene_obj(scene, path):
    parts = path.split("/")
    node = next(o for o in scene["objects"] if o.get("name") == parts[0])
    for p in parts[1:]: node = child(node, p)
    return node
def comp(node, type_): return next(c for c in node["components"] if c["type"] == type_)
for patch in patches:
    key, _, value = patch.partition("=")
    if key == "stage":            # the run starts on this stage (0-based)
        d = load("config/PlayerState.json"); d["_playerStage"] = int(value); save("config/PlayerState.json", d)
        # Not a first start (which would reset the stage): preferences of a
        # player of this version who has seen the steering hint.
        version = load("config/Settings.json")["System"]["Version"]
        json.dump({"version": version, "PlayerLevel": 0, "Tutorial": 1, "Music": 1, "Sounds": 1, "Vibra": 1,
                   "RateUsWasMade": 0}, open(dest + ".prefs.json", "w"), indent=1)
    elif key == "level":          # the player level, with "stage" (its preferences)
        prefs = json.load(open(dest + ".prefs.json")); prefs["PlayerLevel"] = int(value)
        json.dump(prefs, open(dest + ".prefs.json", "w"), indent=1)
    elif key == "stages":         # stages per level
        d = load("config/DifficultySettings.json"); d["_levelStages"] = int(value); save("config/DifficultySettings.json", d)
    elif key == "bossset":        # STAGE:Template: one boss in that stage's set, met at the real finish
        stage, template = value.split(":")
        p = "templates/levels/Level01.json"; d = load(p)
        comp(d, "Level")["_bossSets"][int(stage)]["BossesTemplates"] = ["bosses/" + template]
        save(p, d)
    elif key == "boss":           # STAGE:Template: the finish near the start, one boss in that stage's set
        stage, template = value.split(":")
        p = "templates/levels/Level01.json"; d = load(p)
        level = comp(d, "Level")
        level["_bossSets"][int(stage)]["BossesTemplates"] = ["bosses/" + template]
        # As at the end of the real track: no block lines on the way in (the
        # spawner's stretch has no length) and no hazards past the finish.
        finish = 24
        ahead = child(d, "BossPoint")["position"][2] - child(d, "Finish")["position"][2]
        child(d, "Finish")["position"][2] = finish
        child(d, "BossPoint")["position"][2] = finish + ahead
        spawner = child(d, "Spawner")
        child(spawner, "To")["position"][2] = child(spawner, "From")["position"][2]
        for group in ("Hazards", "MovingHazards"):
            g = child(d, group)
            g["children"] = [h for h in g["children"] if h["position"][2] < finish - 4]
        save(p, d)
        bands = load("config/LevelBands.json")  # and none of the bands' hazards
        for band in bands["_bands"]:
            band["Hazards"] = [h for h in band["Hazards"] if h["Position"][2] < finish - 4]
        save("config/LevelBands.json", bands)
    elif key == "bossscale":      # BOSS:X: that boss's own hit-point scale times X
        template, factor = value.split(":")
        p = "templates/bosses/%s.json" % template; d = load(p)
        comp(d, "BossAI")["_hitPointsScale"] *= float(factor)
        save(p, d)
    elif key == "basehp":         # hit points of a block before the growth factors
        d = load("config/DifficultySettings.json"); d["_blockBaseHP"] = float(value); save("config/DifficultySettings.json", d)
    elif key == "skill":          # the bot's skill for runs of this variant (a weak bot crashes early)
        open(dest + ".flags", "w").write("--bot-skill " + value)
    elif key == "nopress":        # the bot leaves these buttons alone (panels stay up): "PowerUp,Win"
        s = load("scenes/Main.json")
        bot = comp(next(o for o in s["objects"] if any(c["type"] == "AutoplayBot" for c in o.get("components", []))), "AutoplayBot")
        bot["_buttons"] = [b for b in bot["_buttons"] if not any(w in b for w in value.split(","))]
        save("scenes/Main.json", s)
    elif key == "gates":          # offers come as bonus lines on the track
        s = load("scenes/Main.json")
        for o in s["objects"]:
            for n in [o] + o.get("children", []):
                for c in n.get("components", []):
                    if "_showPanelOnLevel" in c: c["_showPanelOnLevel"] = False
        save("scenes/Main.json", s)
    elif key == "show":           # objects of the canvas shown from the start ("Menu,Menu/Upgrades")
        subprocess.check_call([sys.executable, os.path.join(root, "tools/make_main_canvas.py"),
                               os.path.join(dest, "templates/ui/MainCanvas.json"), value])
    else:
        sys.exit("screens: unknown patch " + patch)
PY
}

# datadir VARIANT: a fresh data directory, with the variant's preferences if it has any.
datadir() {
  local d; d=$(mktemp -d)
  if [ -f "$OUT/assets/$1.prefs.json" ]; then cp "$OUT/assets/$1.prefs.json" "$d/prefs.json"; fi
  echo "$d"
}
export -f datadir
# varflags VARIANT: the variant's extra game options.
varflags() { if [ -f "$OUT/assets/$1.flags" ]; then cat "$OUT/assets/$1.flags"; fi; }
export -f varflags

# runlog VARIANT SEED SIZE: the event log of that headless run (its debug
# log beside it, .log). The bot's finger moves in pixels, so a run on another
# window size can play otherwise: each size has runs of its own.
runlog() { if [ "$3" = 540x960 ]; then echo "$OUT/logs/$1-$2.jsonl"; else echo "$OUT/logs/$1-$2-$3.jsonl"; fi; }
export -f runlog

# frame_of VARIANT SEED EVENT [NTH] [MAXFRAMES]: the frame of the NTH raise
# of EVENT in a headless bot run on a window of $WIN, or nothing.
WIN=540x960
frame_of() {
  local log; log=$(runlog "$1" "$2" "$WIN")
  if [ ! -f "$log" ]; then
    # shellcheck disable=SC2046
    "$GAME" --headless --window "$WIN" --autoplay $(varflags "$1") --fixed-dt $DT --seed "$2" --frames "${5:-3600}" \
      --assets "$OUT/assets/$1" --data-dir "$(datadir "$1")" --event-log "$log" --log-level debug \
      >/dev/null 2>"${log%.jsonl}.log" || true
  fi
  python3 - "$log" "$3" "${4:-1}" <<'PY'
import json, sys
n = 0
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e["event"] == sys.argv[2]:
        n += 1
        if n == int(sys.argv[3]): print(e["frame"]); break
PY
}

# boss_shot VARIANT SEED FROM UNTIL: the frame of the first boss shot at or
# after frame FROM and before UNTIL in that run (after frame_of has run it).
boss_shot() {
  local log; log=$(runlog "$1" "$2" "$WIN")
  python3 - "${log%.jsonl}.log" "$3" "$4" <<'PY'
import re, sys
for line in open(sys.argv[1]):
    m = re.search(r"Boss shot at frame (\d+)", line)
    if m and int(sys.argv[2]) <= int(m.group(1)) < int(sys.argv[3]): print(m.group(1)); break
PY
}

# alive_seed VARIANT EVENT [SECONDS]: "SEED FRAME" for the first of seeds 1-8
# whose bot run raises EVENT (then SECONDS more, default 0) before its
# first loss; nothing when none does.
alive_seed() {
  local seed at lose
  for seed in 1 2 3 4 5 6 7 8; do
    at=$(frame_of "$1" $seed "$2")
    [ -z "$at" ] && continue
    at=$(plus "$at" "${3:-0}")
    lose=$(frame_of "$1" $seed OnGameLose)
    if [ -z "$lose" ] || [ "$lose" -gt "$at" ]; then echo "$seed $at"; return; fi
  done
}

# shot NAME VARIANT SEED FRAMES SIZE AUTOPLAY CAPTION: queues one rendered run.
SHOTS=()
shot() {
  if [ -z "$4" ]; then echo "screens: $1: the moment was not reached (variant $2, seed $3), skipped" >&2; return; fi
  SHOTS+=("$1|$2|$3|$4|$5|$6|$7")
}
render() {
  IFS='|' read -r name var seed frames size auto caption <<<"$1"
  local flags=(--fixed-dt $DT --seed "$seed" --frames "$frames" --window "$size" --assets "$OUT/assets/$var"
               --data-dir "$(datadir "$var")" --screenshot "$OUT/$name.png" --log-level error
               --event-log "$OUT/logs/$name.render.jsonl")
  [ "$auto" = yes ] && flags+=(--autoplay)
  # shellcheck disable=SC2207
  flags+=($(varflags "$var"))
  if ! "$GAME" "${flags[@]}" >"$OUT/logs/$name.out" 2>&1; then echo "screens: $name FAILED (logs/$name.out)" >&2; return; fi
  echo "screens: $name.png"
  # The moment was found by a headless run: the rendered one (at its own
  # window size) must have raised the same game events up to its last frame.
  local headless; headless=$(runlog "$var" "$seed" "$size")
  [ -f "$headless" ] || return 0
  python3 - "$headless" "$OUT/logs/$name.render.jsonl" "$frames" "$name" <<'PY' >&2 || true
import json, sys
def events(path):
    # Not the finger's: it moves in pixels of each run's own window, so a
    # taller one sees moves that round to nothing on a small one.
    return [(e["frame"], e["event"], e["args"]) for e in map(json.loads, open(path))
            if e["frame"] < int(sys.argv[3]) and "TouchPanel" not in e["event"]]
headless, rendered = events(sys.argv[1]), events(sys.argv[2])
for i, (h, r) in enumerate(zip(headless + [None] * len(rendered), rendered + [None] * len(headless))):
    if h != r:
        print(f"screens: {sys.argv[4]}: the rendered run went another way than the headless one "
              f"(event {i}: {h} there, {r} here); the picture may not show its moment")
        break
PY
}
export -f render
export GAME OUT DT

variant base
variant stage2 stage=1
variant stage3 stage=2
variant nopick nopress=PowerUp
variant stay nopress=Lose skill=0.05
variant gates gates
# For the wins, blocks of about one point (the lowest base the difficulty takes).
variant win stages=1 boss=0:BossScout basehp=0.75 nopress=Win
variant stageclear boss=0:BossScout basehp=0.75
variant upgrades show=Menu,Menu/Upgrades
# Each look at the first level it comes on (the themes change every two
# levels: meadow, desert, snow, night).
THEMES="meadow:0 desert:2 snow:4 night:6"
for t in $THEMES; do
  IFS=: read -r name lv <<<"$t"
  variant "theme-$name" stage=0 level="$lv"
done
# Each boss on the real track: its stage of the first level with only that
# boss in the stage's set, the blocks on the way at a third of their hit
# points so that the bot reaches the finish, the boss's own scaled back up
# so that it stands as in play.
for b in 0:BossScout 0:BossCrab 1:BossTower 1:BossWall 2:BossFortress 2:BossHive; do
  IFS=: read -r st name <<<"$b"
  variant "boss-$name" stage="$st" bossset="$st:$name" basehp=1.7 bossscale="$name:2.94"
done

# seconds -> frames
f() { python3 -c "print(int(round($1 / $DT)))"; }
plus() { [ -n "$1" ] && echo $(( $1 + $(f "$2") )) || true; }

# The first launch: the menu, then the first second of the first run with the steering hint.
shot 01-menu base 1 "$(f 0.9)" 540x960 yes "First launch: the menu (540x960)"
shot 02-first-run-hint base 1 "$(plus "$(frame_of base 1 OnGameStarted)" 0.35)" 540x960 yes "First run: the steering hint"
shot 03-first-run-hint-tall base 1 "$(plus "$(WIN=1080x2340 frame_of base 1 OnGameStarted)" 0.35)" 1080x2340 yes "First run: the steering hint (1080x2340)"
# Each stage 10 s into its run (a seed whose bot is still alive then).
for st in 1 2 3; do
  var=base; [ $st -gt 1 ] && var=stage$st
  read -r seed at <<<"$(alive_seed $var OnGameStarted 10)" || true
  shot "1$st-stage$st-10s" $var "${seed:-1}" "${at:-}" 540x960 yes "Stage $st, 10 s into the run"
done
shot 14-stage1-10s-tall base 1 "$(plus "$(WIN=1080x2340 frame_of base 1 OnGameStarted)" 10)" 1080x2340 yes "Stage 1 at 10 s (1080x2340)"
# Each boss mid-fight: 0.3 s after its first attack once the banner is gone
# and the camera has turned (3.2 s after the finish line), its bullets on the
# way to the vehicle or its thorns falling; without an attack before the run
# ends, 3.2 s after the finish line or just before the bot's loss. The run is
# the first of seeds 1-8 whose bot reaches the boss.
BOSS_FRAMES=20000  # long enough to drive the whole stage
# boss_seed BOSS: the seed of the first run (on a window of $WIN) that reaches the fight.
boss_seed() {
  local seed start lose
  for seed in 1 2 3 4 5 6 7 8; do
    start=$(frame_of "boss-$1" $seed OnBossStart 1 $BOSS_FRAMES)
    [ -z "$start" ] && continue
    lose=$(frame_of "boss-$1" $seed OnGameLose 1 $BOSS_FRAMES)
    if [ -z "$lose" ] || [ "$lose" -gt "$start" ]; then echo "$seed"; return; fi
  done
}
# mid_fight BOSS SEED: that frame of that run (on a window of $WIN).
mid_fight() {
  local start lose won end first at
  [ -n "$2" ] || return 0
  start=$(frame_of "boss-$1" "$2" OnBossStart 1 $BOSS_FRAMES); lose=$(frame_of "boss-$1" "$2" OnGameLose 1 $BOSS_FRAMES)
  won=$(frame_of "boss-$1" "$2" OnGameWin 1 $BOSS_FRAMES)
  [ -n "$start" ] || return 0
  end=$(python3 -c "print(min(${lose:-10**9}, ${won:-10**9}))")
  first=$(boss_shot "boss-$1" "$2" $((start + $(f 3.2))) "$end")
  for at in $first; do
    if [ $((at + $(f 0.3))) -lt "$end" ]; then echo $((at + $(f 0.3))); return; fi
  done
  python3 -c "print(min($start + $(f 3.2), $end - 6))"
}
n=20
for b in BossScout BossCrab BossTower BossWall BossFortress BossHive; do
  n=$((n + 1))
  seed=$(boss_seed $b)
  shot "$n-boss-$b" "boss-$b" "${seed:-1}" "$(mid_fight $b "$seed")" 540x960 yes "$b mid-fight, on the endless track after the finish"
done
# The first boss and the last also on a tall screen: their bar, labels and shots at that size.
for b in BossScout BossHive; do
  seed=$(WIN=1080x2340 boss_seed $b)
  n=$((n + 1))
  shot "$n-boss-$b-tall" "boss-$b" "${seed:-1}" "$(WIN=1080x2340 mid_fight $b "$seed")" 1080x2340 yes "$b mid-fight (1080x2340)"
done
# The choice of three, left open (taken on the frame the bot picked in the
# same run with the panel's buttons), a bonus line 1.2 s before the vehicle
# drives through its gate, and the toast of a gained power-up.
read -r seed at <<<"$(alive_seed base OnUpdateBonus)" || true
shot 31-choice-panel nopick "${seed:-1}" "${at:-}" 540x960 yes "The power-up choice panel"
shot 33-power-up-toast base "${seed:-1}" "$(plus "${at:-}" 0.35)" 540x960 yes "A power-up gained: the toast and the flash"
read -r seed at <<<"$(WIN=1080x2340 alive_seed base OnUpdateBonus)" || true
shot 34-choice-panel-tall nopick "${seed:-1}" "${at:-}" 1080x2340 yes "The power-up choice panel (1080x2340)"
read -r seed at <<<"$(alive_seed gates OnUpdateBonus -1.2)" || true
shot 32-bonus-line gates "${seed:-1}" "${at:-}" 540x960 yes "A bonus line ahead (gates instead of the panel)"
# The lose panel, a crash, the boss banner, the stage-won moment, the win panel.
lose=$(frame_of stay 1 OnGameLose)
shot 41-crash stay 1 "$(plus "$lose" 0.15)" 540x960 yes "A crash: the vehicle bursts, the view shakes"
shot 42-lose-panel stay 1 "$(plus "$lose" 2)" 540x960 yes "The lose panel"
shot 43-lose-panel-tall stay 1 "$(plus "$(WIN=1080x2340 frame_of stay 1 OnGameLose)" 2)" 1080x2340 yes "The lose panel (1080x2340)"
# The banner with the boss's name, over the hit-point bar.
seed=$(boss_seed BossScout)
shot 44-boss-banner boss-BossScout "${seed:-1}" "$(plus "$(frame_of boss-BossScout "${seed:-1}" OnBossStart 1 $BOSS_FRAMES)" 0.6)" 540x960 yes "The boss banner: its name, and the hit-point bar"
seed=$(WIN=1080x2340 boss_seed BossScout)
shot 48-boss-banner-tall boss-BossScout "${seed:-1}" "$(plus "$(WIN=1080x2340 frame_of boss-BossScout "${seed:-1}" OnBossStart 1 $BOSS_FRAMES)" 0.6)" 1080x2340 yes "The boss banner (1080x2340)"
shot 45-stage-clear stageclear 1 "$(plus "$(frame_of stageclear 1 OnGameWin)" 0.5)" 540x960 yes "A stage won: STAGE CLEAR before the next stage"
win=$(frame_of win 1 OnGameWin)
shot 46-win-panel win 1 "$(plus "$win" 1.8)" 540x960 yes "The win panel with the level's coins"
shot 47-win-panel-tall win 1 "$(plus "$(WIN=1080x2340 frame_of win 1 OnGameWin)" 1.8)" 1080x2340 yes "The win panel (1080x2340)"
# The upgrades pop-up over the menu.
shot 51-upgrades upgrades 1 "$(f 1.2)" 540x960 no "The upgrades pop-up"
shot 52-upgrades-tall upgrades 1 "$(f 1.2)" 1080x2340 no "The upgrades pop-up (1080x2340)"

# Each look at a moment of play, 8 s into the run, at both sizes; and the
# menu, which names the level and its look over the road wearing it.
n=60
for t in $THEMES; do
  IFS=: read -r name lv <<<"$t"
  n=$((n + 1))
  read -r seed at <<<"$(alive_seed "theme-$name" OnGameStarted 8)" || true
  shot "$n-theme-$name" "theme-$name" "${seed:-1}" "${at:-}" 540x960 yes "Level $((lv + 1)): the $name look, 8 s into the run"
  read -r seed at <<<"$(WIN=1080x2340 alive_seed "theme-$name" OnGameStarted 8)" || true
  shot "$n-theme-$name-tall" "theme-$name" "${seed:-1}" "${at:-}" 1080x2340 yes "Level $((lv + 1)): the $name look (1080x2340)"
  # (seed 99: no headless run of it to hold the picture against; the menu waits)
  shot "$n-theme-$name-menu" "theme-$name" 99 "$(f 1.2)" 540x960 no "Level $((lv + 1)): the menu over the $name look"
done

if [ -n "${SCREENS_ONLY:-}" ]; then
  kept=()
  for s in "${SHOTS[@]}"; do [[ "$s" == "$SCREENS_ONLY"* ]] && kept+=("$s"); done
  SHOTS=("${kept[@]}")
fi

printf '%s\0' "${SHOTS[@]}" | xargs -0 -P "$JOBS" -I{} bash -c 'render "$@"' _ {}

# The index page.
{
  echo '<!doctype html><html><head><meta charset="utf-8"><title>cubedrive screens</title>'
  echo '<style>body{font-family:sans-serif;background:#222;color:#eee}figure{display:inline-block;margin:8px;vertical-align:top}'
  echo 'img{height:480px;border:1px solid #555}figcaption{max-width:270px}</style></head><body><h1>cubedrive screens</h1>'
  for s in "${SHOTS[@]}"; do
    IFS='|' read -r name var seed frames size auto caption <<<"$s"
    [ -f "$OUT/$name.png" ] || continue
    echo "<figure><a href=\"$name.png\"><img src=\"$name.png\"></a><figcaption><b>$name</b>: $caption<br><small>seed $seed, frame $frames, $size, assets $var</small></figcaption></figure>"
  done
  echo '</body></html>'
} >"$OUT/index.html"
echo "screens: $(ls "$OUT"/*.png 2>/dev/null | wc -l) pictures, $OUT/index.html"
