#!/usr/bin/env bash
# Without a netrc line, a sync on a terminal asks for the login, the password not echoed, and
# goes on with it; the password is on no screen and in no file afterwards. Radicale only: it is
# the server of the two that asks for a login.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/client.sh"

start_radicale
no_netrc
new_family "$work/data"
fill_family
socket=quillmar-sync-prompt-$$
at_exit tmux -L "$socket" kill-server
pane() { tmux -L "$socket" capture-pane -p -t t; }
showing() { pane | grep -qF -- "$1"; }

tmux -L "$socket" -f /dev/null new-session -d -s t -x 100 -y 25 \
  "'$QUILPORT_EXE' sync --contacts '$DAV_CONTACTS_URL' -d '$data' -f fam; echo \"status \$?\"; sleep 600"
poll 300 showing "User name for 127.0.0.1:" || fail "no user name asked: $(pane)"
tmux -L "$socket" send-keys -t t "$DAV_USER" Enter
poll 300 showing "Password:" || fail "no password asked: $(pane)"
tmux -L "$socket" send-keys -t t "$DAV_PASSWORD" Enter
poll 300 showing "status " || fail "the sync did not end: $(pane)"
showing "status 0" || fail "the sync with the login asked: $(pane)"
! showing "$DAV_PASSWORD" || fail "the password was echoed: $(pane)"
write_netrc
[ "$(list_hrefs "$DAV_CONTACTS_URL" | wc -l)" = 3 ] || fail "the cards did not go: $(pane)"
! grep -rqF "$DAV_PASSWORD" "$data" || fail "the password is in a family file"
echo "sync login asked on the terminal: ok"
