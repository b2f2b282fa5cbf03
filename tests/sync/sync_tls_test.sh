#!/usr/bin/env bash
# https to a server with its own certificate: refused against the system's certificates (status
# 2, nothing changed), taken with --cacert naming that certificate.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/client.sh"

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" \
  -days 3650 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null ||
  fail "openssl could not make a certificate"
port=$(free_port)
mkdir -p "$work/tls-store"
printf '%s:%s\n' "$DAV_USER" "$DAV_PASSWORD" >"$work/tls.users"
cat >"$work/tls.config" <<EOF
[server]
hosts = 127.0.0.1:$port
ssl = True
certificate = $work/cert.pem
key = $work/key.pem
[auth]
type = htpasswd
htpasswd_filename = $work/tls.users
htpasswd_encryption = plain
delay = 0
[storage]
filesystem_folder = $work/tls-store
[web]
type = none
EOF
radicale -C "$work/tls.config" >"$work/tls.log" 2>&1 </dev/null &
sync_pids+=("$!")
base=https://127.0.0.1:$port
tls_curl() { curl -sS --cacert "$work/cert.pem" --netrc-file "$NETRC" -m 60 "$@"; }
poll 600 eval '[ "$(tls_curl -o /dev/null -w "%{http_code}" "$base/" 2>/dev/null)" != 000 ]' ||
  fail "Radicale did not answer on https: $(cat "$work/tls.log")"
book=$base/$DAV_USER/contacts/
[ "$(tls_curl -o /dev/null -w '%{http_code}' -X MKCOL -H 'Content-Type: application/xml' --data-binary \
  '<?xml version="1.0"?><D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav"><D:set><D:prop><D:resourcetype><D:collection/><C:addressbook/></D:resourcetype></D:prop></D:set></D:mkcol>' \
  "$book")" = 201 ] || fail "no address book made"

new_family "$work/data"
fill_family
contacts_url=$book
before=$(snapshot)
sync
expect_status 2 "a certificate the system does not know"
grep -qi "certificate" "$work/err" || fail "the refusal does not say why: $(cat "$work/err")"
[ "$(snapshot)" = "$before" ] || fail "a refused certificate changed the family"
sync --cacert "$work/cert.pem"
expect_status 0 "with --cacert"
[ "$(tls_curl -X PROPFIND -H 'Depth: 1' "$book" | grep -o '\.vcf</' | wc -l)" = 3 ] ||
  fail "the cards did not reach the server over https"
echo "sync over https with --cacert: ok"
