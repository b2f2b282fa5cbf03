#!/usr/bin/env bash
# A sync killed (SIGKILL) in the middle of each of its requests in turn, once with the request
# held before the server sees it and once after the server made its change: the family is as it
# was, and the next run ends where an uninterrupted run ends, nothing lost and nothing doubled,
# on either side. Then killed at each of its file writes: the next run ends the same way.
server=${1:?radicale or xandikos}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/client.sh"

# A fresh server and family that agree, then changes on both sides: here a phone number
# changed, a contact deleted, one added and an event added; on the server a card added, one
# changed, and an event deleted; and one contact changed on both sides, a conflict.
prepare() {
  "start_$server"
  contacts_url=$DAV_CONTACTS_URL events_url=$DAV_EVENTS_URL
  rm -rf "$work/data"
  new_family "$work/data"
  fill_family
  sync
  expect_status 0 "the first sync"
  set_here "Acme Tools" phone "(217) 555-0177"
  set_here "Corner Cafe" notes "closed in August"
  delete_here "Baker Supply"
  crlf >"$work/echo.vcf" <<'EOF'
BEGIN:VCARD
VERSION:3.0
FN:Eve Stone
ORG:Echo Corp
END:VCARD
EOF
  "$QUILPORT_EXE" import vcard "$work/echo.vcf" -d "$data" -f fam >/dev/null
  python3 "$family_py" add-event "$data/fam.evn" 07/04/27 "Echo Corp" "fireworks order"
  put_card fox "$(make_card fox "Finn Fox" "Fox Ltd" finn@fox.example)" >/dev/null
  local cafe
  cafe=$(card_there "Corner Cafe")
  put_item "$(href_where "$DAV_CONTACTS_URL" "ORG:Corner Cafe")" "${cafe/END:VCARD/NOTE:new owner$'\r'
END:VCARD}" >/dev/null
  delete_item "$(href_where "$DAV_EVENTS_URL" "SUMMARY:Acme Tools")"
}

# Both sides as a comparison takes them.
outcome() {
  echo "here:"
  contacts_here | sort
  events_here | sort
  echo "there:"
  cards_there
  summaries_there
}

# What a run that is not interrupted ends with.
prepare
sync
expect_status 1 "an uninterrupted run"
expected=$(outcome)
requests=0

for mode in hang hang-after; do
  for n in $(seq 1 30); do
    prepare
    before=$(snapshot)
    start_fault_proxy "$DAV_URL" "$mode" "$n"
    "$QUILPORT_EXE" sync --contacts "$PROXY_CONTACTS_URL" --events "$PROXY_EVENTS_URL" \
      -d "$data" -f fam >"$work/out" 2>"$work/err" </dev/null &
    pid=$!
    # The run is held in request n, or ended with fewer requests.
    poll 1200 eval '[ "$(proxy_count)" -ge '"$n"' ] || ! kill -0 '"$pid"' 2>/dev/null' ||
      fail "the run neither reached request $n nor ended"
    if [ "$(proxy_count)" -lt "$n" ]; then
      wait "$pid" || [ $? = 1 ] || fail "the run of fewer than $n requests failed: $(cat "$work/err")"
      requests=$((n - 1))
      break
    fi
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    [ "$(snapshot)" = "$before" ] ||
      fail "killed in request $n ($mode: $(sed -n "${n}p" "$PROXY_REQUESTS")), the family changed"
    sync
    expect_status 1 "the run after one killed in request $n ($mode)"
    [ "$(outcome)" = "$expected" ] ||
      fail "killed in request $n ($mode: $(sed -n "${n}p" "$PROXY_REQUESTS")), then run again:
$(outcome)
not
$expected"
  done
done
[ "$requests" -ge 8 ] || fail "a run of only $requests requests: the scenario changed"

# Killed at each of its file writes in turn, from the data directory's identifier to the sync
# state, the server done or not: the next run ends as an uninterrupted one, nothing lost or
# doubled. A run that gets past the last write without being killed ends the loop.
writes=0
for n in $(seq 1 60); do
  prepare
  set +e
  KILL_AT_DISK_CALL=$n LD_PRELOAD=$KILL_SHIM "$QUILPORT_EXE" sync --contacts "$contacts_url" \
    --events "$events_url" -d "$data" -f fam >"$work/out" 2>"$work/err" </dev/null
  status=$?
  set -e
  if [ "$status" != 137 ]; then
    expect_status 1 "a run not killed at its write $n"
    writes=$((n - 1))
    break
  fi
  # Once the family's files are written the conflict has been reported, by the killed run.
  sync
  [ "$status" = 0 ] || expect_status 1 "the run after one killed at its write $n"
  [ "$(outcome)" = "$expected" ] || fail "killed at its write $n, then run again:
$(outcome)
not
$expected"
done
[ "$writes" -ge 6 ] || fail "a run of only $writes writes: the kill shim was not in it"
echo "sync killed at each of $requests requests and $writes writes against $server: ok"
