// Directories by DOS name: making them, the current one, listing their plain files and removing
// one of them.
#pragma once

#include <string>
#include <vector>

// Makes a directory with its missing parents, inside its drive only: a drive whose own directory
// is missing gets nothing. True when the directory exists afterwards.
bool dos_make_dirs(const std::string& dos_dir);
bool dos_is_dir(const std::string& dos_path);
// The current directory, as a host path.
std::string dos_current_dir();
// Makes the directory `dos_path` current; false when it is no directory.
bool dos_change_dir(const std::string& dos_path);

// Names of the regular files directly in `dos_dir`, as the host spells them. Symbolic links and
// directories are left out, whatever they point to.
std::vector<std::string> dos_regular_files(const std::string& dos_dir);

// Removes the regular file `name` (one name, no directory part) directly in `dos_dir`. A link or
// a directory of that name is left alone, and nothing a link points to is ever touched. A file
// that is there and cannot be removed goes to the fault handler, and retry tries again. True when
// the file is gone.
bool dos_remove_regular(const std::string& dos_dir, const std::string& name);

// Names of the plain files of this user's own directly in `dos_dir` that match `pattern` (as
// dos_find matches), links left out: what this user's programs may clear away as their own.
std::vector<std::string> dos_own_files(const std::string& dos_dir, const std::string& pattern);

// Names of the files in `dos_dir` that match `pattern` ("*.dat", "?" and "*" as in DOS, any
// case), as the host spells them.
std::vector<std::string> dos_find(const std::string& dos_dir, const std::string& pattern);
