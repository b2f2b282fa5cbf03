// What keeps a data family whole while a program changes it, shared by every program that writes
// one (the contact manager, the exchange tool): one program per family through a lock on the
// family's own lock file, "<family>.lck" in the data directory, and the rename journal
// "<family>.jnl" settled when the family is opened. Readers such as the event checker take
// neither. The families screen lists only ".dat" and ".evn" files, so neither file ever shows
// there as a family.
#pragma once

#include <string>

#include "core/rename_journal.h"
#include "platform/file_lock.h"

// The name of one of the family's files: the data directory (trimmed, its own trailing
// backslash included), the family (trimmed) and `ending` (".dat", ".lck", ...).
std::string family_file_name(const char* data_dir, const char* family, const char* ending);

// Takes the family's lock into `lock` (a lock file made new gets the contact file's mode, so
// that every user who may write the family may lock it).
lock_state lock_family(file_lock& lock, const char* data_dir, const char* family);

// With the lock held: settles a rename a crash cut short (another user's journal is left alone,
// journal_outcome::foreign), and removes what a crash left of the family's files being replaced
// ("contacts.dat.qm-XXXXXX" and the like, the backups' and the list's too): this user's own
// plain files of those names only.
journal_result settle_family(const char* data_dir, const char* family);
