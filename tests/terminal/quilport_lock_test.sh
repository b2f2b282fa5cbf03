#!/usr/bin/env bash
# quilport.exe beside a running contact manager: an import into the family quillmar.exe has open
# is refused with status 2 and changes nothing; once the manager has ended, the same import
# goes in.
source "$(dirname "$0")/lib.sh"

data="$work/c/quillmar/data"
make_drive
printf 'Company\r\nNew Company\r\n' > "$work/in.csv"
start "./quillmar.exe"
to_main_menu

set +e
"$QUILPORT_EXE" import csv "$work/in.csv" -d "$data" -f contacts >/dev/null 2>"$work/err"
status=$?
set -e
[ "$status" = 2 ] || fail "an import beside the running manager ended with $status"
grep -q 'family contacts is in use by quillmar.exe' "$work/err" || fail "message: $(cat "$work/err")"
[ ! -e "$data/contacts.dat" ] || fail "the refused import wrote the contact file"

keys Escape
wait_for "ENDED-0"
stop
"$QUILPORT_EXE" import csv "$work/in.csv" -d "$data" -f contacts >/dev/null ||
  fail "the import after the manager ended"
[ "$(head -c 11 "$data/contacts.dat")" = "New Company" ] || fail "the contact is not in"
echo "all cases passed"
