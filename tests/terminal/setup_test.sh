#!/usr/bin/env bash
# setup.exe in a real terminal, on a program directory laid out as ./run.sh lays it out: its
# missing-file message, a round trip in which the contact manager starts on the data directory
# and family that setup saved, a password set with setup and asked by the manager, a manager
# that keeps running on its old settings while setup saves, and settings kept by a reinstall.
source "$(dirname "$0")/lib.sh"

program_dir="$work/c/quillmar"

install_programs() { bash "$SOURCE_DIR/scripts/install.sh" "$BUILD_DIR" "$program_dir" "$@"; }

# The bytes of a settings slot: slot FILE OFFSET COUNT.
slot() { dd if="$program_dir/$1" bs=1 skip="$2" count="$3" status=none; }
padded() { printf "%-$2s" "$1"; }

# Runs setup from the program directory and waits for its menu.
start_setup() {
  start "./setup.exe"
  wait_for "SETUP -- Menu"
}

# Leaves setup saving, and waits for it to end.
save_and_leave() {
  keys Escape
  wait_for "Save configuration? (Y/N)"
  keys y
  wait_for "ENDED-0"
  screen | grep -qF "You may now run Quillmar and any new options should be installed." ||
    fail "no closing message"
  stop
}

echo "case: quilnote.exe missing"
install_programs
rm "$program_dir/quilnote.exe"
start "./setup.exe"
wait_for "ENDED-0"
screen | grep -qF "ERROR!  Couldn't open program files.  Please ensure that all files are" ||
  fail "no message"
screen | grep -qF "QUILNOTE.EXE) and that that directory is the current directory." ||
  fail "the message is cut short"
screen | grep -qF "▒" && fail "the desktop was drawn"
stop

echo "case: round trip through the data directory and the family"
rm -rf "$work/c"
install_programs
start "$(saving_modes ./setup.exe)"
wait_for "SETUP -- Menu"
screen_colours | sed -n 1p | grep -q $'\e\\[37m\e\\[44m▒▒▒' || fail "no blue desktop"
keys 2
wait_for "CHANGE SETUP -- Program Options"
keys Down Space
wait_for "Type in complete path for new directory, including drive."
keys -l 'c:\books'
keys Enter
wait_for 'Data Directory: c:\books\'
keys Down Space
keys -l shop
keys Enter
wait_for "Default Data File: shop"
keys Escape
wait_for "1 - View Current Setup"
keys 1 Space
wait_for "VIEW CURRENT SETUP -- Program Options"
screen | grep -qF 'Data Directory: c:\books\' || fail "the view does not show the new directory"
keys Escape
save_and_leave
expect_terminal_modes
[ "$(slot quillmar.exe 97019 57)" = "$(padded 'c:\books\' 57)" ] || fail "data_dir not saved"
[ "$(slot quillmar.exe 94775 8)" = "shop    " ] || fail "family not saved"
[ "$(slot quilnote.exe 20433 80)" = "$(padded 'c:\quillmar\quillmar.exe' 80)" ] ||
  fail "the checker's path is not the program directory's"
mkdir -p "$work/c/books"
head -c 862 /dev/urandom >"$work/c/books/shop.dat"
start "./quillmar.exe"
to_main_menu
wait_copy "$work/c/books/shop.bkc" "$work/c/books/shop.dat"    # the manager opened shop
[ ! -e "$program_dir/data/contacts.bkc" ] || fail "the manager used the old family"
keys 0
wait_for "ENDED-0"
stop

echo "case: the settings survive a second install, and --default-settings gives the shipped ones"
patch "$program_dir/quilnote.exe" 20832 'c:\books'
install_programs
[ "$(slot quillmar.exe 94775 8)" = "shop    " ] || fail "the family was lost by the install"
[ "$(slot quillmar.exe 97019 9)" = 'c:\books\' ] || fail "the data directory was lost"
[ "$(slot quilnote.exe 20832 8)" = 'c:\books' ] || fail "the checker's directory was lost"
[ -x "$program_dir/setup.exe" ] && [ -x "$program_dir/quilnote.exe" ] || fail "programs missing"
ls -A "$program_dir" | grep -q '^\.install' && fail "the install left its staging directory"
install_programs --default-settings
[ "$(slot quillmar.exe 94775 8)" = "contacts" ] || fail "--default-settings kept the family"
head -c 1000 /dev/zero >"$program_dir/quillmar.exe"
install_programs 2>"$work/install.txt"
grep -qF "no settings of this version in it" "$work/install.txt" || fail "no note for a file without settings"
[ "$(slot quillmar.exe 94775 8)" = "contacts" ] || fail "a file without settings gave some"

echo "case: a password set with setup is asked by the manager"
rm -rf "$work/c"
install_programs
start_setup
keys 2
wait_for "CHANGE SETUP -- Program Options"
keys Down Down Down Down Down Space
wait_for "NEW PASSWORD --"
keys -l 'open sesame'
keys Enter
wait_for "Re-enter password."
keys -l 'open sesame'
keys Enter
wait_for "Password at Startup: YES"
screen | grep -qF "open sesame" && fail "the password was shown"
keys Escape
wait_for "1 - View Current Setup"
save_and_leave
grep -qF "open sesame" "$program_dir/quillmar.exe" && fail "the password is stored in the clear"
start "./quillmar.exe"
wait_for "Press a key to proceed."
keys Space
wait_for "SECURITY CHECK -"
keys -l 'open sesame'
keys Enter
wait_for "MAIN MENU"
keys 0
wait_for "ENDED-0"
stop

echo "case: a running manager keeps the settings it started with"
rm -rf "$work/c"
install_programs
head -c 862 /dev/urandom >"$program_dir/data/contacts.dat"
head -c 431 /dev/urandom >"$program_dir/data/other.dat"
start "./quillmar.exe"
to_main_menu
# setup in a session of its own beside the manager's: a new window in the manager's session could
# be given an index the server still counts as taken ("create window failed: index 0 in use").
tmux -u -L "$socket" new-session -d -x 80 -y 25 -s setup \
  "cd '$program_dir' && QUILLMAR_DRIVE_C='$work/c' ./setup.exe; echo ENDED-\$?; sleep 60"
setup_keys() { tmux -L "$socket" send-keys -t "$(pane_of setup)" "$@"; }
setup_wait_for() { poll 200 showing "$1" setup || fail "setup never showed: $1"; }
setup_wait_for "SETUP -- Menu"
setup_keys 2
setup_wait_for "CHANGE SETUP -- Program Options"
setup_keys Down Down Space
setup_keys -l other
setup_keys Enter
setup_wait_for "Default Data File: other"
setup_keys Escape
setup_wait_for "1 - View Current Setup"
setup_keys Escape
setup_wait_for "Save configuration? (Y/N)"
setup_keys y
setup_wait_for "ENDED-0"
[ "$(slot quillmar.exe 94775 8)" = "other   " ] || fail "family not saved"
rm "$program_dir/data/contacts.bkc"
keys x  # each pass of the menu refreshes the backup of the family it started with
poll 200 test -e "$program_dir/data/contacts.bkc" || true
[ -e "$program_dir/data/contacts.bkc" ] || fail "the running manager stopped refreshing its family (data: $(ls -a "$program_dir/data" | tr "\n" " "))"
[ ! -e "$program_dir/data/other.bkc" ] || fail "the running manager took the saved family"
keys 0
wait_for "ENDED-0"
stop
start "./quillmar.exe"
to_main_menu
wait_copy "$program_dir/data/other.bkc" "$program_dir/data/other.dat"  # the saved family
keys 0
wait_for "ENDED-0"
stop
echo "all cases passed"
