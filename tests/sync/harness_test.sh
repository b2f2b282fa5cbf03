#!/usr/bin/env bash
# The sync tests' harness, checked on each server before any sync test leans on it: the server
# started with its account and collections, a card and an event read back through the phone
# (vdirsyncer, khard, khal), a change made on the phone seen on the server, every mode of the
# fault proxy, and every process ended by its pid, also when the test's shell is killed.
#
# What the servers of Debian 12 showed (Radicale 3.1.8, Xandikos 0.2.8); server_behaviours below
# holds each of them to it, so that a server upgrade that changes one is caught here and not as
# a puzzling failure of a sync test:
#
#   behaviour                                      Radicale              Xandikos
#   authentication                                 htpasswd: 401 for a   none: every request
#                                                  wrong or no password  is served
#   PUT answers with an ETag header                yes                   yes
#   GET gives back the bytes that were PUT         no: the card is       yes
#                                                  re-serialised (its
#                                                  properties reordered)
#   sync-collection REPORT (RFC 6578) gives a      yes                   yes
#   token, and with it only what changed since,
#   a deleted item as a 404 response
#   an item made and deleted since the token       reported, as a 404    left out
#   a sync token the server does not know          403 with              500 Internal Server
#                                                  <valid-sync-token/>   Error
#   PUT with an If-Match of another ETag           412                   412
#   PUT with If-None-Match: * over an item         412                   412
#   PUT over an item with its own ETag             201                   204
#   DELETE with an If-Match of another ETag        412                   412
#   HTTP version of its answers                    1.0 (one request per  1.1 (keep-alive)
#                                                  connection)
#   answers "Expect: 100-continue" with 100        no: a client waits    yes
#                                                  for its own timeout
#                                                  (curl's: 1 s) on
#                                                  every upload
source "$(dirname "$0")/lib.sh"

check() { [ "$2" = "$3" ] || fail "$DAV_SERVER: $1: got [$2], expected [$3]"; }

# True when a line of the text $1 matches $2. The text is read whole: a `grep -q` at the end of a
# pipe may stop reading early, and the writer's SIGPIPE then fails the pipe under pipefail.
has_line() { grep -q -- "$2" <<<"$1"; }

# A PROPFIND of the ETag of the collection at $1 (the server's, or the proxy's); prints the
# status, or 000 and curl's exit code when there was no answer.
status_of() {
  local status
  status=$(dav_curl -o /dev/null -w '%{http_code}' -m "${2:-120}" -X PROPFIND -H 'Depth: 0' \
    -H 'Content-Type: application/xml' --data-binary \
    '<?xml version="1.0"?><D:propfind xmlns:D="DAV:"><D:prop><D:getetag/></D:prop></D:propfind>' \
    "$1" 2>/dev/null) || status="$status $?"
  printf '%s\n' "$status"
}

# The account reaches the server through ~/.netrc alone (curl --netrc reads $HOME/.netrc), and
# the netrc files are private.
check_account() {
  check "netrc mode" "$(stat -c %a "$NETRC") $(stat -c %a "$HOME/.netrc")" "600 600"
  local status
  status=$(curl -s --netrc -o /dev/null -w '%{http_code}' -X PROPFIND -H 'Depth: 0' \
    -H 'Content-Type: application/xml' "$DAV_CONTACTS_URL")
  check "PROPFIND with ~/.netrc" "$status" 207
}

