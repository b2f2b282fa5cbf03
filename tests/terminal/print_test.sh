#!/usr/bin/env bash
# Printing in a real terminal on a fixed day (10 March 2026, pinned with on_day): the contact list
# of the print menu and an envelope from the browser's Alt-P, printed to a file and compared byte
# for byte; then a printer command that exits at once, which must bring the DEVICE ERROR window,
# not a crash or a hang, and leave the terminal as it was.
source "$(dirname "$0")/lib.sh"

data="$work/c/quillmar/data"
prn="$work/prn.txt"

pad() { printf "%-${2}s" "$1"; }
rule() { local k; for k in $(seq "$1"); do printf '\304'; done; }

make_drive
{
  contact_record "Acme Tools" "12 Main St" "Springfield" "IL" "62701" "(217) 555-0123" \
    "Ann Acme" "" "" "" "" "03/12/26 Thu" "" ""
  contact_record "Baker Supply" "4 Mill Lane" "Salem" "OR" "97301" "" "" "" "" "" "" "" "" ""
} > "$data/contacts.dat"
# The return address in the settings block, as setup would have stored it.
patch "$work/c/quillmar/quillmar.exe" 94958 "Quill Office"
patch "$work/c/quillmar/quillmar.exe" 95060 "Port Townsend"
patch "$work/c/quillmar/quillmar.exe" 95101 "WA"
patch "$work/c/quillmar/quillmar.exe" 95104 "98368"

start "HOME='$work' QUILLMAR_PRN='$prn' $(on_day '2026-03-10 10:00:00') ./quillmar.exe"
to_main_menu

echo "case: the contact list from the print menu"
keys 4
wait_for "PRINT MENU"
keys 1
{
  printf '\r\r\n\r\n\r\n\r\n\r\n'
  printf '\r\n\r     List of companies in contact database as of 03/10/26 Tue.\r\n\r'
  printf '     '; rule 57; printf '\r\n\r'
  printf '\r\n\r     %sNext: 03/12/26 Thu' "$(pad "Acme Tools" 49)"
  printf '\r\n\r     %s' "$(pad "Baker Supply" 49)"
  printf '\f'
} > "$work/list.txt"
wait_size "$prn" "$(stat -c %s "$work/list.txt")"
expect_file "$prn" "$work/list.txt"
screen | grep -qF "PRINT MENU" || fail "the print menu is not back after the report"

echo "case: an envelope with Alt-P in the browser"
keys Escape
wait_for "MAIN MENU"
keys 1
wait_counter "1/2"
keys M-p
indent="$(pad "" 28)"
{
  cat "$work/list.txt"
  printf '\r\r\n\r\n\r%s' "$(pad "Quill Office" 50)"
  printf '\r\n\r%s' "$(pad "" 50)"
  printf '\r\n\rPort Townsend  WA %s' "$(pad 98368 10)"
  printf '\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r'
  printf '%s%s\r\n\r' "$indent" "$(pad "Ann Acme" 49)"
  printf '%s%s' "$indent" "$(pad "Acme Tools" 49)"
  printf '\r\n\r%s%s' "$indent" "$(pad "12 Main St" 49)"
  printf '\r\n\r%sSpringfield  IL %s' "$indent" "$(pad 62701 10)"
  printf '\f'
} > "$work/expected.txt"
wait_size "$prn" "$(stat -c %s "$work/expected.txt")"
expect_file "$prn" "$work/expected.txt"
keys Escape
wait_for "MAIN MENU"
keys Escape
wait_for "ENDED-0"
stop

# Answers Esc to every DEVICE ERROR window until the print menu stays on the screen by itself.
dismiss_device_errors() {
  local calm=0
  for _ in $(seq 200); do
    if screen | grep -qF "DEVICE ERROR"; then
      calm=0
      keys Escape
    elif screen | grep -qF "PRINT MENU"; then
      calm=$((calm + 1))
      [ "$calm" -ge 5 ] && return 0
    fi
    sleep 0.1
  done
  fail "the DEVICE ERROR windows do not end"
}

echo "case: a printer command that exits at once"
for command in "exit 1" "false"; do
  start "$(saving_modes "HOME='$work' QUILLMAR_PRN='|$command' ./quillmar.exe")"
  to_main_menu
  keys 4
  wait_for "PRINT MENU"
  keys 1
  wait_for "DEVICE ERROR"
  dismiss_device_errors
  keys 1  # the next report meets the fault again: nothing was given up for good
  wait_for "DEVICE ERROR"
  keys c  # retry: a new command, which fails again
  dismiss_device_errors
  keys Escape
  wait_for "MAIN MENU"
  keys Escape
  wait_for "ENDED-0"
  expect_terminal_modes "$command"
  stop
done
echo "PASS"
