/*
 * Decides ownership by user id: the effective user's own passes at once, any other must match the
 * reference file's owner.
 */
#include "platform/file_owner.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/family_dir.h"

bool dos_is_own_leftover(const std::string& path, const std::string& of)
{
    struct stat left {};
    if (lstat(path.c_str(), &left) != 0 || !S_ISREG(left.st_mode))
        return false;
    return dos_owner_is_trusted(left.st_uid, of);
}

bool dos_owner_is_trusted(uid_t uid, const std::string& of)
{
    struct stat original {};
    if (uid == geteuid())
        return true;
    const host_at at = locate_host(of);
    // Flags 0 follow a symbolic link, so its target's owner counts; an empty or unreachable name
    // gives false.
    return !of.empty() && fstatat(at.dir, at.c_name(), &original, 0) == 0 && uid == original.st_uid;
}

std::string dos_user_name(uid_t uid)
{
    // The entry is getpwuid's static storage, so the name is returned as a copy.
    const passwd* user = getpwuid(uid);
    return user != nullptr ? user->pw_name : std::to_string(uid);
}
