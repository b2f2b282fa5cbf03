#!/usr/bin/env bash
# The event screens in a real terminal on a fixed day (10 March 2026, pinned with on_day): a
# contact typed with a next date of today stores its event from the offered form, today's
# events lists it, the call on it adds notes and a next date with its own event and removes the
# called one. The contact and event files are compared byte for byte with what the keys must
# leave.
source "$(dirname "$0")/lib.sh"

data="$work/c/quillmar/data"

# An event record: date text, company, message.
event_record() { field "$1" 12; field "$2" 49; field "$3" 58; }

make_drive
start "$(on_day '2026-03-10 10:00:00') ./quillmar.exe"
to_main_menu
screen | head -1 | grep -qF "03/10/26 Tue" || fail "the title bar does not show the fixed day"

echo "case: a contact with a next date of today, its event stored from the offered form"
keys 1
wait_for "There are no contacts!"
keys F4
wait_for "ADD CONTACTS"
keys -l "Acme Tools"; keys Enter
keys -l "1 Main St"; keys Enter
keys -l "Springfield"; keys Enter
keys -l "IL"; keys Enter
keys -l "62701"; keys Enter
keys -l "2175551234"             # a whole phone number needs no Enter
keys -l "Ann Lee"; keys Enter
keys Enter Enter                 # no direct number, no fax
keys Tab                         # initial: today
keys Enter                       # written: none
keys Tab                         # next: today, which offers its event
wait_for "ADD EVENT"
showing_soon "Date: 03/10/26 Tue" || fail "the event form does not show the next date"
showing_soon "Company: Acme Tools" || fail "the event form does not show the company"
keys -l "call about the order"; keys Enter
wait_size "$data/contacts.evn" 122
wait_gone "ADD EVENT"
keys Enter                       # last: none
keys -l "First order in May"; keys Enter
wait_size "$data/contacts.dat" 431
keys Escape                      # in the next contact's company: the form ends
wait_counter "1/1"
keys Escape
wait_for "MAIN MENU"

event_record "03/10/26 Tue" "Acme Tools" "Call about the order" > "$work/first.evn"
expect_file "$data/contacts.evn" "$work/first.evn"

echo "case: today's events lists it, and the call on it"
keys 3
wait_for "TODAY'S EVENTS"
wait_counter "1/1"
showing_soon "Call about the order" || fail "the due event is not listed"
showing_soon "03/10/26 Tue   Acme Tools" || fail "the slot does not show date and company"
keys M-c
wait_for "CALL CONTACT"
showing_soon "First order in May" || fail "the call screen does not show the notes"
keys End; keys -l " - rang back"; keys Enter
keys -l "031726"                 # the next date, a week on
wait_for "ADD EVENT"
showing_soon "Date: 03/17/26 Tue" || fail "the call's event form does not show the next date"
keys -l "send the quote"; keys Enter
# The only due event has been dealt with: the screen closes by itself.
wait_gone "TODAY'S EVENTS"
wait_for "MAIN MENU"
keys Escape
wait_for "ENDED-0"

contact_record "Acme Tools" "1 Main St" "Springfield" "IL" "62701" "(217) 555-1234" "Ann Lee" \
  "" "" "03/10/26 Tue" "" "03/17/26 Tue" "03/10/26 Tue" "First order in May - rang back" \
  > "$work/expected.dat"
event_record "03/17/26 Tue" "Acme Tools" "Send the quote" > "$work/expected.evn"
printf '%-49s\r\r\n' "Acme Tools" > "$work/expected.lst"
expect_file "$data/contacts.dat" "$work/expected.dat"
expect_file "$data/contacts.evn" "$work/expected.evn"
expect_file "$data/contacts.lst" "$work/expected.lst"
[ -e "$data/temp.tmp" ] && [ ! -s "$data/temp.tmp" ] || fail "temp.tmp is not left empty"
echo "all cases passed"
