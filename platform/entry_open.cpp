#include "platform/entry_open.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/family_dir.h"

namespace {
// The directory part and the last name of a host path ("." for a bare name).
void split_last(const std::string& path, std::string& dir, std::string& name)
{
    const std::size_t slash = path.find_last_of('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

opened_entry refused(entry_refusal why, int error)
{
    errno = error;
    return {-1, why};
}

// The look before the open: what the entry is, and whether the open may follow it.
entry_refusal look_at(int dir_fd, const char* name, bool& follow, bool& existed)
{
    struct stat entry {
    }, dir{};
    follow = false;
    existed = fstatat(dir_fd, name, &entry, AT_SYMLINK_NOFOLLOW) == 0;
    if (!existed)
        return entry_refusal::none;  // nothing there: the open says what it makes of that
    if (S_ISLNK(entry.st_mode)) {
        if (fstat(dir_fd, &dir) != 0 || !link_may_be_followed(entry, dir))
            return entry_refusal::foreign_link;
        follow = true;
        if (fstatat(dir_fd, name, &entry, 0) != 0)
            return entry_refusal::none;  // the user's own link to nothing yet
    }
    return S_ISREG(entry.st_mode) ? entry_refusal::none : entry_refusal::not_plain;
}

// What was opened is a plain file, now opened blocking as the caller asked.
opened_entry checked(int fd, int flags, bool existed)
{
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return refused(entry_refusal::not_plain, EINVAL);
    }
    // F_SETFL sets the status flags only: those asked for, less O_NONBLOCK.
    if ((flags & O_NONBLOCK) == 0 &&
        fcntl(fd, F_SETFL, flags & (O_APPEND | O_DIRECT | O_NOATIME)) != 0) {
        const int error = errno;
        ::close(fd);
        return refused(entry_refusal::none, error);
    }
    return {fd, entry_refusal::none, existed};
}
}  // namespace

bool link_may_be_followed(const struct stat& link, const struct stat& dir)
{
    return link.st_uid == geteuid() || link.st_uid == 0 || link.st_uid == dir.st_uid;
}

opened_entry open_entry(const std::string& host_path, int flags, mode_t permissions)
{
    std::string dir, name;
    split_last(host_path, dir, name);
    if (name.empty() || name == "." || name == "..")
        return refused(entry_refusal::not_plain, EISDIR);
    // The family's directory stays open for the run; any other is opened for this one name.
    const int held = family_dir_fd(dir);
    const int dir_fd = held >= 0 ? held : ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0)
        return {};
    auto done_with_dir = [&] {
        if (dir_fd != held)
            ::close(dir_fd);
    };
    bool follow = false, existed = false;
    const entry_refusal refusal = look_at(dir_fd, name.c_str(), follow, existed);
    if (refusal != entry_refusal::none) {
        done_with_dir();
        return refused(refusal, refusal == entry_refusal::foreign_link ? EACCES : EINVAL);
    }
    // Not following unless the look allowed it: a link put in place since then fails (ELOOP).
    const int fd = ::openat(dir_fd, name.c_str(),
                            flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW),
                            permissions);
    const int error = errno;
    done_with_dir();
    if (fd < 0)
        return refused(error == ELOOP ? entry_refusal::foreign_link : entry_refusal::none, error);
    return checked(fd, flags, existed);
}
