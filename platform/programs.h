// Programs: the running program's own file, and starting another program and waiting for it.
#pragma once

#include <string>

// The host path of the running program's file, as the system knows it: the file itself, not a
// link or a name found through the PATH. "" when it cannot be told.
std::string own_program_file();
