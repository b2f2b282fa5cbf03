// What the user is told about opening a data family: that it is read-only, that its drive cannot
// lock it, that a rename cut short by a crash was settled, or that another copy of Quillmar holds
// it. Each notice is a red box that waits for a key.
#pragma once

#include <string>

#include "quillmar/store/family_files.h"

// The notices `opening` calls for, one after the other (none for a plain opening).
void show_family_notices(const family_opening& opening);

// A family switch that found `name` held by another copy: the program stays on `family`.
void show_family_in_use(const char* name);

// How the messages name a family: trimmed and in capitals, "CONTACTS".
std::string family_label(const char* name);

// The notice box: up to five lines of at most 56 characters, centred, until a key.
void family_notice(const std::string* lines, int count);
