#!/bin/bash
# The sound tool writes the same bytes on every run: two fresh runs must match
# each other and the clips the build generated.
# usage: sfxgen_repeatable.sh SFXGEN GENERATED_SOUNDS_DIR
set -eu
sfxgen=$1
built=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/a" "$tmp/b"
"$sfxgen" "$tmp/a"
"$sfxgen" "$tmp/b"
status=0
for name in $("$sfxgen" --list); do
  for f in "$tmp/a/$name.wav" "$tmp/b/$name.wav" "$built/$name.wav"; do
    [ -s "$f" ] || { echo "missing or empty: $f"; status=1; }
  done
  cmp -s "$tmp/a/$name.wav" "$tmp/b/$name.wav" || { echo "$name differs between two runs"; status=1; }
  cmp -s "$tmp/a/$name.wav" "$built/$name.wav" || { echo "$name differs from the built clip"; status=1; }
done
if "$sfxgen" "$tmp/a" NoSuchClip 2>/dev/null; then echo "an unknown clip name was accepted"; status=1; fi
exit $status
