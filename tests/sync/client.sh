# quilport.exe sync as the sync tests run it, on a family of their own; sourced after lib.sh.
#
#   new_family DIR        an empty data directory; sets data to it (family "fam")
#   fill_family           three contacts (Acme Tools, Baker Supply, Corner Cafe) and two events
#   sync [ARGS...]        quilport.exe sync of the family with $contacts_url and $events_url;
#                         its status in $status, its output in $work/out and $work/err
#   expect_status N WHAT  fails unless the last sync's status was N
#   contacts_here, events_here   the family's records, one a line (family.py)
#   contacts_there        ORG|FN|E-MAILS|PHONES of each card on the server, through vdirsyncer and
#                         khard; events_there the same of the events through khal
#   phone_uid LINE contacts|events   the UID of the phone's item holding that line
#   snapshot              a line per family file: name, size, inode, change time and checksum, so
#                         two snapshots differ when any file was written, even with its own bytes

QUILPORT_EXE=${QUILPORT_EXE:?QUILPORT_EXE names the quilport.exe under test}
family_py=$sync_lib_dir/family.py
export QUILLMAR_DRIVE_C=$work/c
mkdir -p "$QUILLMAR_DRIVE_C"

new_family() {
  data=$1
  mkdir -p "$data"
}

make_cards() {
  crlf <<'EOF'
BEGIN:VCARD
VERSION:3.0
FN:Ann Smith
ORG:Acme Tools
TEL;TYPE=WORK:217-555-0123
NOTE:Calls on Mondays
END:VCARD
BEGIN:VCARD
VERSION:3.0
FN:Bob Jones
ORG:Baker Supply
ADR;TYPE=WORK:;;1 Main St;Springfield;IL;62701;
END:VCARD
BEGIN:VCARD
VERSION:3.0
ORG:Corner Cafe
END:VCARD
EOF
}

fill_family() {
  make_cards >"$work/three.vcf"
  "$QUILPORT_EXE" import vcard "$work/three.vcf" -d "$data" -f fam >/dev/null ||
    fail "import of the three contacts"
  python3 "$family_py" add-event "$data/fam.evn" 03/15/27 "Acme Tools" "send the catalogue"
  python3 "$family_py" add-event "$data/fam.evn" 04/01/27 "Baker Supply" "call back"
}

sync() {
  set +e
  "$QUILPORT_EXE" sync --contacts "$contacts_url" ${events_url:+--events "$events_url"} \
    -d "$data" -f fam --timeout 3 "$@" >"$work/out" 2>"$work/err" </dev/null
  status=$?
  set -e
}

expect_status() {
  [ "$status" = "$1" ] ||
    fail "$2: status $status, not $1: $(cat "$work/out" "$work/err")"
}

contacts_here() { python3 "$family_py" contacts "$data/fam.dat"; }
events_here() { python3 "$family_py" events "$data/fam.evn"; }
set_here() { python3 "$family_py" set "$data/fam.dat" "$@"; }
delete_here() { python3 "$family_py" delete "$data/fam.dat" "$1"; }

contacts_there() {
  vdir_sync
  khard_list
}
events_there() {
  vdir_sync
  khal_list
}

# The UID of the phone's item that has the line $1 (ORG:Baker Supply), in its contacts or events.
phone_uid() {
  local dir=$PHONE_CONTACTS file
  [ "$2" = contacts ] || dir=$PHONE_EVENTS
  file=$(grep -lx "$1"$'\r\\?' "$dir"/* | head -n 1)
  [ -n "$file" ] || fail "no item of the phone has $1"
  sed -n 's/^UID:\([^\r]*\)\r\?$/\1/p' "$file"
}

snapshot() {
  local file
  for file in "$data"/*; do
    printf '%s %s %s\n' "$(basename "$file")" "$(stat -c '%s %i %Z.%z' "$file")" \
      "$(md5sum <"$file" | cut -d' ' -f1)"
  done
}

# The ORG of every card on the server, sorted, read with curl (no phone in between); cards_there
# the same with each card's NOTE and phone numbers after its ORG.
orgs_there() { values_there "$DAV_CONTACTS_URL" ORG; }
cards_there() {
  local href
  list_hrefs "$DAV_CONTACTS_URL" | while read -r href _; do
    get_item "$href" | tr -d '\r' | sed -n 's/^ORG:/1 /p; s/^NOTE:/2 /p; s/^TEL[^:]*:/3 /p' |
      sort | cut -c3- | paste -sd'|'
  done | sort
}

# The SUMMARY of every event on the server, sorted.
summaries_there() { values_there "$DAV_EVENTS_URL" SUMMARY; }

# The value of property $2 in every item of collection $1 on the server, sorted.
values_there() {
  local href
  list_hrefs "$1" | while read -r href _; do
    get_item "$href" | tr -d '\r' | sed -n "s/^$2:\\(.*\\)\$/\\1/p"
  done | sort
}

# The href of the first item of collection $1 that has a line matching $2 (grep -x), and the
# card of the server whose ORG is $1, as the server holds it.
href_where() {
  local href
  while read -r href _; do
    if grep -qx "$2"$'\r\\?' <<<"$(get_item "$href")"; then
      printf '%s\n' "$href"
      return 0
    fi
  done < <(list_hrefs "$1")
  fail "no item of $1 has a line $2"
}
card_there() { get_item "$(href_where "$DAV_CONTACTS_URL" "ORG:$1")"; }

# The companies of the family, sorted.
companies_here() { contacts_here | cut -d'|' -f1 | sort; }
