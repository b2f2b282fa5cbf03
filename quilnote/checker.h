// quilnote/: the event checker, a program of its own. It uses platform/, pop/ (the one-level
// window kit) and core/, never the contact manager's folders.
//
// The checker looks through the event files of one data directory for a due event and offers
// to start the contact manager.
#pragma once

// The checker's run, from the command line `quilnote [-h] [directory]`. Never returns: the
// program ends with status 0 on every way out.
[[noreturn]] void check_events(int argc, char** argv);

// Remembers `dir` in the checker's own program file, as the directory to search next time. When
// it cannot (a file this user may not change, a full disk, a name too long for the field), the
// search goes on and standard error says why.
void new_dir(const char* dir);

// Writes on standard output, and keeps a copy for the prompt to stand on.
void say(const char* text);

// Changes back to the directory that was current at the start and ends the program.
[[noreturn]] void leave();
