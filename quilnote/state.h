// The event checker's state. Today's date is core's `today`.
#pragma once

#include <climits>
#include <string>

extern char quillmar[120];         // path of the contact manager's program file, from its slot
extern char old_dir[PATH_MAX];     // the directory that was current when the checker started
extern char this_exe[PATH_MAX];    // the checker's own program file, where its directory is kept
extern std::string checker_lines;  // what the checker has written on standard output so far

// Back to the state of a fresh start, with the settings from the program's block.
void reset_state();
