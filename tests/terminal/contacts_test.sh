#!/usr/bin/env bash
# The contact screens in a real terminal: two contacts added through the keyboard, stepped
# between, one edited and the other deleted; the contact file and the name list are then
# compared byte for byte with what those keys must leave.
source "$(dirname "$0")/lib.sh"

data="$work/c/quillmar/data"

list_line() { printf '%-49s\r\r\n' "$1"; }

make_drive
start "./quillmar.exe"
to_main_menu
keys 1
wait_for "There are no contacts!"

echo "case: two contacts typed into the add form"
keys F4
wait_for "ADD CONTACTS"
keys -l "Baker Supply"; keys Enter
keys -l "12 Main St"; keys Enter
keys -l "Springfield"; keys Enter
keys -l "IL"; keys Enter
keys -l "62701"; keys Enter
keys -l "2175550123"            # a whole phone number needs no Enter
keys -l "Ann Baker"; keys Enter
keys Enter Enter                # no direct number, no fax
keys -l "030495"                # a whole date needs no Enter either
keys Enter Enter Enter          # written, next (none: no event), last
keys -l "Good customer"; keys Enter
wait_size "$data/contacts.dat" 431
keys -l "Acme Tools"
for _ in $(seq 14); do keys Enter; done
wait_size "$data/contacts.dat" 862
keys Escape
wait_counter "1/2"
wait_at 7 20 "Acme Tools"         # the company field: the contact stored last

contact_record "Acme Tools" "" "" "" "" "" "" "" "" "" "" "" "" "" > "$work/acme.dat"
contact_record "Baker Supply" "12 Main St" "Springfield" "IL" "62701" "(217) 555-0123" \
  "Ann Baker" "" "" "03/04/95 Sat" "" "" "" "Good customer" > "$work/baker.dat"
cat "$work/acme.dat" "$work/baker.dat" > "$work/expected.dat"
{ list_line "Acme Tools"; list_line "Baker Supply"; } > "$work/expected.lst"
expect_file "$data/contacts.dat" "$work/expected.dat"
expect_file "$data/contacts.lst" "$work/expected.lst"

echo "case: stepping"
keys Down
wait_counter "2/2"
at 7 20 "Baker Supply" || fail "Down does not show the second contact"
wait_for "(217) 555-0123"         # the lower fields follow once no key is waiting
keys Up
wait_counter "1/2"
keys Down
wait_counter "2/2"

echo "case: F8 edits the street and the area code"
keys F8
wait_for "Cancel Edit"
keys Enter                                  # company kept
keys -l "Suite 4, "; keys Enter             # inserted before the street
keys Enter Enter Enter                      # city, state, zip
keys 3 Enter                                # the area code's first digit
for _ in $(seq 8); do keys Enter; done      # contact, direct, fax, four dates, notes
wait_for "ALT-List"
wait_for "Suite 4, 12 Main St"        # the edited street
wait_for "(317) 555-0123"             # the edited area code
counter_is "2/2" || fail "the edit moved the contact"

echo "case: F12 and y delete the other contact"
keys Up
wait_counter "1/2"
keys F12
wait_for "Delete Record"
keys y
wait_counter "1/1"
at 7 20 "Baker Supply" || fail "the remaining contact is not shown"
keys Escape
wait_for "MAIN MENU"
keys Escape
wait_for "ENDED-0"

contact_record "Baker Supply" "Suite 4, 12 Main St" "Springfield" "IL" "62701" "(317) 555-0123" \
  "Ann Baker" "" "" "03/04/95 Sat" "" "" "" "Good customer" > "$work/expected.dat"
list_line "Baker Supply" > "$work/expected.lst"
[ "$(stat -c %s "$work/expected.dat")" = 431 ] || fail "the expected record is not 431 bytes"
expect_file "$data/contacts.dat" "$work/expected.dat"
expect_file "$data/contacts.lst" "$work/expected.lst"
expect_file "$data/contacts.bkc" "$work/expected.dat"
[ -e "$data/temp.tmp" ] && [ ! -s "$data/temp.tmp" ] || fail "temp.tmp is not left empty"
stop
echo "all cases passed"
