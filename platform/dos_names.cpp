/*
 * Each function turns its DOS name into a host path afresh and puts one question or request to the
 * system, keeping nothing between calls, so an answer can be stale by the time the caller acts on
 * it.
 */
#include "platform/dos_names.h"

#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_path.h"
#include "platform/family_dir.h"
#include "platform/fault_retry.h"

bool dos_remove(const std::string& dos_path)
{
    return with_fault_retry(file_use::writing,
                            [&] {
                                // Located inside the lambda, so a repeated attempt looks the name
                                // up again. unlinkat() with no flags removes a symbolic link
                                // itself, not its target, and fails on a directory.
                                const host_at at = locate_host(host_path(dos_path));
                                return ::unlinkat(at.dir, at.c_name(), 0);
                            }) == 0;
}

unsigned dos_file_mode(const std::string& dos_path)
{
    struct stat info {};
    const host_at at = locate_host(host_path(dos_path));
    // A file whose bits are all clear also gives 0, so 0 alone does not prove absence.
    return fstatat(at.dir, at.c_name(), &info, 0) == 0 ? info.st_mode & 07777 : 0;
}

bool dos_writable(const std::string& dos_path)
{
    const host_at at = locate_host(host_path(dos_path));
    return faccessat(at.dir, at.c_name(), W_OK, AT_EACCESS) == 0;
}

bool dos_exists(const std::string& dos_path)
{
    struct stat info {};
    const host_at at = locate_host(host_path(dos_path));
    // Links are followed, so a dangling one counts as absent here while dos_is_link() still
    // reports it.
    return fstatat(at.dir, at.c_name(), &info, 0) == 0;
}

bool dos_is_link(const std::string& dos_path)
{
    struct stat info {};
    const host_at at = locate_host(host_path(dos_path));
    return fstatat(at.dir, at.c_name(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

std::string dos_real_path(const std::string& dos_path)
{
    char resolved[PATH_MAX];
    if (realpath(host_path(dos_path).c_str(), resolved) == nullptr)
        return "";
    return resolved;
}

bool dos_may_write(const std::string& dos_path)
{
    std::string path = host_path(dos_path);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || access(path.c_str(), W_OK) != 0)
        return false;
    // The owner's bit alone decides for the owner: mode 0464 is refused even if the group may
    // write.
    if (info.st_uid == geteuid())
        return (info.st_mode & S_IWUSR) != 0;
    // getgroups() need not list the effective group, so that is compared first.
    bool in_group = info.st_gid == getegid();
    gid_t groups[256];
    int count = getgroups(256, groups);
    for (int i = 0; i < count && !in_group; ++i)
        in_group = groups[i] == info.st_gid;
    return (info.st_mode & (in_group ? S_IWGRP : S_IWOTH)) != 0;
}
