#!/usr/bin/env bash
# Runs each fuzz target of tests/fuzz for a fixed time (FUZZ_SECONDS, 30 by default) from its
# seed corpus, on a clang build in build-fuzz/. Skipped when clang++ is missing. A crash, a
# sanitizer report, a leak or a hang fails the run; the input that did it is left in
# build-fuzz/findings/ (add it to the seed corpus once it is fixed).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed, skipped"
  exit 0
fi
seconds=${FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLMAR_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets
mkdir -p build-fuzz/findings
for target in keys help_page records browser; do
  corpus=build-fuzz/corpus/$target  # new inputs go here; the seeds in the tree stay as they are
  mkdir -p "$corpus"
  log=build-fuzz/$target.log
  if ! build-fuzz/tests/fuzz/fuzz_$target -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="build-fuzz/findings/$target-" \
    "$corpus" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
    tail -40 "$log"
    echo "fuzz: $target failed; the input is in build-fuzz/findings/" >&2
    exit 1
  fi
  echo "fuzz: $target: $(grep -E '^Done' "$log")"
done
