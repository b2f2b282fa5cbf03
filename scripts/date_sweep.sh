#!/usr/bin/env bash
# The screen and terminal tests of build/ once more at each of a few hard dates, under an outer
# libfaketime: a test that depends on the date must hold on all of them. Each date is chosen for
# what it catches:
#   2027-01-12            its mm/dd/yy, 01/12/27, holds the record counters "1/1" and "1/2"
#   2027-12-31            the last day of a year
#   2028-02-29            the leap day
#   2093-12-31            the last day the two-digit years reach
#   2027-02-28 23:59:55   seconds before midnight, and the month's end: the date turns mid-run
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
dates=('2027-01-12 10:00:00' '2027-12-31 10:00:00' '2028-02-29 10:00:00' '2093-12-31 10:00:00'
  '2027-02-28 23:59:55')
# libfaketime is preloaded directly, not through the faketime wrapper, whose semaphore is named
# by its process number and fails ("sem_open: File exists") where a killed run left one behind.
# Each process's clock starts at the date as it starts.
faketime_lib=$(find /usr/lib -path '*/faketime/libfaketime.so.1' -print -quit)
[ -n "$faketime_lib" ] || { echo "date sweep: libfaketime is not installed" >&2; exit 1; }
for day in "${dates[@]}"; do
  echo "date sweep: $day"
  env -u FAKETIME_SHARED FAKETIME="@$day" LD_PRELOAD="$faketime_lib" ctest --test-dir "$build" -L 'screen|terminal' --output-on-failure \
    -j"$(nproc)" >"$build/date-sweep.log" 2>&1 || { tail -60 "$build/date-sweep.log"; exit 1; }
  grep -E 'tests passed' "$build/date-sweep.log"
done
