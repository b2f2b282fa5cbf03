#!/usr/bin/env bash
# quilport.exe sync against a real server (radicale or xandikos, the first argument), with
# vdirsyncer, khard and khal as the phone that reads and changes the same collections: the
# first sync each way, a change on each side, a conflict kept both ways, deletes, a rename, a
# card whose e-mail and photo the family has no field for, events, and a second run that finds
# nothing to do.
server=${1:?radicale or xandikos}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/client.sh"

"start_$server"
contacts_url=$DAV_CONTACTS_URL events_url=$DAV_EVENTS_URL

# A full family to an empty server: every contact and event on the phone.
new_family "$work/data"
fill_family
sync
expect_status 0 "first sync to an empty server"
[ "$(contacts_there)" = "Acme Tools | Ann Smith |  | WORK, VOICE=(217) 555-0123
Baker Supply | Bob Jones |  | 
Corner Cafe | Corner Cafe |  | " ] || fail "cards on the phone: $(khard_list)"
[ "$(events_there)" = "2027-03-15 Acme Tools
2027-04-01 Baker Supply" ] || fail "events on the phone: $(khal_list)"

# Nothing changed: one request for each collection, and no file written.
before=$(snapshot)
start_fault_proxy "$DAV_URL" count 0
contacts_url=$PROXY_CONTACTS_URL events_url=$PROXY_EVENTS_URL sync
expect_status 0 "second sync"
[ "$(proxy_count)" = 2 ] || fail "a sync with nothing to do made these requests: $(cat "$PROXY_REQUESTS")"
[ "$(snapshot)" = "$before" ] || fail "a sync with nothing to do wrote a file"

# One change on each side: each goes to the other.
phone_edit "$(phone_uid "ORG:Baker Supply" contacts)" 's/^FN:Bob Jones$/FN:Robert Jones/'
set_here "Acme Tools" phone "(217) 555-0199"
# A dry run first: it says what each side would get and changes neither.
before=$(snapshot) server_before=$(cards_there)
sync --dry-run
expect_status 0 "a dry run"
grep -qx "Would update on the server: Acme Tools" "$work/out" &&
  grep -q "^Would change here: Baker Supply" "$work/out" || fail "the dry run said: $(cat "$work/out")"
[ "$(snapshot)" = "$before" ] || fail "a dry run wrote a file here"
[ "$(cards_there)" = "$server_before" ] || fail "a dry run changed the server"
sync
expect_status 0 "one change on each side"
grep -qx 'Baker Supply|Robert Jones||' <<<"$(contacts_here)" || fail "the phone's change did not come in: $(contacts_here)"
grep -qx 'Acme Tools | Ann Smith |  | WORK, VOICE=(217) 555-0199' <<<"$(contacts_there)" ||
  fail "the change here did not reach the phone: $(khard_list)"

# The same contact changed on both sides: both kept, on both sides, and reported.
phone_edit "$(phone_uid "ORG:Corner Cafe" contacts)" 's/^END:VCARD$/NOTE:open on Sundays\nEND:VCARD/'
set_here "Corner Cafe" notes "closed in August"
sync
expect_status 1 "a conflict"
grep -q 'Corner Cafe: changed here and on the server: both kept, the server.s as "Corner Cafe (from server)"' \
  "$work/err" || fail "the conflict's report: $(cat "$work/err")"
grep -qx 'Corner Cafe|||closed in August' <<<"$(contacts_here)" || fail "the local version: $(contacts_here)"
grep -qx 'Corner Cafe (from server)|||open on Sundays' <<<"$(contacts_here)" ||
  fail "the server's version: $(contacts_here)"
[ "$(grep -c '^Corner Cafe |' <<<"$(contacts_there)")" = 2 ] || fail "both versions on the phone: $(khard_list)"
# The user keeps one: the other goes on the server too.
delete_here "Corner Cafe (from server)"
sync
expect_status 0 "after the conflict was settled"
[ "$(grep -c '^Corner Cafe |' <<<"$(contacts_there)")" = 1 ] || fail "the settled conflict: $(khard_list)"
grep -rq 'closed in August' "$PHONE_CONTACTS" || fail "the kept version is not the phone's"

# Deletes both ways.
phone_delete "$(phone_uid "ORG:Baker Supply" contacts)"
delete_here "Acme Tools"
sync
expect_status 0 "deletes"
! grep -q '^Baker Supply|' <<<"$(contacts_here)" || fail "deleted on the phone, still here: $(contacts_here)"
! grep -q '^Acme Tools ' <<<"$(contacts_there)" || fail "deleted here, still on the phone: $(khard_list)"
[ -s "$data/fam.bkc" ] || fail "no backup of the contacts before the delete"

# A rename here is an update of the same card, not a delete and a new one.
hrefs_before=$(list_hrefs "$contacts_url" | awk '{print $1}')
set_here "Corner Cafe" company "Corner Coffee"
sync
expect_status 0 "a rename"
[ "$(list_hrefs "$contacts_url" | awk '{print $1}')" = "$hrefs_before" ] ||
  fail "a rename changed the server's items: $(list_hrefs "$contacts_url")"
grep -q '^Corner Coffee |' <<<"$(contacts_there)" || fail "the rename on the phone: $(khard_list)"

# A card with what a contact has no field for: its e-mail comes into the notes, and a change
# here leaves the e-mail and the photo on the server as they were.
# A made-up photo (not an image, but base64 that servers decode), folded over three lines.
b64=$(printf 'not a real photo, only its bytes %.0s' 1 2 3 4 | base64 -w0)
photo="PHOTO;ENCODING=b;TYPE=JPEG:${b64:0:40}
 ${b64:40:60}
 ${b64:100}"
card=$(printf 'BEGIN:VCARD\nVERSION:3.0\nUID:delta-1\nFN:Dana Lee\nN:Lee;Dana;;;\nORG:Delta Labs\nEMAIL;TYPE=INTERNET:dana@delta.example\n%s\nBDAY:1980-02-29\nTEL;TYPE=CELL:555-0100\nEND:VCARD\n' "$photo" | crlf)
put_card delta-1 "$card" >/dev/null
sync
expect_status 0 "a card with an e-mail and a photo"
grep -qx 'Delta Labs|Dana Lee||E-mail: dana@delta.example' <<<"$(contacts_here)" ||
  fail "the card with an e-mail here: $(contacts_here)"
set_here "Delta Labs" phone "(217) 555-0142"
sync
expect_status 0 "a change to the card with an e-mail and a photo"
get_item "${contacts_url}delta-1.vcf" >"$work/delta.vcf"
for kept in "EMAIL;TYPE=INTERNET:dana@delta.example" "BDAY:1980-02-29" "UID:delta-1" "TEL;TYPE=CELL:555-0100"; do
  grep -qF "$kept"$'\r' "$work/delta.vcf" || fail "$kept lost on the server: $(cat "$work/delta.vcf")"
done
# The photo's value whole. Radicale writes every card it is sent again in its own way (its
# properties sorted, long lines unfolded), so only Xandikos, which keeps what it is sent, shows
# the photo's three lines byte for byte.
unfold() { tr -d '\r' | sed -e ':a' -e 'N' -e '$!ba' -e 's/\n //g'; }
unfold <"$work/delta.vcf" | grep -qxF "$(printf '%s\n' "$photo" | unfold)" ||
  fail "the photo changed on the server: $(cat "$work/delta.vcf")"
if [ "$server" = xandikos ]; then
  grep -qF "$(printf '%s' "$photo" | crlf | head -c -1)" "$work/delta.vcf" ||
    fail "the photo's lines changed on the server: $(cat "$work/delta.vcf")"
fi
grep -qxF 'Delta Labs | Dana Lee | dana@delta.example | CELL=555-0100,WORK, VOICE=(217) 555-0142' <<<"$(contacts_there)" ||
  fail "the changed card on the phone: $(khard_list)"

# A family never synced takes everything from a full server.
new_family "$work/data2"
data_one=$data
sync
expect_status 0 "an empty family from a full server"
[ "$(contacts_here | cut -d'|' -f1)" = "Corner Coffee
Delta Labs" ] || fail "contacts brought from the server: $(contacts_here)"
[ "$(events_here | cut -d'|' -f1,2)" = "03/15/27 Mon|Acme Tools
04/01/27 Thu|Baker Supply" ] || fail "events brought from the server: $(events_here)"

# Events: one added on the phone comes in, one deleted there goes, one added here goes out.
data=$data_one
phone_add new-event.ics "$(make_event phone-ev-1 20270520 'Delta Labs: demo day' 'Delta Labs')"
phone_delete "$(phone_uid "SUMMARY:Acme Tools" events)"
python3 "$family_py" add-event "$data/fam.evn" 06/30/27 "Corner Coffee" "renew the lease"
sync
expect_status 0 "events both ways"
grep -qx '05/20/27 Thu|Delta Labs|demo day' <<<"$(events_here)" || fail "the phone's event: $(events_here)"
! grep -q 'Acme Tools' <<<"$(events_here)" || fail "the event deleted on the phone: $(events_here)"
grep -qx '2027-06-30 Corner Coffee' <<<"$(events_there)" || fail "the event added here: $(khal_list)"

# A login the server refuses, and none at all (no terminal to ask on): status 2, the family
# untouched, and the password in no message.
if [ "$DAV_AUTH" = htpasswd ]; then
  before=$(snapshot)
  write_netrc "wrong-$DAV_PASSWORD"
  sync
  expect_status 2 "a wrong password"
  grep -q "refused the login" "$work/err" || fail "the refused login's message: $(cat "$work/err")"
  ! grep -q "$DAV_PASSWORD" "$work/out" "$work/err" || fail "the password in a message"
  no_netrc
  sync
  expect_status 2 "no login"
  grep -q "machine HOST login NAME password SECRET" "$work/err" || fail "no login: $(cat "$work/err")"
  [ "$(snapshot)" = "$before" ] || fail "a refused login changed the family"
  write_netrc
fi

# And at the end of it all, a run that finds both sides in agreement writes nothing.
before=$(snapshot)
sync
expect_status 0 "the last sync"
[ "$(snapshot)" = "$before" ] || fail "a sync with nothing to do wrote a file"
echo "sync against $server: ok"
