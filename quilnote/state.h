// The event checker's state: every global the program has, each declared here with what it
// holds, and reset_state() that takes them all back to how the program starts.
//
// The last section lists the state that the lower layers keep and define in their own headers;
// it is declared again here, where the compiler checks that both declarations agree.
#pragma once

#include <climits>
#include <string>

#include "core/dates.h"
#include "pop/pop.h"

extern char quillmar[120];         // path of the contact manager's program file, from its slot
extern char old_dir[PATH_MAX];     // the directory that was current when the checker started
extern char this_exe[PATH_MAX];    // the checker's own program file, where its directory is kept
extern std::string checker_lines;  // what the checker has written on standard output so far

// Kept by the lower layers (see the top of this file).
extern char today[16];      // core: today's date text, set at the start
extern pop_info windows[];  // pop: the one window level, and the fault windows' reserved one
extern int pop_num;         // pop: open window levels
// Without a name here: the console's text window, attribute, cursor and half-read key
// (reset_console), the video memory's cells and the clock's fixed date of the tests. The back
// end and the signal handlers belong to the process, not to a run, and are left as they are.

// Takes every global back to how the program starts: no paths yet but the program's own file,
// no window open, a blank screen, no date yet and the real clock.
void reset_state();
