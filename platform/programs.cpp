#include "platform/programs.h"

#include <climits>

#include <unistd.h>

std::string own_program_file()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    return {path, static_cast<std::size_t>(length)};
}
