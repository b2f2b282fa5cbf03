# Helpers for the sync tests: real CardDAV/CalDAV servers on 127.0.0.1, a proxy that spoils one
# request, and a second, independent client (vdirsyncer into a vdir, read by khard and khal) that
# plays the phone.
#
# A test script sources this file and gets `set -euo pipefail`, a private directory $work, and an
# EXIT trap that ends every process started here, by its pid, and removes $work. A test that needs
# more done at exit adds it with `at_exit COMMAND...` instead of setting a trap of its own. With
# KEEP_WORK set in the environment, $work stays for a look after the test (its path printed). Each
# server and proxy is also tied to the test's shell (tied.py): the kernel ends it should the
# shell die where no trap runs (SIGKILL).
# The start_ functions export variables, so call them directly, never inside $(...).
#
# Servers (one at a time; a second start_ ends the first, and every proxy):
#   start_radicale        Radicale with htpasswd (plain) authentication
#   start_xandikos        Xandikos, which has no authentication at all: it ignores the
#                         credentials a client sends, and DAV_AUTH says so
#   stop_servers          ends the server and every proxy, by pid; also run from the EXIT trap
#   Each start gives an empty private storage under $work, a free port of 127.0.0.1 (retried on
#   a collision), the collections made, and then exports:
#     DAV_SERVER          radicale | xandikos
#     DAV_AUTH            htpasswd | none
#     DAV_URL             the server's base URL, http://127.0.0.1:PORT (no trailing slash)
#     DAV_CONTACTS_URL    the address book collection, ending in /
#     DAV_EVENTS_URL      the calendar collection, ending in /
#     DAV_USER, DAV_PASSWORD   the account (the password is made per run, so a test can look
#                         for it in output and files)
#     DAV_PID             the server's pid; DAV_LOG its log file; DAV_STORE its storage folder
#     NETRC               $work/netrc, mode 0600, one line for 127.0.0.1 and one for localhost
#     HOME                $work/home, holding a copy of that file as .netrc, so that curl
#                         --netrc, libcurl's CURLOPT_NETRC and anything else reading ~/.netrc find
#                         the account and nothing of the user's own home is read
#   write_netrc [PASSWORD]   rewrites both netrc files, with another password when given (for
#                         a case of wrong credentials; Radicale then answers 401)
#   no_netrc              removes both netrc files
#   What each server showed of sync tokens, ETags, If-Match, authentication and Expect is in the
#   table at the top of harness_test.sh, which holds them to it.
#
# The fault proxy (any number; each ended by stop_servers):
#   start_fault_proxy UPSTREAM_URL MODE [N]
#     relays every path unchanged to UPSTREAM_URL's host and port, except that request number N
#     (from 1, over all connections) gets MODE: 412 or 500 (that answer, the server never sees
#     the request), hang (never answered: the client's timeout fires), close (connection closed
#     unanswered), hang-after / close-after (relayed, so the server made the change, then the
#     answer withheld or the connection closed), count (N unused, nothing spoiled). Exports
#     PROXY_URL (http://127.0.0.1:PORT), PROXY_CONTACTS_URL and PROXY_EVENTS_URL (the
#     collections reached through it), PROXY_PID, PROXY_STATE (its folder), PROXY_COUNT (a file
#     holding the number of requests seen so far, updated as each one arrives, before it is
#     relayed) and PROXY_REQUESTS (one line per request: number, method, path).
#   stop_proxy            ends the last proxy started, by its pid (the server goes on)
#   proxied URL           prints URL with $DAV_URL replaced by $PROXY_URL
#   proxy_count           prints the number of requests the last proxy has seen
#   proxy_fault MODE N    gives the running proxy another fault, at the Nth request from now
#                         (count: none), keeping its URL, which a client may have stored
#   wait_for_request N [PID]   waits until the last proxy has seen N requests and returns 0;
#                         with PID, returns 1 as soon as that process ends without request N.
#                         With hang or hang-after at N, the moment to SIGKILL a client in the
#                         middle of request N; start the client itself in the background, not
#                         a shell function that runs it, so that $! is the client's pid:
#                           for n in $(seq 100); do
#                             ...a change on each side...
#                             before=$(proxy_count)
#                             proxy_fault hang-after "$n"
#                             "$QUILPORT_EXE" sync --contacts "$PROXY_CONTACTS_URL" ... &
#                             wait_for_request $((before + n)) $! || break  # ended: all covered
#                             kill -KILL $!; wait $! || true
#                             ...the next run finishes; nothing lost or doubled...
#                           done
#
# The server side, directly through curl with the account (each fails the test on an
# unexpected status; HREF is a path such as /quill/contacts/a.vcf or a full URL):
#   dav_curl ARGS...      curl with the account from $NETRC, -sS, a 120 s timeout
#   make_card UID FN ORG [EMAIL]     prints a vCard 3.0 (CRLF lines)
#   make_event UID YYYYMMDD SUMMARY [COMPANY]   prints a VCALENDAR with one all-day VEVENT
#   make_todo UID YYYYMMDD SUMMARY [COMPANY]    the same with a VTODO due that day
#   put_card UID TEXT     PUT to ${DAV_CONTACTS_URL}UID.vcf; prints the ETag the server gave
#                         (an empty line when it gave none)
#   put_event UID TEXT    the same into ${DAV_EVENTS_URL}UID.ics
#   put_item HREF TEXT [IF_MATCH]    PUT with If-Match when given; prints the HTTP status
#                         (2xx and 412 are returned to the caller, anything else fails)
#   get_item HREF         prints the body as the server holds it
#   etag_of HREF          prints the item's ETag from a PROPFIND (with its quotes)
#   delete_item HREF      DELETE (204/200)
#   list_hrefs URL        prints "HREF ETAG" for each member of the collection, sorted
#   fill_contacts DIR     puts every DIR/*.vcf (one card each, named UID.vcf) into the address
#                         book, fast, for benchmarks: on Radicale one PUT of the whole
#                         collection, which replaces whatever it held (each item then named
#                         UID.vcf; 10,000 cards in half a minute); elsewhere one PUT per card
#                         from a single curl process.
#   Radicale never answers "Expect: 100-continue" (its server speaks HTTP/1.0), so a client that
#   sends it, as curl and libcurl do for an upload (-T, CURLOPT_UPLOAD), waits for its own
#   timeout, curl's one second, on every PUT: send an empty "Expect:" header. The helpers here
#   do.
#   sync_token URL        prints the collection's sync token from an RFC 6578 sync-collection
#                         REPORT, or fails when the server answers it with anything but 207
#
# The phone: vdirsyncer syncs both collections with a vdir, khard and khal read it. Their
# configs, status and database live in $work/phone-N/ (N counts server starts):
#   vdir_sync             vdirsyncer discover (once per server) and sync, non-interactive, and
#                         with --force-delete (a side emptied of all items empties the other);
#                         fails the test with vdirsyncer's output when it fails, a conflict
#                         (an item changed on both sides since the last vdir_sync) included
#   PHONE_DIR             $work/phone-N; PHONE_CONTACTS, PHONE_EVENTS in it: the vdir folders
#                         (one .vcf / .ics file per item), made by the first vdir_sync
#   khard_list            prints one line per contact, sorted: ORG | FN | E-MAILS | PHONES, the
#                         e-mails sorted, the phones sorted as TYPE=NUMBER, both comma-separated;
#                         an empty field stays, so every line has its four ("Hal Ltd | Hal |  | ")
#   khal_list [FROM [TO]] prints one line per event, sorted: YYYY-MM-DD SUMMARY; the range
#                         defaults to 1900-01-01 .. 2099-12-31. khal shows no VTODOs:
#   phone_todos           prints one line per VTODO of the vdir, read with python3-icalendar,
#                         sorted: YYYY-MM-DD (its DUE, else DTSTART) | SUMMARY | STATUS
#   phone_file UID        prints the path of the vdir file holding that UID
#   phone_edit UID SED_SCRIPT   edits that file with sed (lines compared without their CR,
#                         written back with CRLF) and syncs: a change made on the phone
#   phone_add NAME TEXT   writes a new file NAME (x.vcf into PHONE_CONTACTS, x.ics into
#                         PHONE_EVENTS) and syncs
#   phone_delete UID      removes that file and syncs

