// Whose a file left beside another one is, for the programs that clean up after a crash: only a
// file of their own is theirs to remove.
#pragma once

#include <string>

// True when the host path `path` is itself a plain file (a symbolic link there is not followed)
// that belongs to this user or to the owner of the host file `of`, whose copy it would be: a
// copy made by root for another user's file is given to that user.
bool dos_is_own_leftover(const std::string& path, const std::string& of);
