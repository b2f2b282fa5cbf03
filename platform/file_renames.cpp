#include "platform/file_renames.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_path.h"
#include "platform/family_dir.h"
#include "platform/fault_retry.h"
#include "platform/foreign_files.h"

namespace {
// Replaced files held until the screen is drawn; a run that never waits for a key holds at most
// this many (each keeps a replaced file's blocks on the disk as well).
constexpr std::size_t most_retired = 8;

std::vector<int>& retired_files()
{
    static std::vector<int> held;
    return held;
}

std::vector<std::function<void()>>& drawn_work()
{
    static std::vector<std::function<void()>> waiting;
    return waiting;
}

// Holds `fd`, a file just replaced, until the screen is next drawn.
void retire(int fd)
{
    std::vector<int>& held = retired_files();
    if (held.size() >= most_retired) {
        ::close(held.front());
        held.erase(held.begin());
    }
    held.push_back(fd);
}

bool sync_dir_of_host(const std::string& path)
{
    std::string dir = path.substr(0, path.find_last_of('/') + 1);
    // The family's own directory is held open already, readable where the user may list it.
    const int held = family_dir_fd(dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir);
    if (held >= 0 && fsync(held) == 0)
        return true;
    int dir_fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0)
        return false;
    // No fault window: a directory whose flush fails has its names written all the same, only
    // later; the caller decides whether that matters.
    int result;
    do
        result = ::fsync(dir_fd);
    while (result != 0 && errno == EINTR);
    bool flushed = result == 0;
    ::close(dir_fd);
    return flushed;
}

// Renames `from_path` over `to_path`, holding the file it replaces (see dos_screen_drawn).
bool rename_holding_old(const std::string& from_path, const std::string& to_path)
{
    // Read-only, never through a link or blocking on a pipe: only a plain file is held.
    const host_at from = locate_host(from_path), to = locate_host(to_path);
    int old_fd = ::openat(to.dir, to.c_name(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat old_info {};
    if (old_fd >= 0 && (fstat(old_fd, &old_info) != 0 || !S_ISREG(old_info.st_mode))) {
        ::close(old_fd);
        old_fd = -1;
    }
    auto rename = [&] { return ::renameat(from.dir, from.c_name(), to.dir, to.c_name()); };
    bool renamed = rename() == 0;
    const int error = errno;
    struct stat kept {};
    if (!renamed && fstatat(to.dir, to.c_name(), &kept, AT_SYMLINK_NOFOLLOW) == 0 &&
        kept_by_owner(kept, error))
        report_foreign_file_once(kept);  // theirs: said once, not at every try
    else if (!renamed)
        renamed = with_fault_retry(file_use::creating, rename) == 0;
    if (old_fd >= 0) {
        if (renamed)
            retire(old_fd);
        else
            ::close(old_fd);
    }
    errno = renamed ? 0 : error;
    return renamed;
}
}  // namespace

void dos_when_drawn(std::function<void()> work) { drawn_work().push_back(std::move(work)); }

void dos_screen_drawn()
{
    // Taken out first: work that opens a fault window draws the screen and comes back here.
    std::vector<std::function<void()>> work;
    work.swap(drawn_work());
    for (const std::function<void()>& step : work)
        step();
    std::vector<int>& held = retired_files();
    for (int fd : held)
        ::close(fd);
    held.clear();
}

bool dos_rename(const std::string& from, const std::string& to)
{
    return rename_holding_old(host_path(from), host_path(to));
}

bool dos_replace(const std::string& from, const std::string& to)
{
    std::string from_path = host_path(from);
    std::string to_path = host_path(to);
    if (!rename_holding_old(from_path, to_path))
        return false;
    // The rename itself lives in the directory: flush it so the new name survives a power cut.
    sync_dir_of_host(to_path);
    return true;
}

bool dos_sync_dir_of(const std::string& dos_path) { return sync_dir_of_host(host_path(dos_path)); }

bool dos_link(const std::string& from, const std::string& to)
{
    std::string from_path = host_path(from);
    std::string to_path = host_path(to);
    return with_fault_retry(file_use::creating,
                            [&] { return ::link(from_path.c_str(), to_path.c_str()); }) == 0;
}
