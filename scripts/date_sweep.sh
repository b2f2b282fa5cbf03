#!/usr/bin/env bash
# The screen and terminal tests of build/ once more at each of a few hard dates, under an outer
# faketime: a test that depends on the date must hold on all of them. Each date is chosen for
# what it catches:
#   2027-01-12            its mm/dd/yy, 01/12/27, holds the record counters "1/1" and "1/2"
#   2027-12-31            the last day of a year
#   2028-02-29            the leap day
#   2093-12-31            the last day the two-digit years reach
#   2027-02-28 23:59:55   seconds before midnight, and the month's end: the date turns mid-run
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
# Only the clock moves: libfaketime would also shift the file times that some calls of the stat
# family report and not others (fstat, not fstatat), so one file would seem to change between
# two looks at it.
export NO_FAKE_STAT=1
dates=('2027-01-12 10:00:00' '2027-12-31 10:00:00' '2028-02-29 10:00:00' '2093-12-31 10:00:00'
  '2027-02-28 23:59:55')
for day in "${dates[@]}"; do
  echo "date sweep: $day"
  faketime "$day" ctest --test-dir "$build" -L 'screen|terminal' --output-on-failure \
    -j"$(nproc)" >"$build/date-sweep.log" 2>&1 || { tail -60 "$build/date-sweep.log"; exit 1; }
  grep -E 'tests passed' "$build/date-sweep.log"
done
