#!/usr/bin/env bash
# The event checker as a user runs it, with its output going to a file: the usage, the
# remembered directory as shipped and as patched into the program file, remembering a new one
# (and not rewriting the file for the same one), an invalid directory, the due-event scan, and a
# reader that has gone.
source "$(dirname "$0")/lib.sh"

program="$work/c/quillmar/quilnote.exe"
out="$work/out.txt"

# A drive C: with the checker in c:\quillmar\ and the empty data directory c:\quillmar\data.
make_checker_drive() {
  rm -rf "$work/c"
  mkdir -p "$work/c/quillmar/data"
  cp "$QUILNOTE_EXE" "$program"
}

# Every run is on one fixed day, so that 12/31/93, the last day the two-digit years reach, is
# never due.
day='2026-03-10 10:00:00'
yesterday=03/09/26

# Runs the checker with the arguments given, standard output into $out and standard error into
# $err; fails unless it ends 0.
err="$work/err.txt"
run() {
  (cd "$work" && QUILLMAR_DRIVE_C="$work/c" run_on_day "$day" "$program" "$@" >"$out" 2>"$err" </dev/null) ||
    fail "the checker ended with status $?"
}

expect_output() {
  printf '%b' "$1" | cmp -s - "$out" || fail "output was: $(od -c "$out" | head -20)"
}

# The 99 bytes a remembered directory takes: the text, its NUL and blanks.
remembered_field() { printf '%s\0' "$1"; printf "%$((98 - ${#1}))s" ""; }
slot_bytes() { dd if="$program" bs=1 skip=20832 count=99 status=none; }

# An event record dated MM/DD/YY: the date with a weekday, the company and the comment.
event_record() { printf '%s Mon\0%-49s\0%-58s\0' "$1" "$2" "call back"; }

hint='Type quilnote -h for instructions\n'
usage='\nUSAGE: quilnote [-h] [directory]\n\n-h\n  help option which displays this\ndirectory\n  specifies which directory to search for the Quillmar data files.  If\n  omitted, searches the last directory specified.  c:\\quillmar\\data\n  is the default.\n'

echo "case: usage for -h, -x and /?"
make_checker_drive
for option in -h -x /?; do
  run "$option"
  expect_output "$usage"
done

echo "case: the shipped remembered directory"
make_checker_drive
run
expect_output "$hint"
rm -r "$work/c/quillmar/data"
run
expect_output "$hint\\nERROR: invalid directory specified.\\n"

echo "case: a remembered directory patched into the program file is searched"
make_checker_drive
mkdir -p "$work/c/patched"
event_record 12/31/93 ACME >"$work/c/patched/acme.evn"
remembered_field 'c:\patched' | dd of="$program" bs=1 seek=20832 conv=notrunc status=none
run
expect_output "${hint}Checking acme.evn\\n\\r"

echo "case: a new directory is remembered, the same one is not written again"
make_checker_drive
mkdir -p "$work/c/other"
: >"$work/c/other/empty.evn"
run 'c:\other'
expect_output "${hint}Checking empty.evn\\n\\r"
remembered_field 'c:\other' | cmp -s - <(slot_bytes) || fail "c:\\other not remembered"
run
expect_output "${hint}Checking empty.evn\\n\\r"
before=$(stat -c '%i %Y' "$program")
cp "$program" "$work/before.exe"
run 'c:\other'
[ "$(stat -c '%i %Y' "$program")" = "$before" ] || fail "the program file was rewritten"
cmp -s "$program" "$work/before.exe" || fail "the program file changed"
"$SETTINGS_CHECK" verify quilnote.exe "$work/before.exe" 2>/dev/null &&
  fail "the build check missed the remembered directory"

echo "case: an invalid directory leaves the remembered one"
run 'c:\nowhere'
expect_output "$hint\\nERROR: invalid directory specified.\\n"
remembered_field 'c:\other' | cmp -s - <(slot_bytes) || fail "the remembered directory changed"

echo "case: a host path is searched and remembered"
make_checker_drive
mkdir -p "$work/host dir"
: >"$work/host dir/x.EVN"
run "$work/host dir"
expect_output "${hint}Checking x.EVN\\n\\r"
remembered_field "$work/host dir" | cmp -s - <(slot_bytes) || fail "the host path not remembered"

echo "case: started through the PATH and a link, it remembers in its own file"
make_checker_drive
mkdir -p "$work/bin" "$work/c/linked"
ln -s "$program" "$work/bin/qn"
(cd "$work" && PATH="$work/bin:$PATH" QUILLMAR_DRIVE_C="$work/c" run_on_day "$day" qn 'c:\linked' >"$out" </dev/null) ||
  fail "the linked checker failed"
remembered_field 'c:\linked' | cmp -s - <(slot_bytes) || fail "the program file was not the one written"
[ -L "$work/bin/qn" ] || fail "the link was replaced"

echo "case: a program directory it may not write keeps the directory, the scan goes on"
make_checker_drive
mkdir -p "$work/c/other"
: >"$work/c/other/x.evn"
chmod 555 "$work/c/quillmar"
run 'c:\other'
chmod 755 "$work/c/quillmar"
expect_output "${hint}Checking x.evn\\n\\r"
remembered_field 'c:\quillmar\data' | cmp -s - <(slot_bytes) || fail "the directory was remembered"
grep -qF 'quilnote: c:\other is searched but not remembered: this user may not change' "$err" ||
  fail "standard error did not say why: $(cat "$err")"

echo "case: a due event is told as plain lines when nobody is at a terminal"
make_checker_drive
{ event_record 12/31/93 LATER; event_record "$yesterday" ACME; } >"$work/c/quillmar/data/work.evn"
run
expect_output "${hint}Checking work.evn\\n\\rQ u i l l m a r -- Event Checker\\n\\n You have events waiting to be taken\\n care of in the file work.\\n\\n In addition, there may be events that\\n need attending to in other files.\\n"

echo "case: a reader that has gone ends the checker quietly with status 0"
# A pipe whose only reader is closed before the checker writes its first line. The signal is
# set to its default for the checker, as a shell started from a terminal leaves it.
make_checker_drive
mkfifo "$work/pipe"
exec 4<>"$work/pipe" 5>"$work/pipe"
exec 4<&-
status=0
pinned_env "$day"
(cd "$work" && QUILLMAR_DRIVE_C="$work/c" env --default-signal=PIPE "${pinned[@]}" "$program" \
  >&5 2>"$work/err.txt" </dev/null) || status=$?
exec 5>&-
[ "$status" = 0 ] || fail "the checker ended with status $status"
[ ! -s "$work/err.txt" ] || fail "the checker said: $(cat "$work/err.txt")"

echo "all cases passed"
