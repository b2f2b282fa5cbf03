// The files of the current data family: their names, their record counts, and the refresh of
// the backup and the company list that the main menu does before each key.
#pragma once

#include <cstdint>
#include <string>

#include "core/rename_journal.h"

// Builds the file names of the family `family` in the data directory of the settings, and the
// help file's name in the program directory; counts the contacts and the events. Without the
// help file the program directory is wrong: the program ends through emergency().
void make_file_names();
uint32_t find_total();
uint32_t find_event_total();

// Clears the screen, says that the program directory is not set and ends the program.
[[noreturn]] void emergency();

// What opening a data family found.
struct family_opening {
    bool opened = false;         // false: another copy of Quillmar holds it, and nothing changed
    bool read_only = false;      // this user cannot change its files: opened without the lock
    bool no_locks = false;       // the drive refuses locks: opened without one
    bool lock_unusable = false;  // no lock file can be made where one belongs: opened read-only
    std::string lock_owner;      // the lock file is this user's of another: opened read-only
    journal_result journal;      // a contact rename cut short by a crash, settled
};

// Makes `name` the current family, the one step of start-up, a family switch and anything else
// that opens one: the data directory is made if it is missing, the family's lock is taken (one
// program per family), the file names and counts are built, and a pending rename journal is
// settled. When another copy of Quillmar holds the family, nothing changes: the current family
// and its lock stay as they were.
family_opening open_family(const char* name);

// Whether the current family may be changed. A family this user can only read is not changed at
// all (it holds no lock, and its company list may be stale): each change is refused with one
// FILE ERROR window instead.
bool family_changeable();

// The contact backup copied afresh and the company name list rebuilt, each only when the contact
// file changed since it was last made (by this run or by anything else) or the pass that made it
// failed, so a pass with nothing to do costs a few stats; either way the files are what a whole
// pass would make. Nothing for a family this user cannot change or a data directory that is not
// there (its first change says so once). The new backup is written here and takes its name
// once the screen is next drawn (dos_screen_drawn) and no key is waiting; a copy that could not
// take it is not made again until the contact file changes.
void refresh_family_files();