#
# And the plumbing:
#   fail MESSAGE          prints it and the server's last log lines, ends the test with status 1;
#                         inside $(...) it ends only the subshell, but leaves a mark that makes
#                         the test's exit status 1 all the same
#   poll TRIES COMMAND... runs COMMAND every tenth of a second until it succeeds, at most TRIES
#                         times; false when it never did
#   running PID           true while that process runs (a zombie does not count)
#   end_process PID       TERM, KILL after 10 seconds, reaped; for processes a test starts itself
#   crlf                  a filter giving every line a CRLF ending
#   free_port             prints a free port of 127.0.0.1; a test may redefine it (the harness
#                         test offers a taken port first, to see the retry)
#   sync_python           Debian's python3 (the one python3-icalendar is installed for), also
#                         where another python3 comes first on PATH

set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8

sync_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
sync_python=python3
[ ! -x /usr/bin/python3 ] || sync_python=/usr/bin/python3
work=$(mktemp -d /tmp/quillmar-sync-XXXXXX)
sync_pids=()
exit_commands=()
servers_started=0

at_exit() { exit_commands+=("$(printf '%q ' "$@")"); }
on_exit() {
  local status=$? command
  for command in "${exit_commands[@]}"; do eval "$command" || true; done
  stop_servers
  [ ! -e "$work/failed" ] || status=1
  if [ -n "${KEEP_WORK:-}" ]; then
    echo "KEEP_WORK: the test's files are in $work" >&2
  else
    rm -rf "$work"
  fi
  exit "$status"
}
trap on_exit EXIT

