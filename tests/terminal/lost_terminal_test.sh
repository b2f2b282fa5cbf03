#!/usr/bin/env bash
# The contact manager when its terminal goes away or changes size: it ends by itself when its
# input ends or its terminal is closed, also in a FILE ERROR window; a resize redraws every cell
# and shows the size notice at once, without a key, and loses no key.
source "$(dirname "$0")/lib.sh"

# Starts the program itself as the pane's process, so that the pane's pid is the program's;
# a shell command before it (a ulimit) may go first.
start_program() {
  tmux -u -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s t \
    "cd '$work/c/quillmar' && ${1:-true} && QUILLMAR_DRIVE_C='$work/c' exec ./quillmar.exe"
  pid=$(tmux -L "$socket" list-panes -t "$(pane_of t)" -F '#{pane_pid}')
}

# Gone, or a zombie nobody reaps (a container's first process may not).
ended() { [ ! -e "/proc/$1" ] || [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = Z ]; }

# Closes the terminal and waits up to 5 seconds for the program to end by itself. The old
# program went on reading an end of input for ever.
close_terminal_and_expect_end() {
  stop
  poll 50 ended "$pid" && return 0
  kill -KILL "$pid" 2>/dev/null || true
  echo "FAIL: the program outlived its terminal ($1)" >&2
  exit 1
}

echo "case: input at its end from the start"
make_drive
start "./quillmar.exe </dev/null"
wait_for "ENDED-1"
stop

echo "case: terminal closed at the title screen"
make_drive
start_program
wait_for "Press a key to proceed."
close_terminal_and_expect_end "title screen"

echo "case: terminal closed in the main menu"
start_program
to_main_menu
close_terminal_and_expect_end "main menu"

echo "case: terminal closed in a FILE ERROR window"
# Ten contacts, and files of at most 1 KiB: the main menu's backup copy is a full disk.
data="$work/c/quillmar/data"
rm -f "$data"/*
head -c 4310 /dev/urandom > "$data/contacts.dat"
cp "$data/contacts.dat" "$work/contacts.before"
start_program "ulimit -f 2"
wait_for "Press a key to proceed."
keys Space
wait_for "FILE ERROR"
close_terminal_and_expect_end "FILE ERROR window"
cmp -s "$data/contacts.dat" "$work/contacts.before" || fail "the contact file changed"
[ ! -e "$data/contacts.bkc" ] || fail "a backup was made from a copy that failed"
rm -f "$data"/*

echo "case: shrunk and grown back without a key"
start "./quillmar.exe"
to_main_menu
before=$(screen_colours)
tmux -L "$socket" resize-window -t "$(pane_of t)" -x 60 -y 20
wait_for "Please make the terminal at least 80 x 25."
tmux -L "$socket" resize-window -t "$(pane_of t)" -x 80 -y 25
colours_back() { [ "$(screen_colours)" = "$before" ]; }
poll 100 colours_back || true
[ "$(screen_colours)" = "$before" ] ||
  fail "cells differ after growing back: $(diff <(echo "$before") <(screen_colours) | head -5)"
keys 1  # the first key after the resize is the user's, not swallowed by it
wait_for "VIEW/EDIT CONTACTS"
stop
echo "all cases passed"
