#include "platform/family_dir.h"

#include <cctype>
#include <map>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/dos_path.h"

namespace {
std::string lower(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

struct held_dir {
    int fd = -1;
    std::string host;                            // as the directory was resolved when opened
    std::string base;                            // the DOS drive's root it was resolved from
    std::vector<std::string> parts;              // its DOS components, in lower case
    std::set<std::string> names;                 // the entries as they were spelt then
    std::map<std::string, std::string> folded;   // lower case -> the first such entry
};
held_dir held;

// The name as host_path would spell it: as it stands, else an entry that matches it in any case,
// else in the lower case new files get.
std::string spelt(const std::string& name)
{
    if (held.names.count(name) != 0)
        return name;
    const std::string key = lower(name);
    auto found = held.folded.find(key);
    return found != held.folded.end() ? found->second : key;
}

void read_names(int fd)
{
    held.names.clear();
    held.folded.clear();
    const int listed = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr;
    if (listing == nullptr) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    while (dirent* entry = readdir(listing)) {
        held.names.insert(entry->d_name);
        held.folded.emplace(lower(entry->d_name), entry->d_name);
    }
    closedir(listing);
}

}  // namespace

bool dos_hold_family_dir(const std::string& dos_dir)
{
    dos_drop_family_dir();
    std::string host = host_path(dos_dir);
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    // Readable, so that it can be listed and flushed; one that may only be passed through does
    // for opening its files.
    int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    held.fd = fd;
    held.host = host;
    dos_path_parts(dos_dir, held.base, held.parts);
    for (std::string& part : held.parts)
        part = lower(part);
    read_names(fd);
    return true;
}

void dos_drop_family_dir()
{
    if (held.fd >= 0)
        ::close(held.fd);
    held = held_dir{};
}

bool family_dir_host_path(const std::string& base, const std::vector<std::string>& parts,
                          std::string& host)
{
    if (held.fd < 0 || base != held.base || parts.size() < held.parts.size() ||
        parts.size() > held.parts.size() + 1)
        return false;
    for (std::size_t k = 0; k < held.parts.size(); ++k)
        if (lower(parts[k]) != held.parts[k])
            return false;
    host = parts.size() == held.parts.size() ? held.host : held.host + "/" + spelt(parts.back());
    return true;
}

host_at locate_host(const std::string& host_path)
{
    const std::size_t slash = host_path.find_last_of('/');
    if (held.fd >= 0 && slash != std::string::npos && slash + 1 < host_path.size() &&
        host_path.compare(0, slash, held.host) == 0 && slash == held.host.size())
        return {held.fd, host_path.substr(slash + 1)};
    return {AT_FDCWD, host_path};
}

int family_dir_fd(const std::string& host_dir)
{
    return held.fd >= 0 && host_dir == held.host ? held.fd : -1;
}