# A failure inside $(...) ends only that subshell; the mark it leaves fails the test at exit even
# when the caller went on with what the subshell printed.
fail() {
  echo "FAIL: $*" >&2
  : >"$work/failed"
  if [ -n "${DAV_LOG:-}" ] && [ -s "$DAV_LOG" ]; then
    echo "--- $DAV_SERVER's log, last lines ---" >&2
    tail -n 30 "$DAV_LOG" >&2
  fi
  exit 1
}

source "$sync_lib_dir/../poll.sh"

# True while process $1 runs: not gone and not a zombie waiting to be reaped.
running() {
  local state
  state=$(awk '{ sub(/^.*\) /, ""); print $1 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Ends one process: TERM, then KILL when it still runs after 10 seconds. Only children of this
# shell are started here, and `wait` reaps them, so a pid is not reused under us.
end_process() {
  local pid=$1
  if running "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    poll 100 eval "! running $pid" || kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}

stop_servers() {
  local pid
  for pid in "${sync_pids[@]}"; do end_process "$pid"; done
  sync_pids=()
}

# --- the account and the netrc -----------------------------------------------------------------

DAV_USER=quill
DAV_PASSWORD=pw-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')
NETRC=$work/netrc
HOME=$work/home
export DAV_USER DAV_PASSWORD NETRC HOME
mkdir -p "$HOME"

write_netrc() {
  local password=${1:-$DAV_PASSWORD} file
  for file in "$NETRC" "$HOME/.netrc"; do
    (umask 077 && printf 'machine %s login %s password %s\n' \
      127.0.0.1 "$DAV_USER" "$password" localhost "$DAV_USER" "$password" >"$file")
  done
}
no_netrc() { rm -f "$NETRC" "$HOME/.netrc"; }
write_netrc

# --- servers -----------------------------------------------------------------------------------

# True once the process $1 holds the listening socket of port $2 and answers HTTP there.
answering() {
  "$sync_python" "$sync_lib_dir/ports.py" held "$1" "$2" &&
    [ "$(curl -s -o /dev/null -m 10 -w '%{http_code}' "http://127.0.0.1:$2/")" != 000 ]
}

free_port() { "$sync_python" "$sync_lib_dir/ports.py" free; }

# Starts a server with `launch PORT DIR LOG` (a function that runs it in the background and sets
# `launched` to its pid) on a free port, and waits until it answers there. A port taken by
# someone else between the choice and the bind makes the server exit: then another port.
start_on_free_port() {
  local launch=$1 name=$2 port tries
  stop_servers
  servers_started=$((servers_started + 1))
  DAV_STORE=$work/$name-$servers_started
  DAV_LOG=$work/$name-$servers_started.log
  mkdir -p "$DAV_STORE"
  for _ in 1 2 3 4 5; do
    port=$(free_port)
    "$launch" "$port" "$DAV_STORE" "$DAV_LOG"
    sync_pids+=("$launched")
    for tries in $(seq 600); do
      answering "$launched" "$port" && break
      running "$launched" || break
      sleep 0.1
    done
    if answering "$launched" "$port"; then
      DAV_SERVER=$name DAV_PID=$launched DAV_URL=http://127.0.0.1:$port
      export DAV_SERVER DAV_PID DAV_URL DAV_LOG DAV_STORE
      PHONE_DIR=$work/phone-$servers_started
      PHONE_CONTACTS=$PHONE_DIR/contacts PHONE_EVENTS=$PHONE_DIR/events
      export PHONE_DIR PHONE_CONTACTS PHONE_EVENTS
      return 0
    fi
    ! running "$launched" || fail "$name did not answer on port $port within a minute"
    stop_servers
  done
  fail "$name could not get a free port in five tries"
}

launch_radicale() {
  local port=$1 dir=$2 log=$3
  printf '%s:%s\n' "$DAV_USER" "$DAV_PASSWORD" >"$dir.users"
  cat >"$dir.config" <<EOF
[server]
hosts = 127.0.0.1:$port
ssl = False
[auth]
type = htpasswd
htpasswd_filename = $dir.users
htpasswd_encryption = plain
delay = 0
[rights]
type = owner_only
[storage]
filesystem_folder = $dir
[web]
type = none
[logging]
level = warning
EOF
  "$sync_python" "$sync_lib_dir/tied.py" radicale -C "$dir.config" >>"$log" 2>&1 </dev/null &
  launched=$!
}

launch_xandikos() {
  local port=$1 dir=$2 log=$3
  "$sync_python" "$sync_lib_dir/tied.py" xandikos -d "$dir" -l 127.0.0.1 -p "$port" --autocreate \
    >>"$log" 2>&1 </dev/null &
  launched=$!
}

start_radicale() {
  command -v radicale >/dev/null || fail "radicale is not installed: run scripts/deps.sh"
  start_on_free_port launch_radicale radicale
  DAV_AUTH=htpasswd
  DAV_CONTACTS_URL=$DAV_URL/$DAV_USER/contacts/
  DAV_EVENTS_URL=$DAV_URL/$DAV_USER/calendar/
  export DAV_AUTH DAV_CONTACTS_URL DAV_EVENTS_URL
  make_collections
}

start_xandikos() {
  command -v xandikos >/dev/null || fail "xandikos is not installed: run scripts/deps.sh"
  start_on_free_port launch_xandikos xandikos
  DAV_AUTH=none
  DAV_CONTACTS_URL=$DAV_URL/user/contacts/addressbook/
  DAV_EVENTS_URL=$DAV_URL/user/calendars/calendar/
  export DAV_AUTH DAV_CONTACTS_URL DAV_EVENTS_URL
  make_collections
}

# --- curl on the server ------------------------------------------------------------------------

# curl with the account from the netrc file, quiet, failing only on a broken connection: callers
# look at the status themselves. A generous timeout, so a stuck server fails the test, not CI.
dav_curl() { curl -sS --netrc-file "$NETRC" -m 120 "$@"; }

# A full URL for an href that may be a path.
url_of() { case $1 in http://*) printf '%s' "$1" ;; *) printf '%s%s' "$DAV_URL" "$1" ;; esac; }

# Runs dav_curl, the body going to the file $1, and prints the status; fails the test unless the
# status is one of the space-separated list $2.
dav_request() {
  local out=$1 expected=$2 status
  shift 2
  status=$(dav_curl -o "$out" -w '%{http_code}' "$@") || fail "curl $*: no answer"
  case " $expected " in
    *" $status "*) printf '%s\n' "$status" ;;
    *) fail "curl $*: status $status, expected $expected: $(head -c 600 "$out")" ;;
  esac
}

make_collections() {
  dav_request "$work/mkcol.out" 201 -X MKCOL -H 'Content-Type: application/xml; charset=utf-8' \
    --data-binary '<?xml version="1.0" encoding="utf-8"?>
<D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav"><D:set><D:prop>
<D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>
<D:displayname>Quillmar contacts</D:displayname></D:prop></D:set></D:mkcol>' \
    "$DAV_CONTACTS_URL" >/dev/null
  dav_request "$work/mkcol.out" 201 -X MKCALENDAR "$DAV_EVENTS_URL" >/dev/null
}

crlf() { sed 's/\r$//; s/$/\r/'; }

make_card() {
  local uid=$1 fn=$2 org=$3 email=${4:-}
  {
    printf 'BEGIN:VCARD\nVERSION:3.0\nUID:%s\nFN:%s\nN:%s;;;;\nORG:%s\n' "$uid" "$fn" "$fn" "$org"
    [ -z "$email" ] || printf 'EMAIL;TYPE=INTERNET:%s\n' "$email"
    printf 'END:VCARD\n'
  } | crlf
}

# A VCALENDAR of one all-day component: make_component VEVENT|VTODO UID YYYYMMDD SUMMARY [COMPANY]
make_component() {
  local kind=$1 uid=$2 day=$3 summary=$4 company=${5:-}
  {
    printf 'BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Quillmar tests//EN\nBEGIN:%s\n' "$kind"
    printf 'UID:%s\nDTSTAMP:20260101T000000Z\n' "$uid"
    if [ "$kind" = VEVENT ]; then
      printf 'DTSTART;VALUE=DATE:%s\nDTEND;VALUE=DATE:%s\n' "$day" "$(date -u -d "$day + 1 day" +%Y%m%d)"
    else
      printf 'DUE;VALUE=DATE:%s\n' "$day"
    fi
    printf 'SUMMARY:%s\n' "$summary"
    [ -z "$company" ] || printf 'X-QUILLMAR-COMPANY:%s\n' "$company"
    printf 'END:%s\nEND:VCALENDAR\n' "$kind"
  } | crlf
}
make_event() { make_component VEVENT "$@"; }
make_todo() { make_component VTODO "$@"; }

# Writes text to a file with its last line ended: $(make_card ...) has lost the newline that
# ended it, and kept the CR before it.
write_text() {
  case $1 in *$'\n') printf '%s' "$1" ;; *) printf '%s\n' "$1" ;; esac >"$2"
}

# PUTs $2 to $1 and prints the ETag header of the answer (empty when there was none).
put_text() {
  local url=$1 text=$2 type=$3
  write_text "$text" "$work/put.body"
  dav_request "$work/put.out" '200 201 204' -X PUT -H "Content-Type: $type; charset=utf-8" \
    -D "$work/put.headers" --data-binary @"$work/put.body" "$url" >/dev/null
  sed -n 's/^[Ee][Tt][Aa][Gg]: *\(.*\)\r$/\1/p' "$work/put.headers"
}
put_card() { put_text "${DAV_CONTACTS_URL}$1.vcf" "$2" text/vcard; }
put_event() { put_text "${DAV_EVENTS_URL}$1.ics" "$2" text/calendar; }

put_item() {
  local url text=$2 type=text/vcard
  url=$(url_of "$1")
  case $url in *.ics) type=text/calendar ;; esac
  local condition=()
  [ -z "${3:-}" ] || condition=(-H "If-Match: $3")
  write_text "$text" "$work/put.body"
  dav_request "$work/put.out" '200 201 204 412' -X PUT -H "Content-Type: $type; charset=utf-8" \
    "${condition[@]}" --data-binary @"$work/put.body" "$url"
}

