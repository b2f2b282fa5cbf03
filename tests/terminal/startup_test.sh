#!/usr/bin/env bash
# The contact manager in a real terminal: title, main menu with colours, help, ending, and the
# terminal given back; settings patched into the program file take effect.
source "$(dirname "$0")/lib.sh"

echo "case: start, help, end"
make_drive
day_before=$(date +%m/%d/%y)
start "$(saving_modes ./quillmar.exe)"
wait_for "Press a key to proceed."
screen | grep -qF "Q u i l l m a r (tm)" || fail "no title window"
# The desktop pattern is light grey on blue; the status line black on light grey.
screen_colours | sed -n 1p | grep -q $'^\e\\[37m\e\\[44m▒▒▒' || fail "no blue desktop"
screen_colours | sed -n 25p | grep -q $'\e\\[47m.*\e\\[30mPress a key' || fail "status line colours"
keys Space
wait_for "MAIN MENU"
# The date is read when the menu is first drawn: the day the program started, or a later one
# when midnight came in between.
title_date=$(screen | head -1 | grep -oE '[0-9]{2}/[0-9]{2}/[0-9]{2} [A-Z][a-z]{2}$' || true)
[ "${title_date% *}" = "$day_before" ] || [ "${title_date% *}" = "$(date +%m/%d/%y)" ] ||
  fail "the title bar shows \"$title_date\", not today's date"
screen | grep -qF "1 - View/Edit Contacts" || fail "no menu items"
screen_colours | sed -n 1p | grep -q $'\e\\[35m' || fail "the title bar notice is not magenta"
keys F1
wait_for "Everything Quillmar does starts here."
keys Escape
wait_gone "Everything Quillmar"     # help ends with Esc
screen | grep -qF "MAIN MENU" || fail "the menu is gone after help"
keys Escape
wait_for "ENDED-0"
expect_terminal_modes
stop

echo "case: family patched to work"
rm -rf "$work/c"
make_drive
patch "$work/c/quillmar/quillmar.exe" 94775 "work    "
head -c 862 /dev/urandom > "$work/c/quillmar/data/work.dat"
start "./quillmar.exe"
to_main_menu
wait_copy "$work/c/quillmar/data/work.bkc" "$work/c/quillmar/data/work.dat"
[ ! -e "$work/c/quillmar/data/contacts.bkc" ] || fail "the default family was used"
keys 0
wait_for "ENDED-0"
stop

echo "case: program directory patched to a missing one"
rm -rf "$work/c"
make_drive
patch "$work/c/quillmar/quillmar.exe" 96961 'c:\nowhere\ '
start "./quillmar.exe"
wait_for "Press a key to proceed."
keys Space
wait_for "ENDED-0"
screen | grep -qF "ERROR!  Program directory is not set correctly.  Please run setup." ||
  fail "no emergency text"

echo "case: the build check finds a changed default"
"$SETTINGS_CHECK" verify quillmar.exe "$QUILLMAR_EXE" >/dev/null || fail "the built program fails its check"
cp "$QUILLMAR_EXE" "$work/patched.exe"
patch "$work/patched.exe" 94670 $'\x07'
if "$SETTINGS_CHECK" verify quillmar.exe "$work/patched.exe" >/dev/null 2>&1; then
  fail "a changed confirm word passed the check"
fi
echo "all cases passed"
