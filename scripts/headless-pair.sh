#!/bin/bash
# Headless autoplay speed of two builds, measured together: both binaries run
# at once on two pinned cores, swapping cores each round, and the figure is
# simulated seconds per CPU second (seed 7). Prints each side's median and
# best and the median ratio NEW / OLD with its range.
#
#   scripts/headless-pair.sh ROUNDS SECONDS OLD/cubedrive NEW/cubedrive [CORE_A CORE_B]
#
# Each binary must sit in its build directory (its assets are found there).
set -euo pipefail
usage() { sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; }
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  -*) echo "headless-pair: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
if [ $# -lt 4 ]; then
  usage >&2
  exit 2
fi
rounds=$1 seconds=$2 old=$3 new=$4 core_a=${5:-5} core_b=${6:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

one() {  # core binary timefile
  local data
  data=$(mktemp -d -p "$work")
  /usr/bin/time -f "%U %S" -o "$3" taskset -c "$1" "$2" --headless --autoplay --seed 7 \
    --fixed-dt 0.016666667 --seconds "$seconds" --log-level warning --data-dir "$data" > /dev/null 2>&1
}

for r in $(seq "$rounds"); do
  if [ $((r % 2)) = 1 ]; then ca=$core_a cb=$core_b; else ca=$core_b cb=$core_a; fi
  one "$ca" "$old" "$work/old.t" &
  one "$cb" "$new" "$work/new.t"
  wait
  a=$(awk -v s="$seconds" '{printf "%.1f", s / ($1 + $2)}' "$work/old.t")
  b=$(awk -v s="$seconds" '{printf "%.1f", s / ($1 + $2)}' "$work/new.t")
  echo "round $r: old $a new $b"
  echo "$a $b" >> "$work/all"
done
median() { sort -n | awk '{v[NR] = $1} END {printf "median %.3g best %.3g (%.3g-%.3g)", v[int((NR + 1) / 2)], v[NR], v[1], v[NR]}'; }
echo "old: $(awk '{print $1}' "$work/all" | median)"
echo "new: $(awk '{print $2}' "$work/all" | median)"
echo "new / old: $(awk '{print $2 / $1}' "$work/all" | median)"
