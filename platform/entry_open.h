// Opening one name of a directory that other users may write (a sticky shared directory), through
// descriptors only: the directory is opened, the entry looked at without following it, and the
// file opened relative to the same directory, so nothing can be swapped between the look and the
// open.
//   - A symbolic link is followed only when the user would follow it on purpose: it belongs to
//     the user, to root or to the directory's owner, as the kernel's protected symlinks have it.
//     Anyone else's link is another user's file, refused without being followed.
//   - Only a plain file is opened: a FIFO, device, socket or directory is refused before it can
//     block the open or answer it, and a name that turns into one meanwhile is caught by fstat
//     of what was opened (the open never waits, O_NONBLOCK, which is taken off again).
#pragma once

#include <string>

#include <sys/types.h>

enum class entry_refusal {
    none,
    foreign_link,  // a symbolic link of another user's
    not_plain,     // a directory, FIFO, socket or device
};

struct opened_entry {
    int fd = -1;  // -1 with errno set when it could not be opened
    entry_refusal refusal = entry_refusal::none;
    bool existed = false;  // the name stood for something before the open (O_CREAT made nothing)
};

// Opens `host_path` with the open() flags `flags` (O_CREAT makes it with `permissions`). A name
// in the family's held directory (platform/family_dir.h) is opened relative to it.
opened_entry open_entry(const std::string& host_path, int flags, mode_t permissions);

// Whether the symbolic link `link` (as lstat saw it) in the directory `dir` may be followed.
bool link_may_be_followed(const struct stat& link, const struct stat& dir);
