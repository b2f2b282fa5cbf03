// The program files whose settings setup edits: quillmar.exe and quilnote.exe, found by their
// bare names in the current directory.
#pragma once

// Ends the program with a message on a cleared screen unless both program files can be opened.
void check_exist();

// Fills the working copies from the settings slots of quillmar.exe.
void get_prog_values();

// Why a save did not happen: the program file that could not be written and the system's error.
struct save_failure {
    const char* file;  // nullptr when the save was made
    int error;
};

// Writes every working copy into its slot of quillmar.exe and the contact manager's path, built
// from the program directory, into quilnote.exe. Only the slots' bytes change. Both files change
// or neither does: each new file is written and flushed beside its original before either takes
// the original's name.
save_failure write_values();
