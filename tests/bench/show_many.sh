#!/bin/bash
# mola-cli show over N images (default 1000): one process for all of them
# against the shell loop of one process per image, in the same run; prints
# both times and the ratio.
# Usage: show_many.sh <mola-cli> [N]
set -u
CLI=$(realpath "$1") N=${2:-1000}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
cd "$WORK" || exit 1
for ((i = 0; i < N; i++)); do head -c 2048 /dev/urandom >"img$i.k71"; done
now() { date +%s.%N; }
for json in "" --json; do
  t0=$(now)
  "$CLI" show $json img*.k71 >one.txt
  t1=$(now)
  for f in img*.k71; do "$CLI" show $json "$f"; done >loop.txt
  t2=$(now)
  awk -v n="$N" -v j="${json:-text}" -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN {
    printf "show %-6s %d images: one run %.3f s, shell loop %.3f s, loop/one %.1fx\n", j, n, b - a, c - b, (c - b) / (b - a) }'
done
