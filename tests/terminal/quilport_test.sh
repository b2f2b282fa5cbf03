#!/usr/bin/env bash
# The real quilport.exe from a shell: its manual page and exit statuses, a family out and back
# through files with DOS paths on a private drive C:, a damaged file that changes nothing, and
# the calendar read by Python's icalendar, a parser other than ours.
set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8

work=$(mktemp -d /tmp/quilport-program-XXXXXX)
trap 'rm -rf "$work"' EXIT
export QUILLMAR_DRIVE_C="$work/c"
data="$work/c/quillmar/data"
mkdir -p "$data"
q() { "$QUILPORT_EXE" "$@"; }
# The Debian interpreter, which the python3-icalendar package serves (a python3 earlier on the
# PATH may not have it).
py=/usr/bin/python3
fail() { echo "FAIL: $*" >&2; exit 1; }
status_of() { set +e; "$@" >"$work/out" 2>"$work/err"; local s=$?; set -e; echo "$s"; }

# The manual page, and a refused command line, which writes nothing.
[ "$(status_of q -h)" = 0 ] || fail "-h"
grep -q '^SYNOPSIS' "$work/out" && grep -q '^EXIT STATUS' "$work/out" || fail "-h text"
for args in "" "export pdf -d $data -f a" "import ics x.ics -d $data -f a" \
            "export vcard -d $data -f ../etc" "export vcard -d $data" "import csv -d $data -f a"; do
  # shellcheck disable=SC2086
  [ "$(status_of q $args)" = 2 ] || fail "status of: $args"
  grep -q '^quilport: ' "$work/err" || fail "no message for: $args"
done
[ -z "$(ls -A "$data")" ] || fail "a refused command wrote something"

# A family from a mail program's CSV, reported line by line, through the DOS path of drive C:.
[ "$(status_of q import csv "$QUILPORT_FIXTURES/mail_program_windows1252.csv" \
      -d 'C:\QUILLMAR\DATA' -f clients)" = 1 ] || fail "import status"
grep -q 'mail_program_windows1252.csv:3: row 2: phone "425-555-0133 ext. 42" has the extension 42' "$work/err" ||
  fail "report: $(cat "$work/err")"
[ "$(stat -c %s "$data/clients.dat")" = 862 ] || fail "two contacts expected"
[ "$(stat -c %s "$data/clients.lst")" = 104 ] || fail "two list lines expected"

# An empty file of either kind gets the one answer, and changes nothing.
for format in vcard csv; do
  empty=empty.${format/vcard/vcf}
  [ "$(status_of q import "$format" "$QUILPORT_FIXTURES/$empty" -d "$data" -f clients)" = 2 ] ||
    fail "status of the empty $empty"
  grep -q "$empty: no contact in the file; nothing was changed" "$work/err" ||
    fail "empty $empty: $(cat "$work/err")"
done
[ "$(stat -c %s "$data/clients.dat")" = 862 ] || fail "an empty file changed the family"

# Out as vCard and CSV, back into empty families: the same bytes.
for format in vcard csv; do
  [ "$(status_of q export $format -d "$data" -f clients -o "$work/out.$format")" = 0 ] ||
    fail "export $format: $(cat "$work/err")"
  [ "$(status_of q import $format "$work/out.$format" -d "$data" -f "b$format")" = 0 ] ||
    fail "import $format: $(cat "$work/err")"
  cmp -s "$data/clients.dat" "$data/b$format.dat" || fail "$format round trip differs"
done

# -o names where the bytes go: a device, a pipe or a terminal takes them as it is and stays what
# it was; only a plain file is replaced. Every node is the test's own: a character device with
# /dev/null's numbers in its directory, a pseudo-terminal it opens, a FIFO with its reader, and a
# link made as /dev/stdout is made (so that a regression cannot replace the machine's own).
kind_of() { stat -c %F "$1"; }
export_to() { status_of q export "$1" -d "$data" -f clients -o "$2"; }
if ! mknod -m 666 "$work/nul" c 1 3 2>/dev/null; then
  echo "SKIP: no device node can be made here (mknod needs root): the export into one is untested"
else
  [ "$(export_to vcard "$work/nul")" = 0 ] || fail "export into a device: $(cat "$work/err")"
  [ "$(kind_of "$work/nul")" = "character special file" ] || fail "the device node was replaced"
fi
# A terminal: the slave of a pseudo-terminal the test opens (the kernel opens a slave only under
# its own name); its bytes come out of the master as they went in (raw: no CR put before an LF).
"$py" - "$QUILPORT_EXE" "$data" "$work/out.vcard" <<'PY' || fail "export into a terminal"
import os, pty, subprocess, sys, tty
exe, data, expected = sys.argv[1:]
master, slave = pty.openpty()
tty.setraw(slave)
info = os.fstat(slave)
node = os.ttyname(slave)
status = subprocess.run([exe, 'export', 'vcard', '-d', data, '-f', 'clients', '-o', node]).returncode
assert status == 0, status
want = open(expected, 'rb').read()
got = b''
while len(got) < len(want):
    got += os.read(master, len(want) - len(got))
