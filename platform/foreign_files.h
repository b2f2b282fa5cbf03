// Another user's file at a name this program writes its own files under (a list, a scratch file,
// a backup, in a directory others may write). It is theirs: never written into, and where it
// cannot be replaced by a file of this user's it stays, and the write that needed the name fails.
#pragma once

#include <sys/stat.h>

// Whether a rename over the entry `entry` that failed with errno `error` failed because the entry
// is another user's, which its owner keeps (in a sticky directory only they may replace it).
bool kept_by_owner(const struct stat& entry, int error);

// Says once that another user's file `entry` kept a name this program needed: the first time
// asks the fault handler (FILE ERROR, errno EPERM), later times for the same file (its device and
// inode) say nothing, so a write repeated at every pass of a menu does not ask again.
void report_foreign_file_once(const struct stat& entry);
