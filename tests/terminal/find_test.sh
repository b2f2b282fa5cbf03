#!/usr/bin/env bash
# Alt-F in the real program: in the browser a text typed in the find window, without its accent,
# finds the next contact holding it, again from the last text, round past the last contact;
# digits find a phone number; "Not found!" comes and goes; in the event list the same over the
# events. Neither screen writes a byte of the family.
source "$(dirname "$0")/lib.sh"

data="$work/c/quillmar/data"
make_drive
{
  contact_record "Acme Tools" "14 Harbor Road" "Portland" "ME" "04101" "(207) 555-0142"
  contact_record $'Bell M\x81ller' "2 Bell Lane" "Bern" "" "" "(207) 555-0150"
  contact_record "Carr" "3 Carr Road" "Springfield" "IL" "62701" "(217) 555-0123"
  contact_record $'M\x81ller GmbH' "4 Ring" "Berlin" "" "" "(207) 555-0160"
} >"$data/contacts.dat"
event_record() { field "$1" 12; field "$2" 49; field "$3" 58; }
{
  event_record "01/05/26 Mon" "Acme Tools" "Call about the order"
  event_record "01/09/26 Fri" "Carr" "Ask for the catalogue"
  event_record "02/14/26 Sat" "Carr" "Send invoice 4711"
} >"$data/contacts.evn"
before=$(md5sum "$data/contacts.dat" "$data/contacts.evn")

start "./quillmar.exe"
to_main_menu
keys 1
wait_counter "1/4"
keys M-f
wait_at 12 16 "Find: "
wait_at 25 1 " Esc Cancel  Enter Find"
keys -l "muller"
keys Enter
wait_counter "2/4"
wait_at 7 20 "Bell Müller"
keys M-f
wait_at 12 22 "Muller  "        # the last text again (its first letter a capital, as typed)
keys Enter
wait_counter "4/4"
wait_at 7 20 "Müller GmbH"
keys M-f
wait_at 12 22 "Muller  "
keys Enter
wait_counter "2/4"               # round past the last
keys M-f
wait_at 12 22 "Muller  "
keys C-End
keys -l "2175550123"
keys Enter
wait_counter "3/4"
wait_at 7 20 "Carr  "
wait_at 10 20 "(217) 555-0123"
keys M-f
wait_at 12 22 "2175550123"
keys C-End
keys -l "zeta"
keys Enter
wait_at 13 28 "Not found!"
keys Space
wait_at 25 1 " Esc Menu"
at 13 28 "Not found!" && fail "the notice stayed"
wait_counter "3/4"
keys Escape
wait_for "MAIN MENU"

keys 2
wait_counter "1/3"
keys M-f
wait_at 12 16 "Find: "
keys C-End
keys -l "INVOICE"
keys Enter
wait_counter "3/3"
wait_at 13 11 "02/14/26 Sat   Carr"  # the third slot
keys Escape
wait_for "MAIN MENU"
keys Escape
wait_for "ENDED-0"
stop

[ "$before" = "$(md5sum "$data/contacts.dat" "$data/contacts.evn")" ] ||
  fail "a find changed the family's files"
echo "all cases passed"
