/*
 * Turns DOS directory names into host paths and makes, enters, lists or clears directories with
 * POSIX calls. The listings return bare names in the order readdir gives them, and a directory
 * that cannot be opened looks the same as an empty one. dos_find follows symbolic links, while
 * dos_own_files, dos_regular_files and dos_remove_regular judge the entry itself.
 */
#include "platform/dos_dirs.h"

#include <cctype>
#include <cerrno>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_path.h"
#include "platform/fault_retry.h"

namespace {
// Matches the whole name, not a part of it. A star tries the tails of the name one by one, down to
// the empty one: "*.dat" on A.DAT fails at the tail A.DAT and succeeds at .DAT.
bool wildcard_match(const char* pattern, const char* name)
{
    for (; *pattern != '\0'; ++pattern, ++name) {
        if (*pattern == '*') {
            for (const char* rest = name;; ++rest) {
                if (wildcard_match(pattern + 1, rest))
                    return true;
                if (*rest == '\0')
                    return false;
            }
        }
        // A question mark needs a character, so "a?" does not match "a"; returning here also keeps
        // the loop from running past the end of the name.
        if (*name == '\0')
            return false;
        if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                                   std::tolower(static_cast<unsigned char>(*name)))
            return false;
    }
    return *name == '\0';
}
}  // namespace

bool dos_make_dirs(const std::string& dos_dir)
{
    auto is_dir = [](const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    };
    std::string target = host_path(dos_dir);
    if (is_dir(target))
        return true;
    // The drive's own directory must be there already; only what lies inside it is made.
    std::string root;
    if (dos_dir.size() >= 2 && dos_dir[1] == ':')
        root = host_path(dos_dir.substr(0, 2) + "\\");
    else if (!dos_dir.empty() && dos_dir[0] == '\\')
        root = host_path("\\");
    else if (!dos_dir.empty() && dos_dir[0] == '/')
        root = "/";
    if (!root.empty() && (!is_dir(root) || target.compare(0, root.size(), root) != 0))
        return false;
    // Starts past the root, which is not to be made. With root /srv/c and target /srv/c/data/old,
    // the first pass makes /srv/c/data and the last, where no slash is found, the whole path.
    for (std::size_t slash = target.find('/', root.size() + 1);;
         slash = target.find('/', slash + 1)) {
        std::string part = target.substr(0, slash);
        // EEXIST also comes when a plain file has that name; a later mkdir or the final is_dir
        // then gives false.
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return is_dir(target);
}

bool dos_is_dir(const std::string& dos_path)
{
    struct stat info {};
    return stat(host_path(dos_path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string dos_current_dir()
{
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != nullptr ? path : "";
}

bool dos_change_dir(const std::string& dos_path)
{
    // The change holds for the whole process, so relative host paths used afterwards start from
    // the new directory.
    return !dos_path.empty() && chdir(host_path(dos_path).c_str()) == 0;
}

std::vector<std::string> dos_find(const std::string& dos_dir, const std::string& pattern)
{
    std::vector<std::string> names;
    std::string dir = host_path(dos_dir);
    if (DIR* listing = opendir(dir.c_str())) {
        while (dirent* entry = readdir(listing)) {
            std::string full = dir + "/" + entry->d_name;
            struct stat info {};
            // stat follows links, so a link to a regular file is listed and a dangling one is not;
            // "." and ".." drop out as directories.
            if (stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                wildcard_match(pattern.c_str(), entry->d_name))
                names.push_back(entry->d_name);
        }
        closedir(listing);
    }
    return names;
}

std::vector<std::string> dos_own_files(const std::string& dos_dir, const std::string& pattern)
{
    std::vector<std::string> names;
    if (DIR* listing = opendir(host_path(dos_dir).c_str())) {
        while (dirent* entry = readdir(listing)) {
            // The entry is looked up through the open listing, so it is checked in the directory
            // being read even if that directory is renamed meanwhile.
            struct stat info {};
            if (wildcard_match(pattern.c_str(), entry->d_name) &&
                fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(info.st_mode) && info.st_uid == geteuid())
                names.push_back(entry->d_name);
        }
        closedir(listing);
    }
    return names;
}

std::vector<std::string> dos_regular_files(const std::string& dos_dir)
{
    std::vector<std::string> names;
    std::string dir = host_path(dos_dir);
    if (DIR* listing = opendir(dir.c_str())) {
        while (dirent* entry = readdir(listing)) {
            struct stat info {};
            if (fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(info.st_mode))
                names.push_back(entry->d_name);
        }
        closedir(listing);
    }
    return names;
}

bool dos_remove_regular(const std::string& dos_dir, const std::string& name)
{
    // A slash would let the name reach into another directory.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    int dir_fd = with_fault_retry(file_use::reading, [&] {
        return ::open(host_path(dos_dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    });
    if (dir_fd < 0)
        return false;
    bool gone = false;
    // Each pass checks the entry anew, since it may have changed while the fault was being
    // answered. An interrupted call repeats without asking.
    for (;;) {
        int error = 0;
        struct stat info {};
        if (fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            error = errno;
        } else if (!S_ISREG(info.st_mode)) {
            // Leaves gone false without reporting a fault.
            break;
        } else if (::unlinkat(dir_fd, name.c_str(), 0) != 0) {
            // unlinkat never follows a link in the name it removes, so a file swapped for a
            // link since the check above loses only the link.
            error = errno;
        }
        // error is 0 here only after a successful unlinkat. ENOENT counts as gone too, so a name
        // that was not there to begin with gives true.
        if (error == 0 || error == ENOENT) {
            gone = true;
            break;
        }
        // Any refusal counts here, a protected file as much as a failing disk: the user hears
        // that the file stayed instead of the family being taken for gone.
        if (error != EINTR && report_fault(fault_device::disk, error) != fault_answer::retry)
            break;
    }
    ::close(dir_fd);
    return gone;
}
