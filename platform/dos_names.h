// What a DOS name leads to (whether it is there, a link, writable, its mode and real path), and
// its removal.
#pragma once

#include <string>

bool dos_remove(const std::string& dos_path);
// The permission bits of a file, or 0 when it is not there.
unsigned dos_file_mode(const std::string& dos_path);
// Whether the system lets this user write the file or directory (false when it is not there).
// Unlike dos_may_write(), root may write whatever the permission bits say.
bool dos_writable(const std::string& dos_path);
bool dos_exists(const std::string& dos_path);
// True when `dos_path` itself is a symbolic link, wherever it leads.
bool dos_is_link(const std::string& dos_path);
// The host path of the file `dos_path` leads to once every symbolic link is followed; "" when
// it leads nowhere.
std::string dos_real_path(const std::string& dos_path);
// True when the user may change the file or directory: its permission bits grant it (to root
// as well, so that a file made read-only stays so) and the system agrees.
bool dos_may_write(const std::string& dos_path);
