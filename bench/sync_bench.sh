#!/usr/bin/env bash
# quilport.exe sync against a local Radicale beside vdirsyncer doing the same work in the same
# run: the first sync of 1,000 and of 10,000 contacts to an empty address book, then an
# incremental sync with one contact changed. Each tool has an address book of its own on the
# one server; vdirsyncer syncs a vdir (one .vcf per card, the same cards). One run of each.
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

# The cards of $1 as a vdir in $2: one file per card.
split_vdir() {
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
  rm -rf "$work/data"
  new_family "$work/data"
  "$QUILPORT_EXE" import vcard "$work/cards-$n.vcf" -d "$data" -f fam >/dev/null
  vdirsyncer_config "$n" "$book"
  split_vdir "$work/cards-$n.vcf" "$work/vs-$n/vdir"
  vs="vdirsyncer -c $work/vs-$n/config"
  $vs discover </dev/null >/dev/null 2>&1 || fail "vdirsyncer discover"

  q_first=$(ms_of "$QUILPORT_EXE" sync --contacts "$DAV_CONTACTS_URL" -d "$data" -f fam)
  v_first=$(ms_of $vs sync)
  [ "$(list_hrefs "$DAV_CONTACTS_URL" | wc -l)" = "$n" ] || fail "quilport sent not $n cards"
  [ "$(list_hrefs "$book" | wc -l)" = "$n" ] || fail "vdirsyncer sent not $n cards"
  printf '%-52s %10s %10s\n' "first sync of $n contacts to an empty address book (ms)" "$q_first" "$v_first"

  q_none=$(ms_of "$QUILPORT_EXE" sync --contacts "$DAV_CONTACTS_URL" -d "$data" -f fam)
  v_none=$(ms_of $vs sync)
  printf '%-52s %10s %10s\n' "  then a sync with nothing changed (ms)" "$q_none" "$v_none"

  set_here "Company 0000500 Inc." phone "(212) 555-9999"
  sed -i 's/^TEL;TYPE=WORK:(212) 555-0500\r$/TEL;TYPE=WORK:(212) 555-9999\r/' "$work/vs-$n/vdir/card-0000501.vcf"
  q_one=$(ms_of "$QUILPORT_EXE" sync --contacts "$DAV_CONTACTS_URL" -d "$data" -f fam)
  v_one=$(ms_of $vs sync)
  printf '%-52s %10s %10s\n' "  then a sync with one contact changed here (ms)" "$q_one" "$v_one"
done