# A card PUT, read back through vdirsyncer and khard, changed on the phone and seen changed on
# the server; the same for an event through khal; a card added and one deleted on the phone.
check_round_trip() {
  local card etag
  card=$(printf 'BEGIN:VCARD\nVERSION:3.0\nUID:ann-lee\nFN:Ann Lee\nN:Lee;Ann;;;\nORG:ACME\nEMAIL;TYPE=INTERNET:ann@acme.test\nTEL;TYPE=WORK:+1 555 0100\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRg==\nEND:VCARD\n' | crlf)
  etag=$(put_card ann-lee "$card")
  check "ETag of the PUT beside the PROPFIND's" "$etag" "$(etag_of "${DAV_CONTACTS_URL}ann-lee.vcf")"
  put_event call-acme "$(make_event call-acme 20260310 'call back' ACME)" >/dev/null
  vdir_sync
  check "khard after the PUT" "$(khard_list)" "ACME | Ann Lee | ann@acme.test | WORK=+1 555 0100"
  check "khal after the PUT" "$(khal_list)" "2026-03-10 call back"

  phone_edit ann-lee 's/^ORG:.*/ORG:Beta Ltd/'
  [ "$(etag_of "${DAV_CONTACTS_URL}ann-lee.vcf")" != "$etag" ] || fail "$DAV_SERVER: ETag unchanged by the phone's edit"
  has_line "$(get_item "${DAV_CONTACTS_URL}ann-lee.vcf")" $'^ORG:Beta Ltd\r$' ||
    fail "$DAV_SERVER: the phone's edit is not on the server: $(get_item "${DAV_CONTACTS_URL}ann-lee.vcf")"
  has_line "$(get_item "${DAV_CONTACTS_URL}ann-lee.vcf")" '^PHOTO;' ||
    fail "$DAV_SERVER: the photo was lost on the way through the phone"
  check "khard after the phone's edit" "$(khard_list)" "Beta Ltd | Ann Lee | ann@acme.test | WORK=+1 555 0100"

  phone_edit call-acme 's/^SUMMARY:.*/SUMMARY:send the offer/'
  has_line "$(get_item "${DAV_EVENTS_URL}call-acme.ics")" $'^SUMMARY:send the offer\r$' ||
    fail "$DAV_SERVER: the phone's event edit is not on the server"
  check "khal after the phone's edit" "$(khal_list)" "2026-03-10 send the offer"

  put_event offer-acme "$(make_todo offer-acme 20260311 'send the offer' ACME)" >/dev/null
  vdir_sync
  check "the to-do on the phone" "$(phone_todos)" "2026-03-11 | send the offer | "
  phone_edit offer-acme '/^SUMMARY:/a STATUS:COMPLETED'
  has_line "$(get_item "${DAV_EVENTS_URL}offer-acme.ics")" $'^STATUS:COMPLETED\r$' ||
    fail "$DAV_SERVER: the to-do completed on the phone is not completed on the server"
  check "khal beside the to-do" "$(khal_list)" "2026-03-10 send the offer"

  phone_add bob.vcf "$(make_card bob Bob 'Bob & Co' bob@co.test)"
  check "hrefs after the phone's add" "$(list_hrefs "$DAV_CONTACTS_URL" | awk '{ print $1 }')" \
    "$(printf '%s\n' "${DAV_CONTACTS_URL#$DAV_URL}ann-lee.vcf" "${DAV_CONTACTS_URL#$DAV_URL}bob.vcf")"
  phone_delete ann-lee
  check "hrefs after the phone's delete" "$(list_hrefs "$DAV_CONTACTS_URL" | awk '{ print $1 }')" \
    "${DAV_CONTACTS_URL#$DAV_URL}bob.vcf"

  delete_item "${DAV_CONTACTS_URL}bob.vcf"
  vdir_sync
  check "khard after the server's delete" "$(khard_list)" ""
}

# The members of the address book that changed since a sync token, as "NAME STATUS", sorted.
changes_since() {
  dav_curl -X REPORT -H 'Depth: 1' -H 'Content-Type: application/xml' --data-binary \
    "<?xml version=\"1.0\"?><D:sync-collection xmlns:D=\"DAV:\"><D:sync-token>$1</D:sync-token><D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop></D:sync-collection>" \
    "$DAV_CONTACTS_URL" | "$sync_python" -c '
import sys, xml.etree.ElementTree as E
for r in E.parse(sys.stdin).getroot().iter("{DAV:}response"):
    status = r.findtext("{DAV:}status") or r.findtext("{DAV:}propstat/{DAV:}status")
    print(r.findtext("{DAV:}href").rsplit("/", 1)[1], status.split()[1])' | sort
}

# Three cards at once; the address book is empty before.
check_fill() {
  local uid
  mkdir -p "$work/fill-$DAV_SERVER"
  for uid in hal ida jon; do
    make_card "$uid" "${uid^}" "${uid^} Ltd" >"$work/fill-$DAV_SERVER/$uid.vcf"
  done
  fill_contacts "$work/fill-$DAV_SERVER"
  check "hrefs after fill_contacts" "$(list_hrefs "$DAV_CONTACTS_URL" | awk '{ print $1 }' | paste -sd ' ')" \
    "$(printf "${DAV_CONTACTS_URL#$DAV_URL}%s.vcf " hal ida jon | sed 's/ $//')"
  vdir_sync
  check "khard after fill_contacts" "$(khard_list | paste -sd ' ')" \
    "Hal Ltd | Hal |  |  Ida Ltd | Ida |  |  Jon Ltd | Jon |  | "
  for uid in hal ida jon; do delete_item "${DAV_CONTACTS_URL}$uid.vcf"; done
}

# The behaviours of the table at the top, for the server running.
server_behaviours() {
  local server=$DAV_SERVER card etag token changes wrong_password sent sent_back unknown_token updated made_and_deleted http continues
  case $server in
    radicale) wrong_password=401 sent_back=no unknown_token=403 updated=201 made_and_deleted="gus.vcf 404" http=1 continues=no ;;
    xandikos) wrong_password=207 sent_back=yes unknown_token=500 updated=204 made_and_deleted="" http=1.1 continues=yes ;;
  esac
  card=$(make_card cy Cy 'Cy Inc' cy@inc.test)
  etag=$(put_card cy "$card")
  [ -n "$etag" ] || fail "$server: no ETag on PUT"
  sent=no
  [ "$(get_item "${DAV_CONTACTS_URL}cy.vcf")" != "$card" ] || sent=yes
  check "the bytes PUT sent back by GET" "$sent" "$sent_back"

  token=$(sync_token "$DAV_CONTACTS_URL")
  put_card dee "$(make_card dee Dee 'Dee plc')" >/dev/null
  put_card gus "$(make_card gus Gus 'Gus BV')" >/dev/null
  delete_item "${DAV_CONTACTS_URL}cy.vcf"
  delete_item "${DAV_CONTACTS_URL}gus.vcf"
  check "changes since the token" "$(changes_since "$token")" \
    "$(printf 'cy.vcf 404\ndee.vcf 200\n%s' "$made_and_deleted")"
  check "a token the server does not know" "$(dav_curl -o /dev/null -w '%{http_code}' -X REPORT \
    -H 'Depth: 1' -H 'Content-Type: application/xml' --data-binary \
    "<?xml version=\"1.0\"?><D:sync-collection xmlns:D=\"DAV:\"><D:sync-token>${token}0</D:sync-token><D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop></D:sync-collection>" \
    "$DAV_CONTACTS_URL")" $unknown_token

  etag=$(etag_of "${DAV_CONTACTS_URL}dee.vcf")
  check "PUT with another ETag" "$(put_item "${DAV_CONTACTS_URL}dee.vcf" \
    "$(make_card dee Dee 'Dee AG')" '"another"')" 412
  check "PUT with its own ETag" "$(put_item "${DAV_CONTACTS_URL}dee.vcf" \
    "$(make_card dee Dee 'Dee Ltd')" "$etag")" "$updated"
  check "PUT If-None-Match over an item" "$(dav_curl -o /dev/null -w '%{http_code}' -X PUT \
    -H 'If-None-Match: *' -H 'Content-Type: text/vcard' --data-binary "$(make_card dee Dee 'Dee AG')" \
    "${DAV_CONTACTS_URL}dee.vcf")" 412
  check "DELETE with another ETag" "$(dav_curl -o /dev/null -w '%{http_code}' -X DELETE \
    -H 'If-Match: "another"' "${DAV_CONTACTS_URL}dee.vcf")" 412
  check "a wrong password" "$(curl -s -o /dev/null -w '%{http_code}' -u "$DAV_USER:wrong" \
    -X PROPFIND -H 'Depth: 0' -H 'Content-Type: application/xml' "$DAV_CONTACTS_URL")" $wrong_password
  write_netrc wrong
  check "a netrc with a wrong password" "$(status_of "$DAV_CONTACTS_URL")" $wrong_password
  write_netrc
  check "HTTP version" "$(dav_curl -o /dev/null -w '%{http_version}' "${DAV_CONTACTS_URL}dee.vcf")" "$http"
  # curl's dump of the headers holds the interim 100 answer when there was one.
  make_card dee Dee 'Dee SE' >"$work/dee.vcf"
  dav_curl -o /dev/null -D "$work/continue.headers" -T "$work/dee.vcf" -H 'Expect: 100-continue' \
    -H 'Content-Type: text/vcard' "${DAV_CONTACTS_URL}dee.vcf"
  sent=no
  ! grep -q '^HTTP/[0-9.]* 100' "$work/continue.headers" || sent=yes
  check "100 Continue" "$sent" "$continues"
  delete_item "${DAV_CONTACTS_URL}dee.vcf"
}

