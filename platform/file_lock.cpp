#include "platform/file_lock.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/family_dir.h"
#include "platform/file_owner.h"
#include "platform/files.h"

lock_state file_lock::foreign(uid_t owner)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    owner_ = dos_user_name(owner);
    state_ = lock_state::foreign;
    return state_;
}

lock_state file_lock::take(const std::string& dos_path, unsigned new_mode,
                           const std::string& owner_of)
{
    release();
    path_ = host_path(dos_path);
    const std::string trusted = owner_of.empty() ? "" : host_path(owner_of);
    const host_at at = locate_host(path_);
    struct stat before {};
    bool made = fstatat(at.dir, at.c_name(), &before, AT_SYMLINK_NOFOLLOW) != 0;
    // Looked at before the open, which another user's file of mode 0644 refuses (EACCES), and
    // again after it, for one put in its place meanwhile.
    if (!made && S_ISREG(before.st_mode) && !dos_owner_is_trusted(before.st_uid, trusted))
        return foreign(before.st_uid);
    // O_NOFOLLOW: a lock file planted as a symlink must not create or lock a file elsewhere.
    const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    fd_ = ::openat(at.dir, at.c_name(), flags, 0644);
    // A lock file of this user's own that lost its owner's write bit (made beside a contact file
    // that was read-only then) is given it back, so it never holds a writable family read-only.
    if (fd_ < 0 && errno == EACCES && !made && S_ISREG(before.st_mode) &&
        before.st_uid == geteuid() && (before.st_mode & S_IWUSR) == 0 &&
        fchmodat(at.dir, at.c_name(), (before.st_mode & 07777) | S_IRUSR | S_IWUSR, 0) == 0)
        fd_ = ::openat(at.dir, at.c_name(), flags, 0644);
    if (fd_ < 0) {
        state_ = errno == EACCES || errno == EPERM || errno == EROFS ? lock_state::read_only
                                                                     : lock_state::none;
        return state_;
    }
    struct stat opened {};
    if (fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd_);  // a pipe or a device in its place is no lock file
        fd_ = -1;
        state_ = lock_state::none;
        return state_;
    }
    if (!dos_owner_is_trusted(opened.st_uid, trusted))
        return foreign(opened.st_uid);
    if (made)  // whoever may write the family may lock it, its owner always
        fchmod(fd_, dos_new_file_mode(new_mode) | S_IRUSR | S_IWUSR);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;  // l_start 0 and l_len 0: the whole file, however long
    if (fcntl(fd_, F_OFD_SETLK, &whole) == 0) {
        state_ = lock_state::held;
    } else if (errno == EAGAIN || errno == EACCES) {
        state_ = lock_state::in_use;
        ::close(fd_);
        fd_ = -1;
    } else {
        state_ = lock_state::no_locks;  // ENOLCK, or a kernel or mount without these locks
    }
    return state_;
}

bool lock_held_elsewhere(const std::string& dos_path)
{
    int fd = ::open(host_path(dos_path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    bool held = fcntl(fd, F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

file_lock& file_lock::operator=(file_lock&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = other.fd_;
        state_ = other.state_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
        other.state_ = lock_state::none;
        owner_ = std::move(other.owner_);
        other.path_.clear();
    }
    return *this;
}

void file_lock::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    state_ = lock_state::none;
    path_.clear();
    owner_.clear();
}
