#!/usr/bin/env bash
# Every tool and developer script that takes arguments answers --help with its
# description (exit 0) and a wrong command line with a failure and its usage
# (which names the tool), never a traceback; neither writes a file. Run on a copy of the tools, so a
# generator that wrote anything would not touch the checkout.
set -u
src="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/repo"
cp -r "$src/assets" "$src/tools" "$src/scripts" "$work/repo/"
cd "$work/repo"
git init -q . && git add -A && git -c user.name=t -c user.email=t@t commit -qm copy
status=0
fail() { echo "FAIL $*"; sed 's/^/  | /' "$work/out.txt" | tail -8; status=1; }
# tool | a wrong command line for it
cases=(
  "python3 tools/balance.py|--bogus"
  "python3 tools/make_blocks.py|--bogus"
  "python3 tools/make_bosses.py|--bogus"
  "python3 tools/make_main_canvas.py|"
  "python3 tools/make_render_demo.py|--bogus"
  "python3 tools/make_scenery.py|--bogus"
  "python3 tools/make_track.py|--bogus"
  "python3 tools/make_track_props.py|--bogus"
  "python3 tools/make_vehicle.py|--bogus"
  "python3 tools/make_weapons.py|--bogus"
  "python3 scripts/alloc-moments.py|"
  "python3 scripts/alloc-sites.py|build/cubedrive"
  "python3 scripts/web_package.py|stage"
  "bash scripts/bless-golden.sh|--bogus"
  "bash scripts/check-window.sh|--bogus"
  "bash scripts/headless-pair.sh|1 2"
  "bash scripts/loudness.sh|--keep"
  "bash scripts/screens.sh|--bogus"
  "bash scripts/format.sh|--bogus"
  "bash scripts/lint.sh|--bogus"
  "bash scripts/framerate-winrate.sh|--bogus"
)
for c in "${cases[@]}"; do
  tool=${c%%|*} wrong=${c#*|}
  name=$(basename "${tool#* }") && name=${name%.*}
  # shellcheck disable=SC2086
  $tool --help >"$work/out.txt" 2>&1
  rc=$?
  if [ $rc -ne 0 ] || ! [ -s "$work/out.txt" ] || grep -q Traceback "$work/out.txt"; then fail "$tool --help: exit $rc"; fi
  # shellcheck disable=SC2086
  $tool $wrong >"$work/out.txt" 2>&1
  rc=$?
  if [ $rc -eq 0 ] || grep -q Traceback "$work/out.txt" || ! grep -qF "$name" "$work/out.txt"; then
    fail "$tool $wrong: exit $rc, no usage naming the tool (or a traceback)"
  fi
  if [ -n "$(git status --porcelain)" ]; then fail "$tool wrote files:"; git status --porcelain | head -5; git checkout -q . && git clean -qfd; fi
done
[ $status -eq 0 ] && echo "ok   ${#cases[@]} tools answer --help and a wrong command line with their usage"
exit $status
