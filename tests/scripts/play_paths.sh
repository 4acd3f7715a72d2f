#!/usr/bin/env bash
# scripts/play.sh takes the paths it is given from where it was started: a
# copy of it in a stand-in checkout (no install, no build: a cmake and an
# install step that do nothing, a game that records where it ran and what it
# got) is started from another folder.
set -eu
src="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/scripts" "$work/repo/build" "$work/bin" "$work/caller"
cp "$src/scripts/play.sh" "$work/repo/scripts/"
printf '#!/bin/sh\nexit 0\n' > "$work/repo/scripts/install-deps.sh"
printf '#!/bin/sh\nexit 0\n' > "$work/bin/cmake"
printf '#!/bin/sh\npwd > "%s/ran-in"\nprintf "%%s\\n" "$@" > "%s/args"\n' "$work" "$work" > "$work/repo/build/cubedrive"
chmod +x "$work/bin/cmake" "$work/repo/build/cubedrive"
(cd "$work/caller" && PATH="$work/bin:$PATH" bash ../repo/scripts/play.sh --screenshot shot.png --data-dir d)
if [ "$(cat "$work/ran-in")" != "$work/caller" ]; then
  echo "FAIL play.sh ran the game in $(cat "$work/ran-in"), not where it was started ($work/caller)"
  exit 1
fi
if ! grep -qx 'shot.png' "$work/args"; then
  echo "FAIL play.sh did not pass its arguments on as given"; cat "$work/args"; exit 1
fi
echo "ok   play.sh runs the game where it was started, with its arguments as given"
