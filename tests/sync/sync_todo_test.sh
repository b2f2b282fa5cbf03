#!/usr/bin/env bash
# Events as to-dos (--todo): each goes to the calendar as a VTODO due that day, read back from
# the phone's vdir; one the phone marks completed is deleted here, the other stays.
server=${1:?radicale or xandikos}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/client.sh"

"start_$server"
contacts_url=$DAV_CONTACTS_URL events_url=$DAV_EVENTS_URL
new_family "$work/data"
fill_family
sync --todo
expect_status 0 "the first sync of to-dos"
vdir_sync
[ "$(phone_todos)" = "2027-03-15 | Acme Tools | NEEDS-ACTION
2027-04-01 | Baker Supply | NEEDS-ACTION" ] || fail "the to-dos on the phone: $(phone_todos)"
phone_edit "$(phone_uid "SUMMARY:Acme Tools" events)" 's/^STATUS:NEEDS-ACTION$/STATUS:COMPLETED/'
sync --todo
expect_status 0 "a to-do completed on the phone"
[ "$(events_here | cut -d'|' -f2)" = "Baker Supply" ] || fail "the completed to-do is still here: $(events_here)"
sync --todo
expect_status 0 "the sync after it"
[ "$(events_here | cut -d'|' -f2)" = "Baker Supply" ] || fail "the completed to-do came back: $(events_here)"
echo "sync of to-dos against $server: ok"
