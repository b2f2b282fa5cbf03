// The delete screen of the data families: choose a family of the data directory and, after a
// Y, remove its files.
#pragma once

#include <string>

void delete_data_family();

// Removes every regular file directly in the data directory whose name, up to its first dot, is
// `name` in any case: the family's contacts, events, company list, backups, rename journal and
// any other file of that name, except its lock file. Nothing else is touched, neither links nor
// directories nor anything outside. A family that another copy of Quillmar holds is not touched:
// a notice says it is in use. A family whose lock cannot be taken because this user may not
// write it (the family in use opened read-only, or another user's lock file) is refused through
// the fault handler, since a copy that can write may be on it. On the current family the program
// keeps its lock and stays, with its counts taken again (no contacts, no events). A file that
// cannot be removed is reported through the fault handler.
void remove_family_files(const std::string& name);
