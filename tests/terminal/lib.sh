# Helpers for driving the real programs in tmux, 80 x 25, on a private drive C:.
# Each test script sources this file; it needs $PROGRAM_DIR_SOURCE (the installed layout to copy).

set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8

work=$(mktemp -d /tmp/quillmar-terminal-XXXXXX)

# Each tmux server gets a socket name of its own: a server that was just stopped may still be
# going down, and a new session on its socket then fails ("index 0 in use", "server exited
# unexpectedly"). `stop` ends the server by its socket and moves on to the next name.
servers=0
next_socket() { servers=$((servers + 1)); socket="quillmar-$$-$servers"; }
next_socket
end_servers() {
  local k
  for k in $(seq "$servers"); do tmux -L "quillmar-$$-$k" kill-server 2>/dev/null || true; done
}
trap 'end_servers; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen >&2 || true
  echo "--- the panes' programs: what each waits in ---" >&2
  local pane
  for pane in $(tmux -L "$socket" list-panes -a -F '#{pane_pid}' 2>/dev/null); do
    ps -o pid=,stat=,wchan:24=,args= --ppid "$pane" >&2 || true
  done
  exit 1
}

# The day the checker's tests run on, and an event of the day before it: always due then.
checker_day='2026-03-10 10:00:00'
yesterday=03/09/26

# A drive C: with the program directory c:\quillmar\ and its empty data directory.
make_drive() {
  mkdir -p "$work/c/quillmar/data"
  cp "$QUILLMAR_EXE" "$work/c/quillmar/quillmar.exe"
  cp "$QUILLMAR_HLP" "$work/c/quillmar/quillmar.hlp"
}

# A drive made by make_drive with the checker beside the manager, and an event of `yesterday` in
# the family contacts.
make_due_event_drive() {
  rm -rf "$work/c"
  make_drive
  cp "$QUILNOTE_EXE" "$work/c/quillmar/quilnote.exe"
  printf '%s Mon\0%-49s\0%-58s\0' "$yesterday" ACME "call back" >"$work/c/quillmar/data/contacts.evn"
}

# Starts a command in a new 80 x 25 session (80 x $pane_rows when that is set). When it ends, the shell shows "ENDED-" and its exit
# status, and keeps the pane open so that its last output can be read. The command is given to
# /bin/sh as separate arguments, so tmux runs it directly instead of through the user's login
# shell, whose start-up files could print, prompt or change the environment.
start() {
  tmux -u -L "$socket" -f /dev/null new-session -d -x 80 -y "${pane_rows:-25}" -s t /bin/sh -c \
    "cd '$work/c/quillmar' && QUILLMAR_DRIVE_C='$work/c' $*; echo ENDED-\$?; sleep 60"
}

# The shell text that runs a command and then saves the terminal's modes for
# expect_terminal_modes; its exit status stays the command's.
saving_modes() { printf '%s' "$*; status=\$?; stty -a > '$work/stty.txt'; (exit \$status)"; }

# Fails unless the terminal was given back in canonical mode with echo; $1 names the case.
expect_terminal_modes() {
  grep -qE '(^| )icanon( |$)' "$work/stty.txt" && grep -qE '(^| )echo( |$)' "$work/stty.txt" ||
    fail "${1:+$1: }terminal modes not restored: $(cat "$work/stty.txt")"
}

stop() { tmux -L "$socket" kill-server 2>/dev/null || true; next_socket; }

# A program run at an absolute date and time, its clock going on from there: on_day gives the
# words for a command line that tmux runs, run_on_day runs one itself.
#   start "$(on_day '2026-03-10 10:00:00') ./quillmar.exe"
# libfaketime's own variable, set for that program alone, holds under an outer faketime too; the
# faketime wrapper would add its offset to the outer one's.
faketime_lib=$(find /usr/lib -path '*/faketime/libfaketime.so.1' -print -quit 2>/dev/null || true)
# On a sanitizer build the sanitizer's runtime goes first: with libfaketime loaded in front of
# it, one start in a few under load ends in glibc's "The futex facility returned an unexpected
# error code".
sanitizer_runtime=$(ldd "${QUILNOTE_EXE:-${QUILLMAR_EXE:-/bin/true}}" 2>/dev/null |
  awk '/libasan/ { print $3 }')
preload="${sanitizer_runtime:+$sanitizer_runtime:}$faketime_lib"
on_day() {
  [ -n "$faketime_lib" ] || fail "libfaketime is not installed: run scripts/deps.sh"
  printf "env -u FAKETIME_SHARED FAKETIME='@%s' LD_PRELOAD='%s'" "$1" "$preload"
}
run_on_day() {
  pinned_env "$1"
  env "${pinned[@]}" "${@:2}"
}

# A shell script run with its `date` command pinned to a day, and nothing else preloaded: on a
# sanitizer build the preload of run_on_day would put the sanitizer's runtime into the shell and
# every tool it starts, where it hangs or fails at exit, and libfaketime alone in front of a
# sanitized program the script starts is the futex failure above.
#   run_script_on_day '2026-03-10 10:00:00' scripts/demo_family.sh DIR
run_script_on_day() {
  [ -n "$faketime_lib" ] || fail "libfaketime is not installed: run scripts/deps.sh"
  mkdir -p "$work/pinned-date"
  printf '#!/bin/sh\nexec env -u FAKETIME_SHARED FAKETIME=%q LD_PRELOAD=%q %q "$@"\n' \
    "@$1" "$faketime_lib" "$(command -v date)" >"$work/pinned-date/date"
  chmod +x "$work/pinned-date/date"
  PATH="$work/pinned-date:$PATH" "${@:2}"
}

