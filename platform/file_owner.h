// Whose a file left beside another one is, for the programs that clean up after a crash: only a
// file of their own is theirs to remove.
#pragma once

#include <string>

#include <sys/types.h>

// True when the host path `path` is itself a plain file (a symbolic link there is not followed)
// that belongs to this user or to the owner of the host file `of`, whose copy it would be: a
// copy made by root for another user's file is given to that user.
bool dos_is_own_leftover(const std::string& path, const std::string& of);

// True when a file of the owner `uid` may be taken as one of a family's own: it is this user's,
// or it belongs to the owner of the host file `of` (the family's contact file), whose programs
// write its files as well. Anyone else's file under a family name is theirs.
bool dos_owner_is_trusted(uid_t uid, const std::string& of);
// The login name of the user `uid`, or the number when there is none.
std::string dos_user_name(uid_t uid);
