// Renaming a contact changes two files: the contact file, then every event of the old company
// name. A small journal of the family records the intent (the old and the new name) before the
// contact file changes and goes once the events follow, so a crash between the two is settled
// the next time the family is opened: by the contact manager at start-up and at a family switch,
// and by the exchange tool.
#pragma once

#include <cstdint>
#include <string>

#include "core/records.h"

// A contact's rename as the contact file shows it: the record and its number before, and after.
// Whether it happened is told by the record at its new number alone, so a company name that
// another contact has as well (or a damaged file) proves nothing either way.
struct contact_rename {
    uint32_t from = 0;  // the contact's record number before the rename
    profile before{};
    uint32_t to = 0;  // its number after it
    profile after{};
};

// Records the intent, flushed to the disk, before the contact file changes.
bool write_rename_journal(const std::string& journal, const contact_rename& rename);
// The rename is complete: the journal goes.
bool clear_rename_journal(const std::string& journal);

// Gives every event of company `old_name` (all 49 characters equal) the company `new_name`, in
// place: the event file keeps its order and length, and what changed is flushed to the disk, so
// the journal can go after it. False when it could not be written whole (a missing event file has
// nothing to rename).
bool rename_company_events(const std::string& event_file, const char* old_name,
                           const char* new_name);

enum class journal_outcome {
    none,      // no rename was pending
    finished,  // the contact file had the new name: the events were renamed after it
    dropped,   // the crash came before the contact file changed: nothing was renamed
    failed,    // the pending rename could not be settled (a file could not be read or written)
    unproven,  // the contact file holds neither record where the journal says: the events were
               // left as they are and the journal went
    foreign,   // the journal is another user's: not read, left where it is (owner says whose)
};

struct journal_result {
    journal_outcome outcome = journal_outcome::none;
    std::string old_name, new_name;  // trimmed, for telling the user
    std::string owner;               // foreign: whose journal it is
};

// Settles a pending rename by what the contact file holds.
journal_result resolve_rename_journal(const std::string& journal, const std::string& contact_file,
                                      const std::string& event_file);
