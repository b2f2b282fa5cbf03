#!/usr/bin/env bash
# The whole test run again, unit, screen and terminal tests, on a build with AddressSanitizer
# and UndefinedBehaviorSanitizer in build-sanitize/: any invalid read or write, leak or undefined
# behaviour fails the test that met it.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  -DQUILLMAR_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)"
# faketime preloads itself in front of the sanitizer's runtime, which the link-order check
# would refuse; the preload intercepts only the clock.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan_suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"
