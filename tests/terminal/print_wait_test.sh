#!/usr/bin/env bash
# A report shows what it does while a slow printer holds it up: with a printer command that
# waits until this test lets it go (it reads a FIFO), "Printing list of all contacts..." must be
# on the screen while the command runs, and a key typed meanwhile stays in the type-ahead, to be
# acted on once the report is done.
source "$(dirname "$0")/lib.sh"

data="$work/c/quillmar/data"
make_drive
contact_record "Acme Tools" > "$data/contacts.dat"
mkfifo "$work/release"

start "HOME='$work' QUILLMAR_PRN='|cat > \"$work/out.txt\"; read go < \"$work/release\"' ./quillmar.exe"
to_main_menu
keys 4
wait_for "PRINT MENU"
keys 1
wait_at 25 1 " Printing list of all contacts..."
keys Escape  # typed while the printer holds the report up
showing "PRINT MENU" || fail "the print menu left while the report was printing"
echo go > "$work/release"
wait_for "MAIN MENU"  # the Esc, read once the report was done, left the print menu
grep -qF "Acme Tools" "$work/out.txt" || fail "the command was not given the list"
keys Escape
wait_for "ENDED-0"
echo "PASS"