assert got == want, got
assert os.stat(node).st_rdev == info.st_rdev, 'the terminal node was replaced'
PY

mkfifo "$work/fifo"
cat "$work/fifo" >"$work/from-fifo" &
reader=$!
# The export waits for its reader as a shell's "> pipe" does, so the order they start in is free.
[ "$(export_to csv "$work/fifo")" = 0 ] || { kill "$reader"; fail "export into a FIFO: $(cat "$work/err")"; }
[ "$(kind_of "$work/fifo")" = fifo ] || { kill "$reader"; fail "the FIFO was replaced"; }
wait "$reader"
cmp -s "$work/from-fifo" "$work/out.csv" || fail "the FIFO's reader got other bytes"

ln -s /proc/self/fd/1 "$work/stdout"
got=$(q export csv -d "$data" -f clients -o "$work/stdout"; echo x) || fail "export into stdout"
[ "${got%x}" = "$(cat "$work/out.csv")"$'\n' ] || fail "standard output got other bytes"
[ -L "$work/stdout" ] || fail "the stdout link was replaced"
# A file the shell opened for the program: written at its place, what came before it kept.
echo header >"$work/appended"
{ q export csv -d "$data" -f clients -o "$work/stdout"; } >>"$work/appended" || fail "stdout to a file"
{ echo header; cat "$work/out.csv"; } | cmp -s - "$work/appended" || fail "the header was lost"

mkdir "$work/folder"
[ "$(export_to vcard "$work/folder")" = 2 ] || fail "export into a directory: status 2"
grep -q "^quilport: cannot write $work/folder: it is a directory" "$work/err" || fail "directory message"
[ -d "$work/folder" ] && [ -z "$(ls -A "$work/folder")" ] || fail "the directory was touched"

# A damaged card file: status 2, and the family's files as they were.
cp -a "$data" "$work/before"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nORG:Half\r\n' >"$work/damaged.vcf"
[ "$(status_of q import vcard "$work/damaged.vcf" -d "$data" -f clients)" = 2 ] || fail "damaged"
grep -q 'damaged.vcf:1: card 1 has no END:VCARD; nothing was changed' "$work/err" || fail "message"
diff -r "$work/before" "$data" >/dev/null || fail "a damaged import changed the family"

# Without -d and -f the data directory and family come from quillmar.exe in the current
# directory: here its family slot says "clients", as setup would have written it.
program="$work/c/quillmar"
cp "$QUILLMAR_EXE" "$program/quillmar.exe"
"$py" - "$program/quillmar.exe" <<'PY'
import sys
with open(sys.argv[1], 'r+b') as exe:
    exe.seek(94775)
    assert exe.read(8) == b'contacts'
    exe.seek(94775)
    exe.write(b'clients ')
PY
(cd "$program" && "$QUILPORT_EXE" export csv -o "$work/settings.csv") || fail "export by the settings"
cmp -s "$work/settings.csv" "$work/out.csv" || fail "the settings' family was not the one exported"
(cd "$work" && set +e; "$QUILPORT_EXE" export csv >/dev/null 2>"$work/err"; [ $? = 2 ]) ||
  fail "no quillmar.exe and no -d: status 2"
grep -q 'no quillmar.exe in the current directory' "$work/err" || fail "message without settings"

# Events as a calendar, read by another parser.
"$py" - "$data/clients.evn" <<'PY'
import sys
def field(text, size):
    raw = text.encode('cp437')
    return raw + b' ' * (size - 1 - len(raw)) + b'\0'
with open(sys.argv[1], 'wb') as out:
    for date, company, comment in [('12/31/99 Fri', 'Fabrikam, Inc.', 'Renewal; bring the contract'),
                                   ('02/29/00 Tue', 'Société Générale de Café', ''),
                                   ('01/05/00 Wed', 'Fabrikam, Inc.', 'x' * 58)]:
        out.write(field(date, 13) + field(company, 50) + field(comment, 59))
PY
for kind in VEVENT VTODO; do
  flag=""; [ $kind = VTODO ] && flag=--todo
  [ "$(status_of q export ics $flag -d "$data" -f clients -o "$work/out.ics")" = 0 ] ||
    fail "export ics: $(cat "$work/err")"
  "$py" - "$work/out.ics" $kind <<'PY' || fail "icalendar refused the $kind calendar"
import datetime, sys
from icalendar import Calendar
data = open(sys.argv[1], 'rb').read()
kind = sys.argv[2]
calendar = Calendar.from_ical(data)
items = [c for c in calendar.walk() if c.name == kind]
def day(c):
    value = (c.get('DUE') if kind == 'VTODO' else c.get('DTSTART')).dt
    assert isinstance(value, datetime.date) and not isinstance(value, datetime.datetime), value
    return value
got = [(day(c), str(c.get('SUMMARY')), str(c.get('DESCRIPTION', ''))) for c in items]
want = [(datetime.date(1999, 12, 31), 'Fabrikam, Inc.', 'Renewal; bring the contract'),
        (datetime.date(2000, 2, 29), 'Société Générale de Café', ''),
        (datetime.date(2000, 1, 5), 'Fabrikam, Inc.', 'x' * 58)]
