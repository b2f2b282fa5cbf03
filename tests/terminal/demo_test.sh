#!/usr/bin/env bash
# The demo family that `./run.sh --demo` makes: scripts/demo_family.sh run on a pinned day, then
# the contact manager on that day switched to DEMO, its contacts and its due events (the ones
# of earlier days and of that day, not the next day's); a second run, and a DEMO of events only,
# are left as they are.
source "$(dirname "$0")/lib.sh"

demo_script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/demo_family.sh"
program_dir="$work/c/quillmar"
data="$program_dir/data"
# A Thursday two days after a leap day: the overdue events fall in February, one on the 29th.
day='2028-03-02 10:00:00'

make_drive
cp "$QUILPORT_EXE" "$program_dir/quilport.exe"

echo "case: the demo family laid out on a pinned day"
run_script_on_day "$day" "$demo_script" "$program_dir" >"$work/out.txt" 2>"$work/err.txt" ||
  fail "the demo script failed: $(cat "$work/err.txt")"
[ -s "$data/demo.dat" ] && [ -s "$data/demo.evn" ] && [ -s "$data/demo.lst" ] ||
  fail "no demo family: $(ls -a "$data")"
[ -z "$(find "$data" -name '.demo-*')" ] || fail "the script left its working directory behind"
cp "$data/demo.dat" "$work/demo.dat"
cp "$data/demo.evn" "$work/demo.evn"

start "$(on_day "$day") ./quillmar.exe"
to_main_menu
keys 5
wait_for "OTHER OPTIONS"
keys 1
wait_for "SELECT NEW DATAFILE"
wait_for "DEMO"
keys End                         # DEMO is the last name of the list
keys Enter
wait_for "4 - Contact Author"
keys Escape
wait_for "MAIN MENU"

echo "case: the browser holds the thirty companies"
keys 1
wait_counter "1/30"
keys Escape
wait_for "MAIN MENU"

echo "case: today's events lists the overdue ones and today's"
keys 3
wait_for "TODAY'S EVENTS"
wait_counter "1/8"
showing_soon "02/19/28 Sat   Zürcher Uhrwerk" || fail "the oldest overdue event is not first"
showing_soon "Chase the unpaid invoice for the clock movements" || fail "its comment is not shown"
showing_soon "02/29/28 Tue   Señora Peña Imports" || fail "the overdue event of the leap day is not listed"
showing_soon "03/02/28 Thu   Café Lumière" || fail "the first of today's events is not listed"
showing_soon "Call Hélène about the espresso machine order" || fail "today's comment is not shown"
keys End
wait_counter "8/8"
showing_soon "03/02/28 Thu   Crème Brûlée Catering" || fail "the last of today's events is not due"
not_showing "Niño Dorado Toys" || fail "tomorrow's event is listed as due"
keys Escape
wait_gone "TODAY'S EVENTS"
wait_for "MAIN MENU"
keys Escape
wait_for "ENDED-0"
stop

echo "case: a second run, on another day, leaves the demo family as it is"
run_script_on_day '2028-03-20 10:00:00' "$demo_script" "$program_dir" >"$work/out.txt" 2>"$work/err.txt" ||
  fail "the second run failed: $(cat "$work/err.txt")"
[ "$(wc -l <"$work/out.txt")" = 1 ] && grep -q "already" "$work/out.txt" ||
  fail "the second run does not say in one line that DEMO is there: $(cat "$work/out.txt")"
expect_file "$data/demo.dat" "$work/demo.dat"
expect_file "$data/demo.evn" "$work/demo.evn"

echo "case: a DEMO of events alone is not laid over"
rm "$data"/demo.*
cp "$work/demo.evn" "$data/DEMO.EVN"
run_script_on_day "$day" "$demo_script" "$program_dir" >"$work/out.txt" 2>"$work/err.txt" ||
  fail "the run beside an event file failed: $(cat "$work/err.txt")"
[ -z "$(find "$data" -iname 'demo.dat')" ] || fail "contacts were laid beside the existing events"
expect_file "$data/DEMO.EVN" "$work/demo.evn"
echo "all cases passed"