get_item() {
  dav_request "$work/get.out" 200 "$(url_of "$1")" >/dev/null
  cat "$work/get.out"
}

delete_item() { dav_request "$work/delete.out" '200 204' -X DELETE "$(url_of "$1")" >/dev/null; }

propfind_etags() {
  dav_request "$work/propfind.out" 207 -X PROPFIND -H "Depth: $2" \
    -H 'Content-Type: application/xml; charset=utf-8' --data-binary '<?xml version="1.0"?>
<D:propfind xmlns:D="DAV:"><D:prop><D:getetag/></D:prop></D:propfind>' "$(url_of "$1")" >/dev/null
  "$sync_python" "$sync_lib_dir/dav_xml.py" etags <"$work/propfind.out"
}

etag_of() { propfind_etags "$1" 0 | awk 'NR == 1 { print $2 }'; }

# The members of a collection: a Depth 1 PROPFIND less the collection itself.
list_hrefs() {
  local path
  path=$(url_of "$1")
  path=/${path#http://*/}
  propfind_etags "$1" 1 | awk -v self="$path" '$1 != self' | sort
}

sync_token() {
  dav_request "$work/report.out" 207 -X REPORT -H 'Depth: 1' \
    -H 'Content-Type: application/xml; charset=utf-8' --data-binary '<?xml version="1.0"?>
<D:sync-collection xmlns:D="DAV:"><D:sync-token/><D:sync-level>1</D:sync-level>
<D:prop><D:getetag/></D:prop></D:sync-collection>' "$(url_of "$1")" >/dev/null
  "$sync_python" "$sync_lib_dir/dav_xml.py" sync-token <"$work/report.out"
}

fill_contacts() {
  local dir=$1 card
  if [ "$DAV_SERVER" = radicale ]; then
    cat "$dir"/*.vcf >"$work/fill.vcf"
    dav_request "$work/fill.out" '200 201 204' -X PUT -H 'Content-Type: text/vcard; charset=utf-8' \
      -H 'Expect:' --data-binary @"$work/fill.vcf" "$DAV_CONTACTS_URL" >/dev/null
    return
  fi
  # curl's config: each URL a section of its own ("next"), as a header given once would be sent
  # with every later request too.
  for card in "$dir"/*.vcf; do
    printf 'next\n'
    printf '%s = "%s"\n' netrc-file "$NETRC" max-time 120 upload-file "$card" \
      url "$DAV_CONTACTS_URL${card##*/}" header 'Content-Type: text/vcard; charset=utf-8' header 'Expect:' \
      output /dev/null write-out '%{http_code}\n'
    printf 'silent\nshow-error\n'
  done | sed 1d >"$work/fill.curl"
  curl -K "$work/fill.curl" >"$work/fill.status" || fail "fill_contacts: curl: status $?"
  ! grep -qv '^20[014]$' "$work/fill.status" ||
    fail "fill_contacts: statuses $(sort "$work/fill.status" | uniq -c | paste -sd ' ')"
}

