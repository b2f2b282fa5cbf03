#!/usr/bin/env bash
# Data families in a real terminal: a new family typed on the select screen gets a contact of
# its own, the program switches back to the first family, which is as it was, and the new
# family is deleted again; a family that a second copy holds is neither switched to nor deleted.
# The data directory is checked file by file after each step.
source "$(dirname "$0")/lib.sh"

data="$work/c/quillmar/data"

family_record() { printf '%-49s\r\n' "$1"; }

listing() { (cd "$data" && ls | tr '\n' ' '); }
listing_is() { [ "$(listing)" = "$1" ]; }

# The main menu's backup takes its name after the menu is drawn: the listing is waited for.
expect_listing() {
  poll 200 listing_is "$1" || fail "the data directory holds: $(listing)
expected: $1"
}

make_drive
contact_record "Old Friend" > "$data/contacts.dat"
cp "$data/contacts.dat" "$work/old.dat"

start "./quillmar.exe"
to_main_menu

echo "case: a new family typed on the select screen"
keys 5
wait_for "OTHER OPTIONS"
keys 1
wait_for "SELECT NEW DATAFILE"
screen | grep -qF "CONTACTS" || fail "the select screen does not list CONTACTS"
keys -l "projects"
wait_for "PROJECTS"
keys Enter
wait_gone "SELECT NEW DATAFILE"
wait_for "4 - Contact Author"
keys Escape
wait_for "MAIN MENU"
keys 1
wait_for "There are no contacts!"

echo "case: a contact of the new family"
keys F4
wait_for "ADD CONTACTS"
keys -l "Zed Works"
for _ in $(seq 14); do keys Enter; done
wait_size "$data/projects.dat" 431
keys Escape
wait_counter "1/1"
at 7 20 "Zed Works" || fail "the browser does not show the new family's contact"
keys Escape
wait_for "MAIN MENU"
contact_record "Zed Works" > "$work/zed.dat"
expect_file "$data/projects.dat" "$work/zed.dat"
expect_file "$data/contacts.dat" "$work/old.dat"

echo "case: back to the first family"
keys 5
wait_for "OTHER OPTIONS"
keys 1
wait_for "SELECT NEW DATAFILE"
wait_for "PROJECTS"
keys Enter                     # the first of the list: CONTACTS
wait_gone "SELECT NEW DATAFILE"
wait_for "4 - Contact Author"
{ family_record CONTACTS; family_record PROJECTS; } > "$work/families"
expect_file "$data/families" "$work/families"
keys Escape
wait_for "MAIN MENU"
keys 1
wait_counter "1/1"
at 7 20 "Old Friend" || fail "the first family does not show its one contact"
keys Escape
wait_for "MAIN MENU"
expect_listing "contacts.bkc contacts.dat contacts.lck contacts.lst families families.tmp projects.bkc projects.dat projects.lck projects.lst temp.tmp "
expect_file "$data/contacts.dat" "$work/old.dat"
expect_file "$data/projects.dat" "$work/zed.dat"

echo "case: the new family deleted, N first"
keys 5
wait_for "OTHER OPTIONS"
keys 2
wait_for "Select the datafile to delete:"
keys Down Enter
wait_for "Delete Files"
keys n
wait_gone "Select the datafile to delete:"
wait_for "4 - Contact Author"
[ -e "$data/projects.dat" ] || fail "N deleted the family"
keys 2
wait_for "Select the datafile to delete:"
keys Down Enter
wait_for "Delete Files"
keys y
wait_gone "Select the datafile to delete:"
wait_for "4 - Contact Author"
expect_listing "contacts.bkc contacts.dat contacts.lck contacts.lst families families.tmp projects.lck temp.tmp "
expect_file "$data/contacts.dat" "$work/old.dat"

echo "case: a family that a second copy holds is neither switched to nor deleted"
keys 1
wait_for "SELECT NEW DATAFILE"
keys -l "second"
keys Enter
wait_gone "SELECT NEW DATAFILE"
# The switch is done once the new family holds its lock and the options menu is back with its
# own legend: the second copy is started only then, so it never meets the first mid-switch.
poll 200 test -e "$data/second.lck" || fail "the new family was not opened"
wait_at 25 2 "Esc Main Menu"
wait_for "4 - Contact Author"
start_second
wait_for_second "Press a key to proceed."
second_keys Space
wait_for_second "MAIN MENU"
keys 1
wait_for "SELECT NEW DATAFILE"
keys Enter                     # CONTACTS, the second copy's family
wait_for "The data file CONTACTS is in use by another copy"
keys x
wait_gone "The data file CONTACTS is in use by another copy"
wait_for "4 - Contact Author"
keys 2
wait_for "Select the datafile to delete:"
keys Enter y
wait_for "Nothing has been deleted."
keys x
wait_gone "Nothing has been deleted."
wait_for "4 - Contact Author"
expect_file "$data/contacts.dat" "$work/old.dat"
second_keys Escape
wait_for_second "ENDED-0"
keys Escape
wait_for "MAIN MENU"
keys Escape
wait_for "ENDED-0"
expect_listing "contacts.bkc contacts.dat contacts.lck contacts.lst families families.tmp projects.lck second.bkc second.lck second.lst temp.tmp "
stop
echo "all cases passed"
