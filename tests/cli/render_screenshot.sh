#!/usr/bin/env bash
# The real drawing path end to end, without X: the offscreen video driver
# renders the demo scene, and the screenshot must be a 540x960 PNG of a
# picture (not one flat colour), with no GL or shader errors on the way.
# A headless run with --screenshot warns and writes nothing.
set -u
exe="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL $1"; sed 's/^/  | /' "$work/err.txt" | head -20; exit 1; }

# Mesa's software driver leaves a few hundred bytes behind when it is
# unloaded at exit, which the leak checker of sanitizer builds cannot
# attribute; our own leaks are covered by the unit tests and headless runs.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_VIDEODRIVER=offscreen "$exe" --scene RenderDemo --frames 20 --fixed-dt 0.0166667 --stats \
  --screenshot "$work/shot.png" --data-dir "$work/d" >"$work/out.txt" 2>"$work/err.txt" || fail "offscreen run exited with $?"
[ -s "$work/shot.png" ] || fail "no screenshot written"
# PNG signature, then the IHDR width and height as big-endian words.
sig=$(od -An -tx1 -N8 "$work/shot.png" | tr -d ' \n')
[ "$sig" = "89504e470d0a1a0a" ] || fail "not a PNG ($sig)"
size=$(od -An -tu1 -j16 -N8 "$work/shot.png" | awk '{print ($1*16777216+$2*65536+$3*256+$4) "x" ($5*16777216+$6*65536+$7*256+$8)}')
[ "$size" = "540x960" ] || fail "screenshot is $size, expected 540x960"
# A flat picture compresses to almost nothing; the demo scene does not.
[ "$(stat -c %s "$work/shot.png")" -gt 20000 ] || fail "screenshot looks empty"
grep -qiE "shader|OpenGL error|framebuffer incomplete" "$work/err.txt" && fail "GL trouble reported"
grep -q "draw calls per frame: mean" "$work/out.txt" || fail "--stats has no draw-call line"
echo "ok   offscreen screenshot"

# The phones' dialect: the same shaders on an OpenGL ES 3.0 context.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" CUBEDRIVE_GLES=1 SDL_VIDEODRIVER=offscreen "$exe" --scene RenderDemo \
  --frames 5 --fixed-dt 0.0166667 --screenshot "$work/es.png" --data-dir "$work/d" >"$work/out.txt" 2>"$work/err.txt" ||
  fail "OpenGL ES run exited with $?"
[ "$(stat -c %s "$work/es.png" 2>/dev/null || echo 0)" -gt 20000 ] || fail "OpenGL ES screenshot missing or empty"
grep -qiE "shader|OpenGL error|framebuffer incomplete" "$work/err.txt" && fail "GL trouble reported on OpenGL ES"
echo "ok   OpenGL ES screenshot"

# Still screens (the menu): the 3D picture is drawn once and copied under the
# moving interface. The picture must be the one a full redraw gives.
for mode in skip always; do
  redraw=0; [ "$mode" = always ] && redraw=1
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" CUBEDRIVE_REDRAW_ALWAYS=$redraw SDL_VIDEODRIVER=offscreen "$exe" \
    --frames 150 --fixed-dt 0.0166667 --seed 3 --stats --screenshot "$work/menu-$mode.png" --data-dir "$work/m-$mode" \
    >"$work/out-$mode.txt" 2>"$work/err.txt" || fail "menu run ($mode) exited with $?"
done
cmp -s "$work/menu-skip.png" "$work/menu-always.png" || fail "the still menu differs from a full redraw"
reused=$(sed -n 's/.*3D picture reused \([0-9]*\).*/\1/p' "$work/out-skip.txt")
[ "${reused:-0}" -gt 50 ] || fail "the still menu drew its 3D picture again (reused ${reused:-none})"
reused=$(sed -n 's/.*3D picture reused \([0-9]*\).*/\1/p' "$work/out-always.txt")
[ "${reused:-1}" -eq 0 ] || fail "CUBEDRIVE_REDRAW_ALWAYS=1 still reused the 3D picture"
echo "ok   still menu: 3D picture reused, same pixels as a full redraw"

# Under X (Xvfb, Mesa's software GL), frames of a still screen that changed in
# one place are drawn and shown only there, over the last one's picture: what
# the window shows after that must be what a full redraw gives.
if command -v xvfb-run >/dev/null; then
  for mode in part always; do
    shown=0 redraw=0
    [ "$mode" = part ] && shown=1
    [ "$mode" = always ] && redraw=1
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" CUBEDRIVE_SCREENSHOT_WINDOW=$shown CUBEDRIVE_REDRAW_ALWAYS=$redraw \
      SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 720x1280x24" "$exe" --window 540x960 --frames 150 --fixed-dt 0.0333333 --seed 3 --stats \
      --screenshot "$work/x-$mode.png" --data-dir "$work/x-$mode" >"$work/out-$mode.txt" 2>"$work/err.txt" ||
      fail "menu run under Xvfb ($mode) exited with $?"
  done
  cmp -s "$work/x-part.png" "$work/x-always.png" || fail "the menu shown in parts differs from a full redraw"
  parts=$(sed -n 's/.*shown in part \([0-9]*\).*/\1/p' "$work/out-part.txt")
  [ "${parts:-0}" -gt 50 ] || fail "the still menu was not shown in parts (${parts:-none} frames)"
  echo "ok   still menu under X: shown in parts, same pixels as a full redraw"
else
  echo "skip still menu under X: no xvfb-run"
fi

"$exe" --headless --scene RenderDemo --frames 5 --screenshot "$work/none.png" --data-dir "$work/d" \
  >"$work/out.txt" 2>"$work/err.txt" || fail "headless run exited with $?"
[ ! -e "$work/none.png" ] || fail "headless run wrote a screenshot"
grep -q "no picture without a window" "$work/err.txt" || fail "headless run did not explain the missing screenshot"
echo "ok   headless screenshot refused"