# --- the fault proxy ---------------------------------------------------------------------------

proxies_started=0
start_fault_proxy() {
  local upstream=$1 mode=$2 target=${3:-0} state
  proxies_started=$((proxies_started + 1))
  state=$work/proxy-$proxies_started
  mkdir -p "$state"
  "$sync_python" "$sync_lib_dir/tied.py" "$sync_python" "$sync_lib_dir/fault_proxy.py" \
    "$upstream" "$mode" "$target" "$state" >"$state/log" 2>&1 </dev/null &
  PROXY_PID=$!
  sync_pids+=("$PROXY_PID")
  poll 600 test -s "$state/port" ||
    fail "the fault proxy did not start: $(cat "$state/log")"
  PROXY_URL=http://127.0.0.1:$(cat "$state/port")
  PROXY_STATE=$state
  PROXY_COUNT=$state/count
  PROXY_REQUESTS=$state/requests
  PROXY_CONTACTS_URL=$(proxied "${DAV_CONTACTS_URL:-}")
  PROXY_EVENTS_URL=$(proxied "${DAV_EVENTS_URL:-}")
  export PROXY_PID PROXY_URL PROXY_STATE PROXY_COUNT PROXY_REQUESTS PROXY_CONTACTS_URL PROXY_EVENTS_URL
}

