// Programs, in place of the DOS program loader: the running program's own file (the full path
// DOS handed a program as argv[0]), and starting another program and waiting for it to end.
#pragma once

#include <string>

// The host path of the running program's file, as the system knows it: the file itself, not a
// link or a name found through the PATH. "" when it cannot be told.
std::string own_program_file();
