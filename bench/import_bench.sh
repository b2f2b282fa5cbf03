#!/usr/bin/env bash
# quilport.exe import of 70,000 cards into an empty family and into a family that already holds
# 70,000, each the median of 3 runs, with the ratio of the two and the peak memory of each
# beside the size of the file and the family. Run from the top directory after a Release build:
#   bench/import_bench.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build-release}
quilport="$build/quilport/quilport.exe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# N cards in quilport's own CSV layout, companies from FIRST on: "Company 0000123, Inc."
cards() {
  awk -v first="$1" -v n="$2" 'BEGIN {
    printf "Company,Business City,Business Phone\r\n"
    for (k = first; k < first + n; k++)
      printf "Company %07d Inc.,City %d,(212) 555-%04d\r\n", k * 7919 % 10000019, k, k % 10000
  }'
}
cards 0 70000 >"$work/first.csv"
cards 70000 70000 >"$work/second.csv"

# The wall time in milliseconds and the peak memory in kB of one import into a copy of $1.
import_into() {
  rm -rf "$work/data" && mkdir "$work/data"
  [ -n "$1" ] && cp "$1"/* "$work/data/"
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/rss" "$quilport" import csv "$2" -d "$work/data" -f f >/dev/null
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $(cat "$work/rss")"
}
median() { sort -n | sed -n 2p; }

import_into "" "$work/first.csv" >/dev/null
mkdir "$work/full" && cp "$work/data"/* "$work/full/"
empty=$(for _ in 1 2 3; do import_into "" "$work/second.csv"; done | sort -n | sed -n 2p)
full=$(for _ in 1 2 3; do import_into "$work/full" "$work/second.csv"; done | sort -n | sed -n 2p)
file_kb=$(($(stat -c %s "$work/second.csv") / 1024))
family_kb=$(($(stat -c %s "$work/full/f.dat") / 1024))
printf '%-40s %8s %10s\n' "70,000 cards (file $file_kb kB)" "ms" "peak kB"
printf '%-40s %8s %10s\n' "into an empty family" ${empty}
printf '%-40s %8s %10s\n' "into a family of 70,000 ($family_kb kB)" ${full}
awk -v a="${empty%% *}" -v b="${full%% *}" 'BEGIN { printf "ratio: %.2f\n", b / a }'
