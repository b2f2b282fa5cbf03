#!/usr/bin/env bash
# Runs each fuzz target of tests/fuzz for a fixed time (FUZZ_SECONDS, 30 by default) from its
# seed corpus, all at once, on a clang build in build-fuzz/. Skipped when clang++ is missing. A
# crash, a sanitizer report, a leak or a hang fails the run; the input that did it is left in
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

# Seeds a target takes besides tests/fuzz/corpus/TARGET: the exchange target starts from every
# file the import tests read, so a fixture added there seeds it without a copy here.
extra_seeds() {
  case $1 in
    exchange) echo tests/data/port ;;
  esac
}

# One target's run; its output goes to build-fuzz/TARGET.log.
fuzz() {
  local target=$1 corpus=build-fuzz/corpus/$1  # new inputs go here; the seeds stay as they are
  mkdir -p "$corpus"
  # shellcheck disable=SC2046  # one word a folder
  build-fuzz/tests/fuzz/fuzz_$target -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="build-fuzz/findings/$target-" \
    "$corpus" "tests/fuzz/corpus/$target" $(extra_seeds "$target") >"build-fuzz/$target.log" 2>&1
}

# The targets run side by side, one process each, so the stage takes one target's time.
targets=(keys help_page records browser exchange)
pids=()
for target in "${targets[@]}"; do
  fuzz "$target" &
  pids+=($!)
done
failed=0
for k in "${!targets[@]}"; do
  target=${targets[k]}
  if wait "${pids[k]}"; then
    echo "fuzz: $target: $(grep -E '^Done' "build-fuzz/$target.log")"
  else
    tail -40 "build-fuzz/$target.log"
    echo "fuzz: $target failed; the input is in build-fuzz/findings/" >&2
    failed=1
  fi
done
exit "$failed"