# The arguments of env that pin a day, in the array `pinned`, for a command line that needs an
# env of its own (env --default-signal=PIPE "${pinned[@]}" PROGRAM): the preload must reach the
# program alone, as a sanitizer's runtime preloaded into a program built without it hangs.
pinned_env() {
  [ -n "$faketime_lib" ] || fail "libfaketime is not installed: run scripts/deps.sh"
  pinned=(-u FAKETIME_SHARED "FAKETIME=@$1" "LD_PRELOAD=$preload")
}

# The pane of session $1, named so that nothing else can match: a bare "t" is looked for as a
# window of the most recent session first, and a session just made has its window named "tmux"
# until its program starts, so keys meant for "t" went to a second copy started just before.
pane_of() { printf '=%s:' "$1"; }
keys() { tmux -L "$socket" send-keys -t "$(pane_of t)" "$@"; }
screen_of() { tmux -L "$socket" capture-pane -p -t "$(pane_of "$1")"; }
screen() { screen_of t; }
screen_colours() { tmux -L "$socket" capture-pane -p -e -t "$(pane_of t)"; }

# True when the text is on the screen of the session or window $2 (the first one without it).
showing() { screen_of "${2:-t}" | grep -qF -- "$1"; }
not_showing() { ! showing "$@"; }

# True once the text is on the screen, within 20 seconds: for the rest of a window whose title
# was waited for, which may reach the terminal a moment later.
showing_soon() { poll 200 showing "$@"; }

source "$(dirname "${BASH_SOURCE[0]}")/../poll.sh"

# Waits up to 20 seconds for a text on the screen. The text must be one that cannot stand
# anywhere else on the screen: the title line carries today's date, so a short text such as
# "1/2" is waited for where it belongs, with wait_at or wait_counter.
wait_for() { poll 200 showing "$1" || fail "never saw: $1"; }

# Waits up to 20 seconds for a text to leave the screen.
wait_gone() { poll 200 not_showing "$1" || fail "still showing: $1"; }

# Row $1 (from 1) of the screen of session or window $2, padded with blanks to 80 columns, as
# capture-pane leaves out the blanks at the end of a row.
row_of() { printf '%s%80s' "$(screen_of "${2:-t}" | sed -n "${1}p")" ""; }

# True when text $3 stands at row $1, column $2 (both from 1) of session or window $4.
at() {
  local row
  row=$(row_of "$1" "${4:-t}") || return 1
  [ "${row:$(($2 - 1)):${#3}}" = "$3" ]
}

# Waits up to 20 seconds for text $3 at row $1, column $2 (of session or window $4).
wait_at() { poll 200 at "$@" || fail "never saw \"$3\" at row $1, column $2"; }

# The record counter of the contact browser and the event screens, "current/total" followed by
# its two blanks, at row 21, column 11.
counter_is() { at 21 11 "$1  " "${2:-t}"; }
wait_counter() { poll 200 counter_is "$@" || fail "the counter never read $1"; }

# The title screen passed with a key, and the main menu there.
to_main_menu() {
  wait_for "Press a key to proceed."
  keys Space
  wait_for "MAIN MENU"
}

# A second copy of the contact manager in a session of its own, and readers for it. Each copy
# gets a session name not used before on this server.
seconds=0
start_second() {
  seconds=$((seconds + 1))
  second="second-$seconds"
  tmux -u -L "$socket" new-session -d -x 80 -y 25 -s "$second" \
    "cd '$work/c/quillmar' && QUILLMAR_DRIVE_C='$work/c' ./quillmar.exe; echo ENDED-\$?; sleep 60"
}
second_keys() { tmux -L "$socket" send-keys -t "$(pane_of "$second")" "$@"; }
second_screen() { screen_of "$second"; }
wait_for_second() {
  poll 200 showing "$1" "$second" && return 0
  echo "--- second copy ---" >&2; second_screen >&2
  fail "the second copy never showed: $1"
}

has_size() { [ "$(stat -c %s "$1" 2>/dev/null)" = "$2" ]; }

# Waits up to 20 seconds for a file to reach a size in bytes.
wait_size() {
  poll 200 has_size "$1" "$2" ||
    fail "$(basename "$1") never reached $2 bytes (it has $(stat -c %s "$1" 2>/dev/null || echo no) bytes)"
}

# Fails unless file $1 holds the bytes of file $2, showing the first bytes that differ.
expect_file() {
  cmp -s "$1" "$2" || fail "$(basename "$1") is not as expected:
$(cmp -l "$1" "$2" 2>&1 | head -5 || true)"
}

# Waits up to 20 seconds for file $1 to hold the bytes of file $2: for the main menu's backup,
# which takes its name after the menu is drawn.
wait_copy() { poll 200 cmp -s "$1" "$2" || fail "$(basename "$1") never became a copy of $(basename "$2")"; }

# A record field: the text, blanks up to `width` characters, then the NUL.
field() { printf "%-${2}s\\0" "$1"; }

# A contact record from its field texts, in the order of the record; the fields not given are
# blank.
contact_record() {
  local widths=(49 49 21 2 10 14 49 14 14 12 12 12 12 147) texts=("$@") k
  for k in "${!widths[@]}"; do field "${texts[k]:-}" "${widths[k]}"; done
}

# Writes `text` over the program file at byte `offset`.
patch() { printf '%s' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
