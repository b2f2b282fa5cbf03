#!/usr/bin/env bash
# Every program under the terminal types people use: the contact manager's title and main menu,
# setup's menu and the checker's prompt and plain lines, each started after a line of the
# shell's own. A type the terminfo database knows shows the first screen and takes the keys; a
# type with an alternate screen gives the shell's screen back, one without it is left cleared
# or, for the checker, as it was around the window; the terminal modes are the shell's again.
# TERM=dumb and a type the database does not know get their fallbacks: a message, or the screen
# drawn as for ansi with a notice. Then setup with its standard output in a file, and a
# termination signal under a type whose capabilities carry padding.
source "$(dirname "$0")/lib.sh"

day=$checker_day

# The three programs in c:\quillmar\, a due event in the data directory.
make_program_drive() {
  make_due_event_drive
  cp "$SETUP_EXE" "$work/c/quillmar/setup.exe"
}

# Starts program $2 under TERM=$1 after the shell's line, its clock pinned; the modes after it
# are kept for expect_terminal_modes.
start_under() {
  start "$(saving_modes "echo BEFORE-LINE; QUILLMAR_DRIVE_C='$work/c' TERM=$1 $(on_day "$day") $2")"
}

# True when the text stands on the screen, a line the terminal wrapped taken as one.
showing_line() { tmux -L "$socket" capture-pane -p -J -t "$(pane_of t)" | grep -qF -- "$1"; }

wait_ended() {
  poll 200 showing "ENDED-" || true
  showing "ENDED-$1" || fail "did not end with status $1"
}

# The shell's line is back where the type has an alternate screen; the program's screen has gone
# in any case; no capability's padding ("$<5>") was ever printed.
given_back() {
  local type=$1 gone=$2
  case $type in
    linux | vt220 | ansi | vt100 | no-such-terminal) ;;
    *) showing "BEFORE-LINE" || fail "TERM=$type: the shell's line is gone" ;;
  esac
  not_showing "$gone" || fail "TERM=$type: \"$gone\" is still on the screen"
  not_showing '$<' || fail "TERM=$type: padding printed as text"
  [ -z "${notice:-}" ] || showing_line "$notice" || fail "TERM=$type: no notice \"$notice\""
  expect_terminal_modes "TERM=$type"
}

# Types with colours show the blue desktop; the others show it as plain text.
coloured() { case $1 in vt220 | vt100) return 1 ;; *) return 0 ;; esac; }

manager_under() {
  local type=$1
  start_under "$type" ./quillmar.exe
  wait_for "Press a key to proceed."
  at 1 1 "▒▒▒▒" || at 2 1 "▒▒▒▒" || fail "TERM=$type: no desktop"
  if coloured "$type"; then
    screen_colours | sed -n 1p | grep -q $'\e\\[44m' || fail "TERM=$type: the desktop is not blue"
  fi
  keys Space
  wait_for "1 - View/Edit Contacts"
  keys F1
  wait_for "Everything Quillmar does starts here."
  keys Escape
  wait_gone "Everything Quillmar does starts here."
  keys Escape
  wait_ended 0
  given_back "$type" "1 - View/Edit Contacts"
  stop
}

# Esc in setup's menu, N to saving and Y to leaving without it.
leave_setup_unsaved() {
  keys Escape
  wait_for "Save configuration? (Y/N)"
  keys n
  wait_for "configuration? (Y/N)"
  keys y
  wait_ended 0
}

setup_under() {
  local type=$1
  start_under "$type" ./setup.exe
  wait_for "SETUP -- Menu"
  keys 2
  wait_for "CHANGE SETUP -- Program Options"
  keys Down Space
  wait_for "Type in complete path for new directory, including drive."
  keys Escape
  wait_gone "Type in complete path for new directory, including drive."
  keys Escape
  wait_gone "CHANGE SETUP -- Program Options"
  leave_setup_unsaved
  given_back "$type" "SETUP -- Menu"
  stop
}

# The prompt over the checker's plain lines; N takes it away and leaves the lines.
checker_under() {
  local type=$1
  start_under "$type" ./quilnote.exe
  wait_for "Should I run Quillmar now? (Y/N)"
  wait_at 8 22 "Q u i l l m a r -- Event Checker"
  keys n
  wait_ended 0
  given_back "$type" "Event Checker"
  showing "BEFORE-LINE" || fail "TERM=$type: the line before the checker is gone"
  showing "Checking contacts.evn" || fail "TERM=$type: the checker's lines are gone"
  stop
}

for type in xterm-256color xterm screen tmux-256color linux vt220 ansi vt100; do
  echo "case: TERM=$type"
  make_program_drive
  manager_under "$type"
  setup_under "$type"
  checker_under "$type"
done

echo "case: TERM=dumb: the manager and setup say why there is no screen, the checker writes lines"
make_program_drive
for program in quillmar.exe setup.exe; do
  start_under dumb "./$program"
  wait_ended 1
  showing_line "$program: TERM=dumb cannot move its cursor, so no screen can be shown: run this in a terminal window, or set TERM" ||
    fail "$program gives no message"
  expect_terminal_modes "$program"
  stop
done

echo "case: an unknown type is drawn as ansi, with a notice at the end"
make_program_drive
notice="quillmar.exe: TERM=no-such-terminal is not in the terminfo database, so the screen was drawn as for TERM=ansi: install the terminal's terminfo entry"
manager_under no-such-terminal
notice="setup.exe: TERM=no-such-terminal is not in the terminfo database, so the screen was drawn as for TERM=ansi"
setup_under no-such-terminal
notice=

echo "case: the checker writes its message as plain lines where it cannot draw the prompt"
for type in dumb no-such-terminal; do
  start_under "$type" ./quilnote.exe
  wait_ended 0
  showing "care of in the file contacts." || fail "TERM=$type: no message"
  showing "Checking contacts.evn" || fail "TERM=$type: no Checking line"
  not_showing "Should I run Quillmar now?" || fail "TERM=$type: asked anyway"
  stop
done

echo "case: setup with its standard output in a file draws on the terminal and writes only text"
make_program_drive
start "./setup.exe > '$work/out.txt'"
wait_for "SETUP -- Menu"
leave_setup_unsaved
[ -s "$work/out.txt" ] || fail "no closing message in the file"
! grep -q $'\e' "$work/out.txt" || fail "terminal sequences in the file: $(od -c "$work/out.txt" | head -5)"
stop

echo "case: TERM=vt100: a termination signal puts the terminal back without printing padding"
make_program_drive
start_under vt100 ./quillmar.exe
wait_for "Press a key to proceed."
shell_pid=$(tmux -L "$socket" display -p -t "$(pane_of t)" '#{pane_pid}')
manager_pid=$(ps --ppid "$shell_pid" -o pid=,comm= | awk '$2 ~ /^quillmar/ { print $1 }')
[ -n "$manager_pid" ] || fail "no manager under the pane's shell"
kill -TERM "$manager_pid"
wait_ended 143
not_showing '$<' || fail "padding printed as text"
expect_terminal_modes
stop

echo "all cases passed"
