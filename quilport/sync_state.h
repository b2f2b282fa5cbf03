// What a family and its server collections held when they last agreed: for each contact and
// event, its href, ETag, UID and its record's bytes as they were then, and each collection's
// sync token. The merge compares both sides with it to tell who changed what.
//
// The file (FAMILY.syn beside the family) is text, one item a line, so a damaged one can be
// told exactly where, and it can be read by eye when a sync goes wrong:
//
//   QUILLMAR SYNC 1
//   contacts-token TOKEN
//   events-token TOKEN
//   contact HREF ETAG UID RECORD
//   event HREF ETAG UID RECORD
//   end COUNT
//
// HREF, ETAG, UID and TOKEN are percent-escaped (every byte below 0x21, above 0x7e, and '%'),
// "-" standing for an empty one; RECORD is the record's bytes in hexadecimal (862 digits for a
// contact, 244 for an event), since records hold code page bytes and their NULs. COUNT is the
// number of item lines, so a file cut short is known as such and never taken for fewer items.
// The 1 is the format's version: a later version is refused, not misread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"

template <typename Record>
struct synced_item {
    std::string href;  // as the server names the item, relative to nothing: kept as it came
    std::string etag;  // the server's ETag when last synced, quotes included
    std::string uid;
    Record rec;
};

struct sync_state {
    std::string contacts_token;  // the address book's sync token, "" when it gave none
    std::string events_token;    // the calendar's
    std::vector<synced_item<profile>> contacts;
    std::vector<synced_item<e>> events;
};

// The file's text for `state`.
std::string sync_state_text(const sync_state& state);

// Reads `text` into `state`. False on anything that is not a whole state file of this version,
// with `why` saying what and on which line; `state` is then empty.
bool parse_sync_state(std::string_view text, sync_state& state, std::string& why);

// The state kept in `dos_name`. A file that is not there is the empty state of a family never
// synced; one that cannot be read or is damaged is false, with `why` naming the file.
bool read_sync_state(const std::string& dos_name, sync_state& state, std::string& why);

// Writes the state in one replacement, readable by this user alone: it tells which contacts a
// server holds. False, with the old file as it was, when it could not be written.
bool write_sync_state(const std::string& dos_name, const sync_state& state);
