// The three-way merge of a sync: the family's records now, the state both sides last agreed on,
// and what the server says changed since, make the changes for each side. Nothing here reads a
// file or speaks to a server; the caller brings the records in and carries the changes out.
//
// Rules, for a contact or event known to the state (its base):
//   changed on one side only            -> the change goes to the other side;
//   changed on both sides alike         -> nothing to do but remember it;
//   changed on both sides differently   -> both kept: the local one stays (and goes to the
//                                          server as a card of its own), the server's comes in
//                                          as a second one, a contact's company marked
//                                          "COMPANY (from server)"; reported;
//   deleted on one side, unchanged on the other -> deleted on the other;
//   deleted on one side, changed on the other   -> the change wins, reported.
// A local record is the base's when its bytes are the same, else when it has the base's
// company, else when every other field agrees (a rename: an update, not a delete and an add).
// An item new on either side is added on the other; a server item new to the state that has
// the UID (the export's, made from the company) or the company of a local record new to the
// state is that record, the same or a conflict.
#pragma once

#include <string>
#include <vector>

#include "core/records.h"
#include "quilport/sync_state.h"

// What the server says of one item since the last sync: its new version, or that it is gone.
// Items it does not name are as the state holds them.
template <typename Record>
struct server_item : synced_item<Record> {
    bool deleted = false;
};

// A PUT to the server. `if_match` is the ETag the server must still have; "" means the item
// must not be there yet (If-None-Match: *).
template <typename Record>
struct server_put {
    std::string href;
    std::string uid;
    std::string if_match;
    Record rec;
};

// A DELETE of `href`, If-Match `if_match`.
struct server_delete {
    std::string href;
    std::string if_match;
};

template <typename Record>
struct local_update {
    Record old_rec;
    Record new_rec;
};

template <typename Record>
struct merge_result {
    std::vector<Record> local_adds;
    std::vector<local_update<Record>> local_updates;
    std::vector<Record> local_deletes;
    std::vector<server_put<Record>> puts;
    std::vector<server_delete> deletes;
    // The state once both sides are changed. A PUT's item has an empty ETag until the server's
    // answer gives it one.
    std::vector<synced_item<Record>> state;
    std::vector<std::string> reports;  // one line per conflict or change that won, naming it
};

// What the merge needs besides the records: what the export's UIDs are made from (uid_key_of).
struct merge_options {
    std::string uid_key;
};

merge_result<profile> merge_contacts(const std::vector<profile>& local,
                                     const std::vector<synced_item<profile>>& state,
                                     const std::vector<server_item<profile>>& server,
                                     const merge_options& options);
merge_result<e> merge_events(const std::vector<e>& local, const std::vector<synced_item<e>>& state,
                             const std::vector<server_item<e>>& server,
                             const merge_options& options);

// How reports name a contact (its company) and an event (its date, company and comment).
std::string item_name(const profile& rec);
std::string item_name(const e& rec);

// The company the server's version of a conflict takes: COMPANY cut so that " (from server)"
// fits the field, or " (from server N)" when that is a company of `taken` already.
std::string marked_company(const profile& rec, const std::vector<profile>& taken);
