#!/usr/bin/env bash
# The event checker in a real terminal: its prompt over the terminal's text, N, Esc, ten seconds
# without a key and a termination signal each leaving the terminal as it was (a line printed
# before the checker is still there, the modes are the shell's); a resize that clipped the
# prompt drawing it again; Y starting the real contact
# manager and the terminal clean after both end; a terminal without an alternate screen keeps
# the lines it showed and gets the checker's own back.
source "$(dirname "$0")/lib.sh"

# The checker and the manager it starts run on one fixed day.
day=$checker_day

# The checker after a line of the shell's own; its status and the terminal modes are kept.
start_checker() {
  start "$(saving_modes "echo BEFORE-LINE; QUILLMAR_DRIVE_C='$work/c' ${1:-} $(on_day "$day") ./quilnote.exe")"
  wait_for "Should I run Quillmar now? (Y/N)"
  showing_soon "care of in the file contacts." || fail "the prompt does not name the family"
  screen | sed -n 8p | grep -qF "Q u i l l m a r -- Event Checker" || fail "the window is not at row 8"
}

# Waits up to 20 seconds for the checker's run to end.
wait_ended() {
  poll 200 showing "ENDED-" || true
  showing "ENDED-$1" || fail "did not end with status $1"
}

terminal_as_before() {
  screen | grep -qF "Event Checker" && fail "the window is still on the screen"
  showing_soon "BEFORE-LINE" || fail "the line before the checker is gone"
  showing_soon "Checking contacts.evn" || fail "the checker's own lines are gone"
  expect_terminal_modes
}

for answer in n Escape; do
  echo "case: $answer ends the checker with the terminal as before"
  make_due_event_drive
  start_checker
  keys "$answer"
  wait_ended 0
  terminal_as_before
  stop
done

echo "case: ten seconds without a key end it the same way"
make_due_event_drive
start_checker
wait_ended 0
terminal_as_before
stop

echo "case: a terminal of 80 x 24 shows the prompt too"
make_due_event_drive
pane_rows=24 start_checker
[ "$(tmux -L "$socket" display -p -t "$(pane_of t)" "#{pane_height}")" = 24 ] || fail "the pane is not 24 rows"
keys n
wait_ended 0
terminal_as_before
stop

echo "case: a resize that clipped the prompt draws it again"
make_due_event_drive
start_checker
tmux -L "$socket" resize-window -t "$(pane_of t)" -x 50 -y 15
wait_for "Please make the terminal at least 65 x 21."
tmux -L "$socket" resize-window -t "$(pane_of t)" -x 80 -y 25
wait_at 17 24 "Should I run Quillmar now? (Y/N)"
wait_at 8 22 "Q u i l l m a r -- Event Checker"
keys n
wait_ended 0
terminal_as_before
stop

echo "case: a termination signal leaves the terminal as before"
make_due_event_drive
start_checker
shell_pid=$(tmux -L "$socket" display -p -t "$(pane_of t)" '#{pane_pid}')
checker_pid=$(ps --ppid "$shell_pid" -o pid=,comm= | awk '$2 ~ /^quilnote/ { print $1 }')
[ -n "$checker_pid" ] || fail "no checker under the pane's shell"
kill -TERM "$checker_pid"
wait_ended 143
terminal_as_before
stop

echo "case: Y starts the contact manager, and the terminal is clean after both end"
make_due_event_drive
start_checker
keys y
to_main_menu
keys Escape
wait_ended 0
terminal_as_before
stop

# Numbered lines of 78 characters, printed before the checker.
tail=$(printf '%070d' 0 | tr 0 x)
numbered_line() { printf 'LINE-%02d-%s' "$1" "$tail"; }

# After the prompt on a terminal without an alternate screen: every line printed before the
# checker is where it was, apart from the cells of the window and its shadow (rows 7 to 20,
# columns 18 to 64); the checker's own lines are whole, even where the window stood over them,
# and the shell goes on right below them.
lines_kept() {
  # The window stood over the screen as it was below the checker's two lines; the shell's
  # ENDED line and the line after it may have scrolled the screen once more.
  local before=$1 under=$(($1 + 3 > 25 ? $1 + 3 - 25 : 0)) scrolled=$(($1 + 4 > 25 ? $1 + 4 - 25 : 0))
  local k row text
  for k in $(seq $((scrolled + 1)) "$before"); do
    row=$((k - scrolled))
    text=$(numbered_line "$k")
    if [ $((k - under)) -ge 7 ] && [ $((k - under)) -le 20 ]; then
      at "$row" 1 "${text:0:17}" && at "$row" 65 "${text:64}" || fail "$before lines: line $k cut at row $row"
    else
      at "$row" 1 "$text" || fail "$before lines: line $k not at row $row"
    fi
  done
  row=$((before - scrolled + 1))
  at "$row" 1 "Type quilnote -h for instructions" || fail "$before lines: no hint at row $row"
  at $((row + 1)) 1 "Checking contacts.evn " || fail "$before lines: no Checking line at row $((row + 1))"
  at $((row + 2)) 1 "ENDED-0" || fail "$before lines: the shell does not go on at row $((row + 2))"
}

echo "case: without an alternate screen the terminal keeps its lines and gets the checker's back"
# The checker's lines below a line at the top, under the window, and at the foot of a screen that
# scrolled.
for before in 1 8 40; do
  make_due_event_drive
  for k in $(seq "$before"); do numbered_line "$k"; echo; done >"$work/before.txt"
  start "cat '$work/before.txt'; QUILLMAR_DRIVE_C='$work/c' TERM=linux $(on_day "$day") ./quilnote.exe"
  wait_for "Should I run Quillmar now? (Y/N)"
  keys Escape
  wait_ended 0
  screen | grep -qF "Event Checker" && fail "the window is still on the screen"
  lines_kept "$before"
  stop
done

echo "case: a terminal that cannot show a screen gets the message as plain lines"
for type in dumb no-such-terminal; do
  make_due_event_drive
  start "TERM=$type $(on_day "$day") ./quilnote.exe"
  wait_for "ENDED-0"
  showing_soon "care of in the file contacts." || fail "TERM=$type: no message"
  screen | grep -qF "Should I run Quillmar now?" && fail "TERM=$type: asked anyway"
  stop
done

echo "all cases passed"
