#include "platform/file_owner.h"

#include <sys/stat.h>
#include <unistd.h>

bool dos_is_own_leftover(const std::string& path, const std::string& of)
{
    struct stat left {}, original{};
    if (lstat(path.c_str(), &left) != 0 || !S_ISREG(left.st_mode))
        return false;
    return left.st_uid == geteuid() ||
           (stat(of.c_str(), &original) == 0 && left.st_uid == original.st_uid);
}
