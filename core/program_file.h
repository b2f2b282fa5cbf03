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
//
// Every name a writer makes starts with the name of the file it belongs to and ".qm-": the copy,
// a second name that keeps an original, and the save's journal. A writer killed in the middle
// leaves them behind; finish_interrupted_saves, which each program calls as it starts, completes
// or takes back the save they belong to and removes them.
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
    changed_meanwhile,  // a slot to be written no longer holds the value the change was made
                        // from (another writer changed it); nothing was written
};

slot_write write_slots(const std::string& path, const program_settings& program,
                       std::span<const slot_change> changes);

// One program file's part in a save that changes several files.
struct program_rewrite {
    std::string path;
    const program_settings& program;
    std::span<const slot_change> changes;
    // The file's slots as the changes were made from them, or nullptr. When given, a change
    // whose slot another writer has set to a third value since is not written over it: the
    // save stops with changed_meanwhile instead.
    const slot_values* read_before = nullptr;
};

struct rewrite_result {
    slot_write result;  // written, unchanged, or why the save was not made
    int file;           // the index of the file that stopped it, -1 when none did
    int error;          // the system's error code for that file (not_a_plain_file for a
                        // device, a pipe ...), 0 when there is none
    int slot = -1;      // changed_meanwhile: the slot, and the value the file holds there now
    std::string theirs = {};
};

// Writes the changes into every file or into none. Each file that changes gets its copy written
// and flushed (and, unless it is the last one, a second name that keeps its original) before the
// first copy takes its file's name; when a later rename fails, the files already replaced get
// their originals back. A save of more than one file writes its journal, the list of those
// names, before the first rename, so that a save cut short by a kill is completed at the next
// start. Every file stays locked, for the other writers, until the save is over.
rewrite_result write_slots_together(std::span<const program_rewrite> files);

// Called before the copy of file `file` (an index of write_slots_together's list) takes the
// original's name; tests make a rename fail here.
extern void (*program_file_before_rename)(int file);

// The name of the second name that keeps `target`'s original, for the given attempt: beside it,
// unique to this process.
std::string program_copy_name(const std::string& target, int attempt);

// What finish_interrupted_saves found.
struct save_recovery {
    int finished = 0;     // saves cut short after their journal was written, now completed
    int taken_back = 0;   // saves cut short while they were being taken back, now taken back
    int unfinished = 0;   // journals that could not be acted on (a rename failed): left as found
    int removed = 0;      // copies and second names of saves cut short, removed
};

// Completes or takes back every save that was cut short in the middle of its renames, and
// removes the copies writers killed before their rename left, beside each of the program files
// `files` (DOS or host paths) and the other program files of their directories. Only names of a writer's pattern that are plain files of this
// user's (or of the program file's owner) are touched; each program file's lock is taken first,
// so a save that is still going on is waited for, not undone.
save_recovery finish_interrupted_saves(const std::vector<std::string>& files);
