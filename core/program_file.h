// The settings slots of a program file on the disk: reading them, and writing changed slots.
//
// Three programs write program files: setup saving the settings, the event checker remembering
// its directory, and a reinstall keeping the user's settings. A running program's file cannot be
// written in place on Linux ("Text file busy"), and a program file left half written would not
// start again, so a writer never changes the file itself. It makes a copy beside it under a new
// name of its own (created exclusively, never through a symbolic link), with the changed slots,
// the original's mode bits and everything flushed to the disk, and renames the copy over the
// original. The file is read again just before the copy is made, under a lock the other writers
// wait for, so each writer changes only its own slots. A symbolic link to a program file keeps
// pointing at it: the file at its end is the one replaced.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/settings_slots.h"

// Each slot's value as a program file holds it, `width` bytes, in the order of the table.
using slot_values = std::vector<std::string>;

// False when the file cannot be read or does not hold the block: too short, a text without the
// NUL after it, or no plain file at all (a device or a pipe, which is never opened to be read).
bool read_slots(const std::string& path, const program_settings& program, slot_values& values);

struct slot_change {
    int id;             // the slot
    std::string bytes;  // written from the slot's first byte: at most slot_writable bytes
};

enum class slot_write {
    written,        // the file holds the changes now
    unchanged,      // it held them already and was left as it was
    unreadable,     // missing, unreadable, or not a program file with this block
    not_a_file,     // a device, a pipe, a socket or a directory: only a plain file is written
    not_permitted,  // the user may not write the file or its directory; nothing was tried
    failed,         // the copy could not be made whole (or a change does not fit its slot);
                    // the file is as it was
};

slot_write write_slots(const std::string& path, const program_settings& program,
                       std::span<const slot_change> changes);

// One program file's part in a save that changes several files.
struct program_rewrite {
    std::string path;
    const program_settings& program;
    std::span<const slot_change> changes;
};

struct rewrite_result {
    slot_write result;  // written, unchanged, or why the save was not made
    int file;           // the index of the file that stopped it, -1 when none did
    int error;          // the system's error code for that file (not_a_plain_file for a
                        // device, a pipe ...), 0 when there is none
};

// Writes the changes into every file or into none. Each file that changes gets its copy written
// and flushed (and, unless it is the last one, a second name that keeps its original) before the
// first copy takes its file's name; when a later rename fails, the files already replaced get
// their originals back. Every file stays locked, for the other writers, until the save is over.
rewrite_result write_slots_together(std::span<const program_rewrite> files);

// Called before the copy of file `file` (an index of write_slots_together's list) takes the
// original's name; tests make a rename fail here.
extern void (*program_file_before_rename)(int file);

// The name of the copy for the given attempt: hidden beside `target`, unique to this process.
std::string program_copy_name(const std::string& target, int attempt);
