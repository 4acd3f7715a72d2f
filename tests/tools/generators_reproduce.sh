#!/usr/bin/env bash
# Every generator of designer data reproduces what is committed: run on a
# copy of assets/ and tools/, in the order they build on each other, they
# leave the copy byte for byte as it was. A hand edit of a generated file (or
# a generator changed without being run) fails here, naming the files.
set -u
src="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$src/assets" "$src/tools" "$work/"
cd "$work"
status=0
# make_weapons gives the bosses' guns their parts after make_bosses wrote them.
for gen in make_blocks make_bosses make_render_demo make_track make_track_props make_scenery make_vehicle make_weapons; do
  if ! python3 "tools/$gen.py" >"$work/$gen.log" 2>&1; then
    echo "FAIL tools/$gen.py exited with an error:"; sed 's/^/  | /' "$work/$gen.log" | tail -20; status=1
  fi
done
python3 tools/make_main_canvas.py assets/templates/ui/MainCanvas.json >"$work/canvas.log" 2>&1 ||
  { echo "FAIL tools/make_main_canvas.py exited with an error"; status=1; }
if ! diff -rq "$src/assets" "$work/assets" >"$work/diff.txt"; then
  echo "FAIL the generators do not reproduce the committed designer data (edit the generator, run it, commit both):"
  sed 's/^/  /' "$work/diff.txt"
  status=1
fi
[ $status -eq 0 ] && echo "ok   every generator reproduces the committed designer data"
exit $status
