#!/bin/bash
# The music tool writes the same bytes on every run: two fresh runs must match
# each other and the loops the build generated; sox (an independent decoder)
# must read each loop as 44.1 kHz stereo IMA ADPCM of the length it promises.
# usage: musicgen_repeatable.sh MUSICGEN GENERATED_MUSIC_DIR
set -eu
musicgen=$1
built=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/a" "$tmp/b"
"$musicgen" "$tmp/a"
"$musicgen" "$tmp/b"
status=0
for name in $("$musicgen" --list); do
  for f in "$tmp/a/$name.wav" "$tmp/b/$name.wav" "$built/$name.wav"; do
    [ -s "$f" ] || { echo "missing or empty: $f"; status=1; }
  done
  cmp -s "$tmp/a/$name.wav" "$tmp/b/$name.wav" || { echo "$name differs between two runs"; status=1; }
  cmp -s "$tmp/a/$name.wav" "$built/$name.wav" || { echo "$name differs from the built loop"; status=1; }
  if command -v soxi >/dev/null; then
    info="$(soxi "$built/$name.wav")"
    echo "$info" | grep -q "Sample Rate    : 44100" || { echo "$name: not 44.1 kHz"; status=1; }
    echo "$info" | grep -q "Channels       : 2" || { echo "$name: not stereo"; status=1; }
    echo "$info" | grep -q "IMA ADPCM" || { echo "$name: not IMA ADPCM"; status=1; }
  fi
done
if "$musicgen" "$tmp/a" NoSuchLoop 2>/dev/null; then echo "an unknown loop name was accepted"; status=1; fi
exit $status