# Each mode of the fault proxy spoils the second of three requests: a PROPFIND, a PUT of a new
# card, a PROPFIND. The columns: what curl saw of the PUT (its status, and curl's exit code when
# there was no answer: 28 timed out, 52 empty reply), and whether the card reached the server.
proxy_modes=(
  # mode       the PUT    on the server
  "count       201        yes"
  "412         412        no"
  "500         500        no"
  "hang        000_28     no"
  "close       000_52     no"
  "hang-after  000_28     yes"
  "close-after 000_52     yes"
)

check_proxy_modes() {
  local row mode put on_server got held timeout
  for row in "${proxy_modes[@]}"; do
    read -r mode put on_server <<<"$row"
    start_fault_proxy "$DAV_URL" "$mode" 2
    check "$mode: request 1" "$(status_of "$PROXY_CONTACTS_URL")" 207
    # The hang modes never answer: a short timeout, the client's own, is what ends the PUT.
    timeout=120
    case $mode in hang*) timeout=5 ;; esac
    got=$(dav_curl -o /dev/null -w '%{http_code}' -m "$timeout" -X PUT -H 'Content-Type: text/vcard' \
      --data-binary "$(make_card eve Eve 'Eve GmbH')" "${PROXY_CONTACTS_URL}eve.vcf" 2>/dev/null) ||
      got="${got}_$?"
    check "$mode: the PUT" "$got" "$put"
    check "$mode: request 3" "$(status_of "$PROXY_CONTACTS_URL")" 207
    check "$mode: requests seen" "$(proxy_count)" 3
    check "$mode: the requests' log" "$(awk '{ print $1, $2 }' "$PROXY_REQUESTS" | paste -sd ' ')" \
      "1 PROPFIND 2 PUT 3 PROPFIND"
    # hang-after may still be relaying when the client gives up: a card to come is waited for.
    held=no
    if [ "$on_server" = yes ]; then
      ! poll 600 eval 'has_line "$(list_hrefs "$DAV_CONTACTS_URL")" "/eve\.vcf "' || held=yes
    else
      ! has_line "$(list_hrefs "$DAV_CONTACTS_URL")" '/eve\.vcf ' || held=yes
    fi
    check "$mode: the card on the server" "$held" "$on_server"
    [ "$held" = no ] || delete_item "${DAV_CONTACTS_URL}eve.vcf"
    stop_proxy
    ! kill -0 "$PROXY_PID" 2>/dev/null || fail "$mode: the proxy outlived stop_proxy"
  done

  # Requests are counted, not connections: the second request of one kept-alive connection is
  # the one spoiled.
  start_fault_proxy "$DAV_URL" 500 2
  check "two requests on one connection" "$(dav_curl -w '%{http_code} %{num_connects}\n' -o /dev/null \
    -o /dev/null -X PROPFIND -H 'Depth: 0' -H 'Content-Type: application/xml' \
    "$PROXY_CONTACTS_URL" "$PROXY_CONTACTS_URL" | paste -sd ' ')" "207 1 500 0"

  # Another fault for the running proxy, counted from the next request, at the same URL.
  check "before the new fault" "$(status_of "$PROXY_CONTACTS_URL")" 207
  proxy_fault 412 2
  check "the new fault's requests" "$(status_of "$PROXY_CONTACTS_URL") $(status_of "$PROXY_CONTACTS_URL") $(status_of "$PROXY_CONTACTS_URL")" \
    "207 412 207"
  stop_proxy

  # A client that ends before the request waited for.
  start_fault_proxy "$DAV_URL" count 0
  curl -sS --netrc-file "$NETRC" -o /dev/null -m 120 "$PROXY_CONTACTS_URL" &
  local client=$!
  if wait_for_request 2 "$client"; then fail "wait_for_request: request 2 of a client that made one"; fi
  check "requests of the client that ended" "$(proxy_count)" 1
  wait "$client" || true
  stop_proxy

  # The moment to kill a client in the middle of request N.
  start_fault_proxy "$DAV_URL" hang-after 1
  # curl itself, not a function, so that $! is the client's pid and not a subshell's.
  curl -sS --netrc-file "$NETRC" -o /dev/null -m 300 -X PUT -H 'Content-Type: text/vcard' \
    --data-binary "$(make_card fay Fay 'Fay SA')" "${PROXY_CONTACTS_URL}fay.vcf" 2>/dev/null &
  client=$!
  wait_for_request 1
  kill -KILL "$client"
  wait "$client" 2>/dev/null || true
  poll 600 eval 'has_line "$(list_hrefs "$DAV_CONTACTS_URL")" "/fay\.vcf "' ||
    fail "hang-after: the PUT never reached the server"
}

