# Helpers for driving the real programs in tmux, 80 x 25, on a private drive C:.
# Each test script sources this file; it needs $PROGRAM_DIR_SOURCE (the installed layout to copy).

set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8

work=$(mktemp -d /tmp/quillmar-terminal-XXXXXX)
socket="quillmar-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; echo "--- screen ---" >&2; screen >&2 || true; exit 1; }

# A drive C: with the program directory c:\quillmar\ and its empty data directory.
make_drive() {
  mkdir -p "$work/c/quillmar/data"
  cp "$QUILLMAR_EXE" "$work/c/quillmar/quillmar.exe"
  cp "$QUILLMAR_HLP" "$work/c/quillmar/quillmar.hlp"
}

# Starts a command in a new 80 x 25 session (80 x $pane_rows when that is set). When it ends, the shell shows "ENDED-" and its exit
# status, and keeps the pane open so that its last output can be read. The command is given to
# /bin/sh as separate arguments, so tmux runs it directly instead of through the user's login
# shell, whose start-up files could print, prompt or change the environment.
start() {
  tmux -u -L "$socket" -f /dev/null new-session -d -x 80 -y "${pane_rows:-25}" -s t /bin/sh -c \
    "cd '$work/c/quillmar' && QUILLMAR_DRIVE_C='$work/c' $*; echo ENDED-\$?; sleep 60"
}

stop() { tmux -L "$socket" kill-server 2>/dev/null || true; }

keys() { tmux -L "$socket" send-keys -t t "$@"; }
screen() { tmux -L "$socket" capture-pane -p -t t; }
screen_colours() { tmux -L "$socket" capture-pane -p -e -t t; }

# Waits up to 10 seconds for a text on the screen.
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "never saw: $1"
}

# Writes `text` over the program file at byte `offset`.
patch() { printf '%s' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
