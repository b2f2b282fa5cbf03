#include "platform/write_target.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/entry_open.h"

namespace {
bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The standard output or error of this program when it writes to the file `info` describes.
int standard_stream_of(const struct stat& info)
{
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat standard {};
        int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && fstat(fd, &standard) == 0 &&
            same_file(standard, info))
            return fd;
    }
    return -1;
}

// Opens for writing the file that `probe` (an O_PATH descriptor) stands for, through the probe
// itself: the name may lead to another file by now, and what was looked at is what is opened.
// Only a pipe's open may wait (for its reader), and only when `wait` says so.
write_target reopen(int probe, const struct stat& info, int flags, bool wait,
                    write_target_kind kind)
{
    if (!(wait && S_ISFIFO(info.st_mode)))
        flags |= O_NONBLOCK;
    const std::string self = "/proc/self/fd/" + std::to_string(probe);
    int fd;
    do
        fd = ::open(self.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags);
    while (fd < 0 && errno == EINTR);
    return {kind, fd, fd < 0 ? errno : 0};
}

// A name with nothing at it yet: a whole-file writer makes it; an appending one makes it here.
write_target missing_file(const std::string& path, write_use use)
{
    if (use == write_use::replace_whole)
        return {};
    int fd = ::open(path.c_str(),
                    O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC,
                    0644);
    struct stat opened {};
    if (fd < 0 || fstat(fd, &opened) != 0) {
        int error = errno;
        if (fd >= 0)
            ::close(fd);
        return {write_target_kind::file, -1, error};
    }
    // Something else may have taken the name in the meantime: it is written into as it is.
    return {S_ISREG(opened.st_mode) ? write_target_kind::file : write_target_kind::stream, fd, 0};
}

write_target open_looked_at(int probe, const struct stat& info, write_use use, bool wait)
{
    if (S_ISDIR(info.st_mode))
        return {write_target_kind::directory, -1, EISDIR};
    if (!S_ISREG(info.st_mode))
        return reopen(probe, info, 0, wait, write_target_kind::stream);
    if (int standard = standard_stream_of(info); standard >= 0) {
        int fd = fcntl(standard, F_DUPFD_CLOEXEC, 0);
        return {write_target_kind::stream, fd, fd < 0 ? errno : 0};
    }
    if (use == write_use::replace_whole)
        return {};
    return reopen(probe, info, O_APPEND, wait, write_target_kind::file);
}
// A descriptor that only names the file: it opens no device, waits for no pipe's reader and
// needs no permission on the file itself. The name's links are followed as the user named them,
// except another user's link in a sticky directory (entry_open.h), which is refused (EACCES);
// a link put there after the look is not followed either.
int probe_named(const std::string& host_path)
{
    const std::size_t slash = host_path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : host_path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
    const int dir_fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0 || name.empty()) {
        if (dir_fd >= 0)
            ::close(dir_fd);
        return ::open(host_path.c_str(), O_PATH | O_CLOEXEC);
    }
    struct stat entry {
    }, parent{};
    int probe = -1;
    errno = EACCES;
    if (fstatat(dir_fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        probe = ::openat(dir_fd, name.c_str(), O_PATH | O_CLOEXEC);
    } else if (!S_ISLNK(entry.st_mode)) {
        probe = ::openat(dir_fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (probe >= 0 && (fstat(probe, &entry) != 0 || S_ISLNK(entry.st_mode))) {
            ::close(probe);
            probe = -1;
            errno = EACCES;
        }
    } else if (fstat(dir_fd, &parent) == 0 &&
               ((parent.st_mode & S_ISVTX) == 0 || link_may_be_followed(entry, parent))) {
        probe = ::openat(dir_fd, name.c_str(), O_PATH | O_CLOEXEC);
    }
    const int error = errno;
    ::close(dir_fd);
    errno = error;
    return probe;
}
}  // namespace

write_target open_write_target(const std::string& host_path, write_use use, bool wait)
{
    if (use == write_use::create_new) {
        // O_EXCL makes the file or fails, a link at the name included: nothing is written over.
        int fd = ::open(host_path.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        return {write_target_kind::file, fd, fd < 0 ? errno : 0};
    }
    int probe = probe_named(host_path);
    if (probe < 0)
        return errno == ENOENT ? missing_file(host_path, use)
                               : write_target{write_target_kind::file, -1, errno};
    struct stat info {};
    write_target target = fstat(probe, &info) == 0
                              ? open_looked_at(probe, info, use, wait)
                              : write_target{write_target_kind::file, -1, errno};
    ::close(probe);
    return target;
}
