// The data directory of the family being worked on, held open: it is resolved from its DOS path
// once, when the family is opened, and every later use of a name in it goes through that
// descriptor (openat, fstatat, renameat, unlinkat) instead of walking the path again. The DOS
// names of its files are spelt from one reading of the directory, taken at the same time.
#pragma once

#include <string>
#include <vector>

// Opens the directory `dos_dir` as the family's, in place of the one held before; false (and
// nothing held) when it is not a directory that can be opened, when names in it go by their
// paths as elsewhere.
bool dos_hold_family_dir(const std::string& dos_dir);
void dos_drop_family_dir();

// The host path of the DOS path whose drive root is `base` and whose components are `parts`,
// when it names the held directory or a name in it: found without a system call. False
// otherwise.
bool family_dir_host_path(const std::string& base, const std::vector<std::string>& parts,
                          std::string& host);

// A host path as a directory descriptor and a name relative to it: the held directory's
// descriptor for a name in it, AT_FDCWD and the path itself elsewhere.
struct host_at {
    int dir;
    std::string name;
    const char* c_name() const { return name.c_str(); }
};
host_at locate_host(const std::string& host_path);

// The held directory's descriptor when `host_dir` is its host path, else -1.
int family_dir_fd(const std::string& host_dir);