stop_proxy() {
  local pid kept=()
  end_process "$PROXY_PID"
  for pid in "${sync_pids[@]}"; do [ "$pid" = "$PROXY_PID" ] || kept+=("$pid"); done
  sync_pids=("${kept[@]}")
}

proxied() { printf '%s\n' "${1/#"$DAV_URL"/$PROXY_URL}"; }
proxy_count() { cat "$PROXY_COUNT"; }

proxy_fault() {
  local mode=$1 target=0
  [ "$mode" = count ] || target=$(($(proxy_count) + $2))
  printf '%s %d\n' "$mode" "$target" >"$PROXY_STATE/fault.new"
  mv "$PROXY_STATE/fault.new" "$PROXY_STATE/fault"
}

# True once the proxy has seen request $1; with a pid $2, false as soon as that process has
# ended without making it.
seen_request() { [ "$(proxy_count)" -ge "$1" ]; }
wait_for_request() {
  local request=$1 pid=${2:-}
  poll 1200 eval 'seen_request '"$request"' || { [ -n "'"$pid"'" ] && ! running "'"$pid"'"; }' ||
    fail "the proxy never saw request $request (saw: $(cat "$PROXY_REQUESTS"))"
  seen_request "$request"
}

# --- the phone: vdirsyncer, khard, khal --------------------------------------------------------

