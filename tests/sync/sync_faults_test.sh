#!/usr/bin/env bash
# A server that fails one request of a sync, each request in turn, in each way a proxy can fail
# it: 412 and 500 answers, no answer (the timeout), a closed connection, and the same two after
# the server made the change. Each such run ends with status 2 and leaves every file of the
# family as it was; the next run carries both sides' changes over, nothing lost or doubled.
server=${1:?radicale or xandikos}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/client.sh"

"start_$server"
new_family "$work/data"
fill_family
contacts_url=$DAV_CONTACTS_URL events_url=$DAV_EVENTS_URL
sync
expect_status 0 "first sync"

# Whether request $1 went to the proxy twice in a row.
resent() {
  [ "$(sed -n "$(($1 + 1))p" "$PROXY_REQUESTS" | cut -d' ' -f2-)" = \
    "$(sed -n "$1p" "$PROXY_REQUESTS" | cut -d' ' -f2-)" ]
}

round=0
for mode in ${FAULT_MODES:-412 500 hang close hang-after close-after}; do
  for n in $(seq 1 20); do
    # A change on each side for the run to carry over.
    round=$((round + 1))
    phone=$(printf '(217) 555-%04d' "$round")
    set_here "Acme Tools" phone "$phone"
    put_card "from-server-$round" "$(make_card "from-server-$round" "Person $round" "Server Co $round")" >/dev/null
    before=$(snapshot)
    start_fault_proxy "$DAV_URL" "$mode" "$n"
    contacts_url=$PROXY_CONTACTS_URL events_url=$PROXY_EVENTS_URL sync
    contacts_url=$DAV_CONTACTS_URL events_url=$DAV_EVENTS_URL
    if [ "$(proxy_count)" -lt "$n" ]; then
      # Past the run's last request: nothing was spoiled.
      expect_status 0 "a run of fewer than $n requests"
    elif [ "$status" = 0 ] && [ "${mode#close}" != "$mode" ] && resent "$n"; then
      # libcurl sends a request again, once, when the kept-alive connection it went over was
      # closed before any answer; the second one went through.
      :
    else
      expect_status 2 "$mode at request $n ($(sed -n "${n}p" "$PROXY_REQUESTS"))"
      grep -q "nothing was changed here" "$work/err" || fail "$mode at $n: $(cat "$work/err")"
      [ "$(snapshot)" = "$before" ] || fail "$mode at request $n changed the family"
      sync
      expect_status 0 "the run after $mode at request $n"
    fi
    [ "$(grep -c "^Server Co $round|" <<<"$(contacts_here)")" = 1 ] ||
      fail "$mode at $n: the server's new card here: $(contacts_here)"
    grep -qxF "Acme Tools|Ann Smith|$phone|Calls on Mondays" <<<"$(contacts_here)" ||
      fail "$mode at $n: the change here: $(contacts_here)"
    [ "$(orgs_there)" = "$(companies_here)" ] ||
      fail "$mode at $n: the server holds $(orgs_there), the family $(companies_here)"
    grep -qF "$phone" <<<"$(card_there "Acme Tools")" ||
      fail "$mode at $n: the change here is not on the server"
    [ "$(proxy_count)" -ge "$n" ] || break
  done
done
echo "sync faults against $server: ok"
