// The program files whose settings setup edits: quillmar.exe and quilnote.exe, found by their
// bare names in the current directory.
#pragma once

#include "core/program_file.h"

// Ends the program with a message on a cleared screen unless both program files can be opened.
void check_exist();

// Fills the working copies from the settings slots of quillmar.exe.
void get_prog_values();

// Why a save did not happen: the program file that could not be written and the system's error.
struct save_failure {
    const char* file;  // nullptr when the save was made
    int error;
    bool aborted;      // the user answered Abort to a FILE ERROR window during the save
};

// Asked when another program changed a setting the user changed too, since setup read it: the
// setting as setup's pages name it. True writes the user's value over the other one, false keeps
// the other one (it becomes the working copy).
using overwrite_question = bool (*)(const char* setting);

// Writes the working copies the user changed into their slots of quillmar.exe and the contact
// manager's path, built from the program directory, into quilnote.exe. Only the slots' bytes
// change. Both files change or neither does: each new file is written and flushed beside its
// original before either takes the original's name. A setting another writer changed meanwhile
// is written over only when `ask` says so (without `ask`, theirs is kept).
save_failure write_values(overwrite_question ask = nullptr);

// setup's fault handler: the FILE ERROR windows of every program. During a save, Abort stops
// the save as a failure would, so that its copies are removed and write_values says what failed
// (aborted set) before the program ends; faults after it are ignored without asking.
int setup_fault_handler(int errval, int ax, int bp, int si);

// Completes or takes back a save of setup's (or of the checker's) that a kill cut short, and
// removes the copies such a save left; `tell` is called when a save was completed or taken back
// or could not be.
void finish_interrupted_save(void (*tell)(const save_recovery&));
