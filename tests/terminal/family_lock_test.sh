#!/usr/bin/env bash
# Two copies of the contact manager on one family in a real terminal: the second one says which
# family is in use, after the screen is given back, and ends with a failing status; the first
# goes on and its contacts are whole; once it has ended the family opens again.
source "$(dirname "$0")/lib.sh"

data="$work/c/quillmar/data"

make_drive
printf '%-49s\0%381s' "Acme Tools" "" > "$data/contacts.dat"  # one contact, 431 bytes
cp "$data/contacts.dat" "$work/before.dat"
start "./quillmar.exe"
to_main_menu

echo "case: a second copy on the same family"
start_second
wait_for_second "Press a key to proceed."
second_keys Space
wait_for_second "ERROR!  The data file CONTACTS is in use by another copy of Quillmar."
wait_for_second "ENDED-1"
cmp -s "$data/contacts.dat" "$work/before.dat" || fail "the second copy changed the contacts"
tmux -L "$socket" kill-session -t "=$second"

echo "case: the first copy goes on"
keys 1
wait_counter "1/1"
at 7 20 "Acme Tools" || fail "the first copy lost its contact"
keys Escape
wait_for "MAIN MENU"
keys Escape
wait_for "ENDED-0"

echo "case: the family opens again once the first copy has ended"
start_second
wait_for_second "Press a key to proceed."
second_keys Space
wait_for_second "MAIN MENU"
second_keys Escape
wait_for_second "ENDED-0"
stop
