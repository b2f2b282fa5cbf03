// Programs, in place of the DOS program loader: the running program's own file (the full path
// DOS handed a program as argv[0]), and starting another program and waiting for it to end.
#pragma once

#include <string>

// The host path of the running program's file, as the system knows it: the file itself, not a
// link or a name found through the PATH. "" when it cannot be told.
std::string own_program_file();

// Starts the program file at `dos_path` with no arguments and no shell between, with the
// terminal given back to it, and waits until it ends. Meanwhile INT and QUIT are ignored here,
// as a shell does for the command it runs: a Ctrl-C typed there is the started program's; and
// TERM or HUP end this program without touching the terminal, which is the started one's.
// Gives its exit status, or -1 when it could not be started.
int run_program(const std::string& dos_path);
