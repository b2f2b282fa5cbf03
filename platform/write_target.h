// Where bytes sent to a name the user gave go. The name is followed through its symbolic links,
// as the user named it (/dev/stdout leads to the program's own standard output), and what it
// leads to is told by fstat of a descriptor opened on it, never by the name:
//   - nothing there yet, or a plain file: a file, which a whole-file writer replaces with a
//     scratch file renamed over it and an appending writer appends to;
//   - a directory: no place for bytes (EISDIR);
//   - anything else there (a character or block device, a pipe, a terminal): a stream, opened
//     for writing as it is, never emptied, never renamed over, never replaced by a file;
//   - a plain file that is this program's standard output or error already (/dev/stdout when
//     the shell sends it to a file, with > or >>): a stream as well, written through that
//     descriptor at its place, so that what the shell or an earlier command put there stays.
// What is looked at is what is opened: the file is reopened through the descriptor that was
// looked at (by /proc/self/fd), so a name pointed elsewhere meanwhile cannot change the answer.
// No device is opened before it is known to be one, and no terminal opened here becomes the
// program's controlling terminal. A socket has no open by name and gives ENXIO.
//
// A pipe that nobody reads yet is waited for only by a writer that asks for it (`wait`): a
// command run from a shell waits, as the shell's own "> pipe" does, so that the reader may be
// started after it; a program at a screen gets ENXIO at once and asks the user instead.
#pragma once

#include <string>

enum class write_target_kind { file, directory, stream };

enum class write_use {
    replace_whole,  // a file is left closed, for its writer to replace
    append,         // a file is opened (made 0644 when missing) to append to
    create_new,     // a new file is made (0644); a name that is taken gives EEXIST, even a link
};

struct write_target {
    write_target_kind kind = write_target_kind::file;
    int fd = -1;    // open for writing, possibly non-blocking: a stream, or a file to append to
    int error = 0;  // errno when the name could not be looked at or opened; then fd is -1
};

write_target open_write_target(const std::string& host_path, write_use use, bool wait);