# A port that another program holds, and answers HTTP on, is the first one each server is
# offered: the server cannot bind it and another port is taken, never the other program's.
"$sync_python" -u -m http.server --bind 127.0.0.1 0 >"$work/squatter.log" 2>&1 </dev/null &
squatter=$!
at_exit end_process "$squatter"
poll 600 grep -q ' port [0-9]' "$work/squatter.log" || fail "the port's squatter did not start"
taken=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/squatter.log" | head -n 1)
free_port() {
  if [ ! -e "$work/$server-offered-taken" ]; then
    : >"$work/$server-offered-taken"
    echo "$taken"
  else
    "$sync_python" "$sync_lib_dir/ports.py" free
  fi
}

for server in radicale xandikos; do
  "start_$server"
  [ -e "$work/$server-offered-taken" ] || fail "$server: never offered the taken port"
  [ "${DAV_URL##*:}" != "$taken" ] || fail "$server: took the port another program holds"
  check_account
  check_round_trip
  check_fill
  server_behaviours
  check_proxy_modes

  pids=("${sync_pids[@]}")
  port=${DAV_URL##*:}
  stop_servers
  for pid in "${pids[@]}"; do
    ! kill -0 "$pid" 2>/dev/null || fail "$server: process $pid outlived stop_servers"
  done
  status=0
  curl -s -o /dev/null -m 10 "http://127.0.0.1:$port/" || status=$?
  check "the server's port after stop_servers (curl's exit code)" "$status" 7
done
# A test shell killed where no trap runs takes its server and proxy with it.
bash -c 'source "$1/lib.sh"; start_radicale; start_fault_proxy "$DAV_URL" count 0
  printf "%s %s %s\n" "$work" "$DAV_PID" "$PROXY_PID" >"$2.new"; mv "$2.new" "$2"; exec sleep 300' \
  killed "$sync_lib_dir" "$work/killed-test" &
killed_test=$!
poll 1200 test -s "$work/killed-test" || fail "the test to kill never started its server"
read -r killed_work killed_server killed_proxy <"$work/killed-test"
kill -KILL "$killed_test"
{ wait "$killed_test" || true; } 2>/dev/null
rm -rf "$killed_work"
if ! poll 600 eval '! running "$killed_server" && ! running "$killed_proxy"'; then
  kill -KILL "$killed_server" "$killed_proxy" 2>/dev/null || true
  fail "the server or the proxy of a test killed with SIGKILL still ran"
fi
echo "sync harness: ok"
