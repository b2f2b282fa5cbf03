#!/usr/bin/env bash
# quilport.exe sync against a local Radicale beside vdirsyncer doing the same work in the same
# run: the first sync of an address book of 1,000 and of 10,000 contacts into an empty family
# (vdirsyncer: an empty vdir), a sync with nothing changed, and one with one contact changed
# here. Each tool has an address book of its own on the one server, holding the same cards,
# laid into Radicale's storage directly: Radicale takes longer over each PUT the more cards a
# collection holds (10,000 PUTs take it over half an hour), which would measure Radicale alone.
# Run from the top directory after a build:
#   bench/sync_bench.sh [BUILD_DIR]
build=${1:-build}
QUILPORT_EXE=$(realpath "$build/quilport/quilport.exe")
export QUILPORT_EXE
source "$(dirname "$0")/../tests/sync/lib.sh"
source "$(dirname "$0")/../tests/sync/client.sh"

# N cards, as a phone would hold them, companies from "Company 0000000 Inc." on.
cards() {
  awk -v n="$1" 'BEGIN {
    for (k = 0; k < n; k++)
      printf "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bench-%07d\r\nFN:Person %d\r\nN:%d;Person;;;\r\nORG:Company %07d Inc.\r\nTEL;TYPE=WORK:(212) 555-%04d\r\nADR;TYPE=WORK:;;%d Main St;Springfield;IL;62701;\r\nEND:VCARD\r\n", k, k, k, k, k % 10000, k
  }'
}

# The cards of $1 as the files of a collection (or a vdir) $2: one file per card.
split_cards() {
  mkdir -p "$2"
  awk -v dir="$2" '/^BEGIN:VCARD/ { n++; file = sprintf("%s/card-%07d.vcf", dir, n) } { print > file } /^END:VCARD/ { close(file) }' "$1"
}

ms_of() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>"$work/bench.err" || { cat "$work/bench.err" >&2; fail "$* failed"; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

vdirsyncer_config() {
  mkdir -p "$work/vs-$1/status"
  cat >"$work/vs-$1/config" <<EOF
[general]
status_path = "$work/vs-$1/status/"

[pair bench]
a = "local"
b = "server"
collections = null

[storage local]
type = "filesystem"
path = "$work/vs-$1/vdir"
fileext = ".vcf"

[storage server]
type = "carddav"
url = "$2"
username = "$DAV_USER"
password = "$DAV_PASSWORD"
EOF
}

printf '%-52s %10s %10s\n' "" "quilport" "vdirsyncer"
for n in 1000 10000; do
  start_radicale
  book=$DAV_URL/$DAV_USER/vdirsyncer-$n/
  dav_request "$work/mkcol.out" 201 -X MKCOL -H 'Content-Type: application/xml; charset=utf-8' \
    --data-binary '<?xml version="1.0" encoding="utf-8"?>
<D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav"><D:set><D:prop>
<D:resourcetype><D:collection/><C:addressbook/></D:resourcetype></D:prop></D:set></D:mkcol>' \
    "$book" >/dev/null
  cards "$n" >"$work/cards-$n.vcf"
  split_cards "$work/cards-$n.vcf" "$DAV_STORE/collection-root/$DAV_USER/contacts"
  split_cards "$work/cards-$n.vcf" "$DAV_STORE/collection-root/$DAV_USER/vdirsyncer-$n"
  rm -rf "$work/data"
  new_family "$work/data"
  vdirsyncer_config "$n" "$book"
  mkdir -p "$work/vs-$n/vdir"
  vs="vdirsyncer -c $work/vs-$n/config"
  $vs discover </dev/null >/dev/null 2>&1 || fail "vdirsyncer discover"
  q="$QUILPORT_EXE sync --contacts $DAV_CONTACTS_URL -d $data -f fam --timeout 600"
  # Radicale reads a collection's cards once, on the first request to it (seconds at 10,000):
  # a listing of each does that before either tool is timed.
  list_hrefs "$DAV_CONTACTS_URL" >/dev/null
  list_hrefs "$book" >/dev/null

  q_first=$(ms_of $q)
  v_first=$(ms_of $vs sync)
  [ "$(contacts_here | wc -l)" = "$n" ] || fail "quilport brought not $n contacts"
  [ "$(find "$work/vs-$n/vdir" -name '*.vcf' | wc -l)" = "$n" ] || fail "vdirsyncer brought not $n cards"
  printf '%-52s %10s %10s\n' "first sync of $n contacts into an empty family (ms)" "$q_first" "$v_first"

  q_none=$(ms_of $q)
  v_none=$(ms_of $vs sync)
  printf '%-52s %10s %10s\n' "  then a sync with nothing changed (ms)" "$q_none" "$v_none"

  set_here "Company 0000500 Inc." phone "(212) 555-9999"
  file=$(grep -l '^ORG:Company 0000500 Inc.' "$work/vs-$n/vdir"/*.vcf)
  sed -i 's/^TEL;TYPE=WORK:(212) 555-0500/TEL;TYPE=WORK:(212) 555-9999/' "$file"
  q_one=$(ms_of $q)
  v_one=$(ms_of $vs sync)
  printf '%-52s %10s %10s\n' "  then a sync with one contact changed here (ms)" "$q_one" "$v_one"
  grep -q '(212) 555-9999' <<<"$(card_there "Company 0000500 Inc.")" || fail "quilport's change is not on the server"
done