# vdirsyncer's config takes JSON strings; python quotes them for us.
json_string() { "$sync_python" -c 'import json, sys; print(json.dumps(sys.argv[1]))' "$1"; }

# One pair of vdirsyncer's config: NAME, the vdir folder, its files' extension, the server
# storage's type and its collection URL. `collections = null` syncs the URL itself, no discovery
# of other collections.
vdirsyncer_pair() {
  cat <<EOF

[pair $1]
a = "phone_$1"
b = "server_$1"
collections = null

[storage phone_$1]
type = "filesystem"
path = $(json_string "$2")
fileext = "$3"

[storage server_$1]
type = "$4"
url = $(json_string "$5")
username = $(json_string "$DAV_USER")
password = $(json_string "$DAV_PASSWORD")
EOF
}

write_phone_configs() {
  mkdir -p "$PHONE_CONTACTS" "$PHONE_EVENTS" "$PHONE_DIR/status"
  {
    printf '[general]\nstatus_path = %s\n' "$(json_string "$PHONE_DIR/status/")"
    vdirsyncer_pair contacts "$PHONE_CONTACTS" .vcf carddav "$DAV_CONTACTS_URL"
    vdirsyncer_pair events "$PHONE_EVENTS" .ics caldav "$DAV_EVENTS_URL"
  } >"$PHONE_DIR/vdirsyncer.conf"
  cat >"$PHONE_DIR/khard.conf" <<EOF
[addressbooks]
[[contacts]]
path = $PHONE_CONTACTS

[general]
debug = no
default_action = list
editor = /bin/false
merge_editor = /bin/false

[contact table]
display = formatted_name
group_by_addressbook = no
reverse = no
show_nicknames = no
show_uids = no
sort = last_name
localize_dates = no

[vcard]
preferred_version = 3.0
search_in_source_files = no
skip_unparsable = no
EOF
  cat >"$PHONE_DIR/khal.conf" <<EOF
[calendars]
[[events]]
path = $PHONE_EVENTS
type = calendar

[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
local_timezone = UTC
default_timezone = UTC

[sqlite]
path = $PHONE_DIR/khal.db
EOF
}

vdir_sync() {
  [ -n "${PHONE_DIR:-}" ] || fail "vdir_sync: no server started"
  if [ ! -f "$PHONE_DIR/vdirsyncer.conf" ]; then
    write_phone_configs
    vdirsyncer -c "$PHONE_DIR/vdirsyncer.conf" discover </dev/null >"$PHONE_DIR/discover.log" 2>&1 ||
      fail "vdirsyncer discover: $(cat "$PHONE_DIR/discover.log")"
  fi
  # --force-delete: a collection emptied on one side is a case to test, not a mistake to stop.
  vdirsyncer -c "$PHONE_DIR/vdirsyncer.conf" sync --force-delete </dev/null >"$PHONE_DIR/sync.log" 2>&1 ||
    fail "vdirsyncer sync: $(cat "$PHONE_DIR/sync.log")"
}

# khard's parsable list gives Python literals for its list and map fields; they are flattened
# here and sorted, so that the order of a card's properties does not matter.
khard_list() {
  local status=0
  khard -c "$PHONE_DIR/khard.conf" list -p -F organisations,formatted_name,emails,phone_numbers \
    >"$PHONE_DIR/khard.out" 2>"$PHONE_DIR/khard.err" || status=$?
  # An empty address book is status 1 and no output at all.
  if [ "$status" != 0 ] &&
    ! { [ "$status" = 1 ] && [ ! -s "$PHONE_DIR/khard.out" ] && [ ! -s "$PHONE_DIR/khard.err" ]; }; then
    fail "khard list: status $status: $(cat "$PHONE_DIR/khard.err")"
  fi
  "$sync_python" -c '
import ast, sys
def values(field):
    if not field:
        return []
    value = ast.literal_eval(field)
    if isinstance(value, dict):
        return sorted("%s=%s" % (k, v) for k, vs in value.items() for v in vs)
    return [";".join(o) if isinstance(o, list) else o for o in value]
for line in sys.stdin:
    orgs, name, emails, phones = line.rstrip("\n").split("\t")
    emails = sorted(e.split("=", 1)[1] for e in values(emails))
    print(" | ".join([",".join(values(orgs)), name, ",".join(emails), ",".join(values(phones))]))
' <"$PHONE_DIR/khard.out" | sort
}

khal_list() {
  khal -c "$PHONE_DIR/khal.conf" list --once --day-format '' \
    --format '{start-date} {title}' "${1:-1900-01-01}" "${2:-2099-12-31}" 2>"$PHONE_DIR/khal.err" |
    sed '/^$/d' | sort || fail "khal list: $(cat "$PHONE_DIR/khal.err")"
}

phone_todos() {
  "$sync_python" -c '
import glob, sys, icalendar
for name in glob.glob(sys.argv[1] + "/*.ics"):
    with open(name, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    for todo in calendar.walk("VTODO"):
        day = todo.get("DUE") or todo.get("DTSTART")
        day = day.dt.strftime("%Y-%m-%d") if day else ""
        print(" | ".join([day, str(todo.get("SUMMARY", "")), str(todo.get("STATUS", ""))]))
' "$PHONE_EVENTS" | sort
}

phone_file() {
  local file
  file=$(find "$PHONE_CONTACTS" "$PHONE_EVENTS" -maxdepth 1 -type f \( -name '*.vcf' -o -name '*.ics' \) \
    -exec awk -v want="UID:$1" '{ sub(/\r$/, "") } $0 == want { print FILENAME; exit }' {} \; | head -n 1)
  [ -n "$file" ] || fail "no vdir file holds UID $1"
  printf '%s\n' "$file"
}

phone_edit() {
  local file
  file=$(phone_file "$1")
  sed 's/\r$//' "$file" | sed "$2" | crlf >"$file.new"
  mv "$file.new" "$file"
  vdir_sync
}

phone_add() {
  local dir=$PHONE_CONTACTS
  case $1 in *.ics) dir=$PHONE_EVENTS ;; esac
  write_text "$2" "$dir/$1"
  vdir_sync
}

phone_delete() {
  rm -f "$(phone_file "$1")"
  vdir_sync
}