assert got == want, got
assert len({str(c.get('UID')) for c in items}) == len(items), 'UIDs repeat'
for c in items:
    assert c.get('DTSTAMP') is not None
    if kind == 'VEVENT':
        assert c.get('DTEND').dt == day(c) + datetime.timedelta(days=1)
    else:
        assert c.get('DTSTART') is None
PY
done
# find: each contact holding the text on one line, UTF-8, tab-separated, in file order, and for
# a mail program the addresses of the notes' "E-mail: " rows; status 1 when nothing matched. It
# reads only: the family's files stay as they were and no lock file is made.
cat >"$work/find.vcf" <<'VCF'
BEGIN:VCARD
VERSION:3.0
FN:Jürgen Müller
ORG:Müller Maschinenbau GmbH
TEL;TYPE=WORK,VOICE:(217) 555-0123
ADR;TYPE=WORK:;;12 Main Street;Springfield;IL;62701;
NOTE:Met at the fair\nE-mail: j.mueller@example.com
END:VCARD
BEGIN:VCARD
VERSION:3.0
FN:Dana Price
ORG:Acme Tools
TEL;TYPE=WORK,VOICE:217 555 0199
ADR;TYPE=WORK:;;14 Harbor Road;Portland;ME;04101;
NOTE:E-mail: dana@acme.example\nE-mail: orders@acme.example
END:VCARD
BEGIN:VCARD
VERSION:3.0
FN:Zeta Inc
ORG:Zeta Inc
TEL;TYPE=WORK,VOICE:555-0123
ADR;TYPE=WORK:;;1 Elm Street;Shelbyville;IL;62565;
NOTE:Send the catalogue\nE-mail: info@zeta.example
END:VCARD
VCF
[ "$(status_of q import vcard "$work/find.vcf" -d "$data" -f found)" = 0 ] ||
  fail "import for find: $(cat "$work/err")"
before=$(ls -la --time-style=full-iso "$data"; md5sum "$data"/found.*)
expect_find() {  # status, expected output (printf format), then the arguments of find
  local status=$1 want=$2
  shift 2
  [ "$(status_of q find "$@" -d "$data" -f found)" = "$status" ] ||
    fail "find $*: status; $(cat "$work/err")"
  # shellcheck disable=SC2059
  printf "$want" | cmp -s - "$work/out" || fail "find $*: got $(od -c "$work/out" | head -20)"
}
expect_find 0 'Müller Maschinenbau GmbH\tJürgen Müller\t(217) 555-0123\tSpringfield\n' MULLER
expect_find 0 'Acme Tools\tDana Price\t(217) 555-0199\tPortland\n' 2175550199
expect_find 0 'Müller Maschinenbau GmbH\tJürgen Müller\t(217) 555-0123\tSpringfield\nZeta Inc\t\t555-0123\tShelbyville\n' 5550123
expect_find 0 'Müller Maschinenbau GmbH\tJürgen Müller\t(217) 555-0123\tSpringfield\n' -d "$data" " springfield "
expect_find 1 '' Ogdenville
expect_find 0 'Quillmar family found: 2 addresses for "acme"\ndana@acme.example\tDana Price\tAcme Tools\norders@acme.example\tDana Price\tAcme Tools\n' --mutt acme
expect_find 0 'Quillmar family found: 1 address for "müll"\nj.mueller@example.com\tJürgen Müller\tMüller Maschinenbau GmbH\n' müll --mutt
# Zeta's card names no person (its FN is its company), so its company stands for the name.
expect_find 0 'Quillmar family found: 1 address for "Zeta"\ninfo@zeta.example\tZeta Inc\tZeta Inc\n' --mutt Zeta
expect_find 1 'Quillmar family found: 0 addresses for "Ogdenville"\n' --mutt Ogdenville
[ "$before" = "$(ls -la --time-style=full-iso "$data"; md5sum "$data"/found.*)" ] ||
  fail "find changed the data directory"
[ "$(status_of q find -d "$data" -f found)" = 2 ] || fail "find without a text"
[ "$(status_of q find x y -d "$data" -f found)" = 2 ] || fail "find with two texts"
[ "$(status_of q find x -d "$data" -f nosuch)" = 2 ] || fail "find in no family"
# A FIFO where a card file or a family file should be: refused at once with status 2, never
# waited on (timeout stands guard: a hang is a failure, not a stuck test).
mkdir -p "$work/fifo-family"
mkfifo "$work/cards.vcf" "$work/fifo-family/f.dat"
[ "$(status_of timeout 20 "$QUILPORT_EXE" import vcard "$work/cards.vcf" -d "$work/fifo-family" \
  -f other)" = 2 ] || fail "import of a FIFO: $(cat "$work/err")"
[ "$(status_of timeout 20 "$QUILPORT_EXE" export csv -d "$work/fifo-family" -f f)" = 2 ] ||
  fail "export of a family whose contact file is a FIFO: $(cat "$work/err")"
[ -p "$work/cards.vcf" ] && [ -p "$work/fifo-family/f.dat" ] || fail "a FIFO was replaced"
echo "quilport program test passed"
