#!/usr/bin/env bash
# The Debian package as a user meets it: scripts/package.sh builds it, lintian finds no error in
# it, and unpacked into a scratch root (nothing is installed on this machine) its commands run
# against a scratch home: the first quillmar lays out ~/quillmar/ and starts to the title
# screen, the other commands work from any directory, an upgrade carries the user's settings
# into the new programs, and every manual page renders.
source "$(dirname "$0")/../terminal/lib.sh"

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
root="$work/root"
home="$work/home"
program_dir="$home/quillmar"
mkdir -p "$root" "$home"

echo "case: the package builds and lintian finds no error"
(cd "$source_dir" && scripts/package.sh >"$work/package.log" 2>&1) ||
  { tail -30 "$work/package.log"; fail "the package did not build"; }
deb=$(ls "$source_dir"/quillmar_*_*.deb)
lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt"; fail "lintian reports errors"; }
dpkg-deb -x "$deb" "$root"
for command in quillmar quillmar-setup quilnote quilport; do
  [ -x "$root/usr/bin/$command" ] || fail "no command $command"
done
[ ! -e "$root/usr/bin/setup" ] || fail "a bare setup in /usr/bin"
for program in quillmar.exe quilnote.exe; do
  "$source_dir/build-package/tools/settings_check" verify "$program" "$root/usr/lib/quillmar/$program" \
    >/dev/null || fail "the packaged $program lost its settings block"
done

# A command of the unpacked package, run as the scratch home's user would run it.
as_user() { env -u QUILLMAR_DRIVE_C HOME="$home" "$@"; }

echo "case: the first quillmar lays out the home and starts to the title screen"
tmux -u -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s t /bin/sh -c \
  "cd '$work' && HOME='$home' '$root/usr/bin/quillmar'; echo ENDED-\$?; sleep 60"
wait_for "Press a key to proceed."
keys Space
wait_for "MAIN MENU"
keys Escape
wait_for "ENDED-0"
stop
for file in quillmar.exe setup.exe quilnote.exe quilport.exe quillmar.hlp; do
  cmp -s "$program_dir/$file" "$root/usr/lib/quillmar/$file" || fail "$file is not the package's"
done
[ -d "$program_dir/data" ] || fail "no data directory"
ls -A "$program_dir" | grep -q '^\.install' && fail "the lay-out left its staging directory"

echo "case: quillmar-setup shows setup's menu on the user's copies"
tmux -u -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s t /bin/sh -c \
  "cd '$work' && HOME='$home' '$root/usr/bin/quillmar-setup'; echo ENDED-\$?; sleep 60"
wait_for "SETUP -- Menu"
keys Escape
wait_for "Save configuration? (Y/N)"
keys n
wait_for "to exit setup without"
keys y
wait_for "ENDED-0"
stop

echo "case: quilport and quilnote from another directory"
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
printf 'Company\r\nAcme Tools\r\n' >in.csv
as_user "$root/usr/bin/quilport" import csv in.csv >/dev/null || fail "the import from elsewhere"
[ "$(head -c 10 "$program_dir/data/contacts.dat")" = "Acme Tools" ] ||
  fail "the import did not go into the settings' family"
as_user "$root/usr/bin/quilport" export csv -o out.csv || fail "the export from elsewhere"
grep -q '^Acme Tools,' out.csv || fail "the export did not go where -o named"
mkdir -p due
printf '%s Mon\0%-49s\0%-58s\0' 01/03/94 ACME "call back" >due/acme.evn
as_user "$root/usr/bin/quilnote" due </dev/null >"$work/checker.txt" || fail "the checker failed"
grep -qF "Checking acme.evn" "$work/checker.txt" || fail "the checker: $(cat "$work/checker.txt")"
grep -qF "care of in the file acme." "$work/checker.txt" || fail "the due event was not told"
cd "$work"

echo "case: after an upgrade the next start carries the user's settings into the new programs"
patch "$program_dir/quillmar.exe" 94775 "work    "   # the family, as setup would have set it
before=$(stat -c %i "$program_dir/quillmar.exe")
touch "$root/usr/lib/quillmar/"*                     # what a new version of the package does
as_user "$root/usr/bin/quilnote" -h >/dev/null
[ "$(stat -c %i "$program_dir/quillmar.exe")" != "$before" ] || fail "the programs were not laid out again"
[ "$(dd if="$program_dir/quillmar.exe" bs=1 skip=94775 count=8 status=none)" = "work    " ] ||
  fail "the family set before the upgrade was lost"
remembered="$work/elsewhere/due"
[ "$(dd if="$program_dir/quilnote.exe" bs=1 skip=20832 count=${#remembered} status=none)" = "$remembered" ] ||
  fail "the checker's remembered directory was lost"
before=$(stat -c %i "$program_dir/quillmar.exe")
as_user "$root/usr/bin/quilnote" -h >/dev/null
[ "$(stat -c %i "$program_dir/quillmar.exe")" = "$before" ] || fail "an unchanged package laid out again"

echo "case: every manual page renders"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  MANWIDTH=80 man --warnings -l "$page" >"$work/page.txt" 2>"$work/warnings.txt" ||
    fail "$(basename "$page") does not render"
  [ ! -s "$work/warnings.txt" ] || fail "$(basename "$page"): $(cat "$work/warnings.txt")"
  grep -q '^NAME' "$work/page.txt" || fail "$(basename "$page") has no NAME"
done
echo "all cases passed"
