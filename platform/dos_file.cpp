#include "platform/dos_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_path.h"
#include "platform/entry_open.h"
#include "platform/family_dir.h"
#include "platform/fault_retry.h"
#include "platform/file_owner.h"
#include "platform/foreign_files.h"

namespace {
struct open_mode {
    const char* name;
    int flags;
    bool text;
};

constexpr open_mode open_modes[] = {
    {"rb", O_RDONLY, false},
    {"r+b", O_RDWR, false},
    {"wb", O_WRONLY | O_CREAT | O_TRUNC, false},
    {"ab", O_WRONLY | O_CREAT | O_APPEND, false},
    {"r", O_RDONLY, true},
    {"w", O_WRONLY | O_CREAT | O_TRUNC, true},
    {"wbx", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, false},
};

dos_stamp stamp_of(const struct stat& info)
{
    dos_stamp stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified_s = info.st_mtim.tv_sec;
    stamp.modified_ns = info.st_mtim.tv_nsec;
    stamp.changed_s = info.st_ctim.tv_sec;
    stamp.changed_ns = info.st_ctim.tv_nsec;
    return stamp;
}

// Makes the file `name`, whose last six characters are XXXXXX, under a name of its own that no
// entry has (O_EXCL: not even a symlink is opened), as mkostemp does, but relative to the
// family's directory where it is in it. The X's become the name's; -1 with errno on failure.
int make_unique_file(std::string& name)
{
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long seed = static_cast<unsigned long>(getpid()) * 2654435761UL;
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed ^= static_cast<unsigned long>(time(nullptr)) + static_cast<unsigned long>(attempt);
        unsigned long draw = seed = seed * 6364136223846793005UL + 1442695040888963407UL;
        for (std::size_t k = name.size() - 6; k < name.size(); ++k, draw /= 62)
            name[k] = letters[draw % 62];
        const host_at at = locate_host(name);
        int fd = ::openat(at.dir, at.c_name(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}
}  // namespace

bool dos_file::open(const std::string& dos_path, const char* mode)
{
    return open_with(dos_path, mode, 0, -1);
}

bool dos_file::open(const std::string& dos_path, const char* mode, unsigned new_mode)
{
    return open_with(dos_path, mode, 0, static_cast<int>(new_mode & 07777));
}

bool dos_file::open_with(const std::string& dos_path, const char* mode, int extra_flags,
                         int new_mode)
{
    close();
    error_ = EINVAL;
    for (const open_mode& candidate : open_modes) {
        if (std::strcmp(candidate.name, mode) != 0)
            continue;
        text_ = candidate.text;
        const int flags = candidate.flags | extra_flags;
        file_use use = (flags & O_CREAT) != 0            ? file_use::creating
                       : (flags & O_ACCMODE) != O_RDONLY ? file_use::writing
                                                         : file_use::reading;
        bool made = false;
        entry_refusal refusal = entry_refusal::none;
        // The name is looked up again on each retry: a directory put back
        // while the fault window was up may be spelt in another case.
        fd_ = with_fault_retry(use, [&] {
            path_ = host_path(dos_path);
            mode_t permissions = (flags & O_EXCL) != 0 ? 0600 : dos_new_file_bits;
            opened_entry opened = open_entry(path_, flags, permissions);
            made = (flags & O_CREAT) != 0 && opened.fd >= 0 && !opened.existed;
            refusal = opened.refusal;
            return opened.fd;
        });
        error_ = fd_ >= 0                                 ? 0
                 : refusal == entry_refusal::not_plain    ? not_a_plain_file
                 : refusal == entry_refusal::foreign_link ? another_users_link
                                                          : errno;
        if (fd_ >= 0 && made && new_mode >= 0)
            fchmod(fd_, dos_new_file_mode(static_cast<unsigned>(new_mode)));
        return fd_ >= 0;
    }
    return false;
}

bool dos_file::open_unique(const std::string& beside, unsigned new_mode)
{
    return open_unique_like(beside, beside, new_mode);
}

bool dos_file::open_unique_as(const std::string& beside, const std::string& model)
{
    return open_unique_like(beside, model, dos_new_file_bits);
}

bool dos_file::open_unique_like(const std::string& beside, const std::string& model,
                                unsigned new_mode)
{
    close();
    text_ = false;
    struct stat like {};
    const host_at model_at = locate_host(model);
    bool has_model = fstatat(model_at.dir, model_at.c_name(), &like, 0) == 0;
    fd_ = with_fault_retry(file_use::creating, [&] {
        // O_EXCL on a fresh name: nothing of that name, not even a symlink, is opened.
        std::string name = beside + ".qm-XXXXXX";
        int fd = make_unique_file(name);
        if (fd >= 0)
            path_ = name;
        return fd;
    });
    error_ = fd_ >= 0 ? 0 : errno;
    if (fd_ < 0)
        return false;
    if (has_model) {
        if (fchown(fd_, like.st_uid, like.st_gid) != 0 &&
            fchown(fd_, static_cast<uid_t>(-1), like.st_gid) != 0) {
            // Only the owner's own groups are allowed; the file stays this user's.
        }
        // A file that replaces its model keeps its bits; one derived from another file is new,
        // and no wider than the umask lets a new file be.
        const unsigned bits = like.st_mode & 07777;
        fchmod(fd_, model == beside ? bits : dos_new_file_mode(bits));
    } else {
        fchmod(fd_, dos_new_file_mode(new_mode));
    }
    return true;
}

namespace {
// A plain file of this user's, the only kind a derived or scratch file is opened as in place.
bool own_plain(const struct stat& entry)
{
    return S_ISREG(entry.st_mode) && entry.st_uid == geteuid();
}

// A new empty file of this user's at `host`, in place of the entry `entry` there (a link or a
// pipe, another user's file): made beside it with the bits `bits` as far as the umask allows and
// renamed over it, so the entry itself goes and nothing is written through it or into it. -1
// when the name cannot be taken; `error` is then another_users_file when the entry's owner keeps
// it (said once for each such file), else the errno.
int fresh_in_place_of(const std::string& host, const struct stat& entry, unsigned bits, int& error)
{
    std::string name = host + ".qm-XXXXXX";
    const int fd = with_fault_retry(file_use::creating, [&] { return make_unique_file(name); });
    if (fd < 0) {
        error = errno;
        return -1;
    }
    const host_at from = locate_host(name), to = locate_host(host);
    auto take = [&] { return ::renameat(from.dir, from.c_name(), to.dir, to.c_name()); };
    int taken = take();
    const bool theirs = taken != 0 && kept_by_owner(entry, errno);
    if (taken != 0 && !theirs)
        taken = with_fault_retry(file_use::creating, take);
    if (taken == 0) {
        fchmod(fd, dos_new_file_mode(bits));
        error = 0;
        return fd;
    }
    error = theirs ? another_users_file : errno;
    ::unlinkat(from.dir, from.c_name(), 0);
    ::close(fd);
    if (theirs)
        report_foreign_file_once(entry);
    return -1;
}
}  // namespace

bool dos_file::adopt(int fd, int error, const std::string& host, bool text)
{
    close();
    fd_ = fd;
    error_ = error;
    path_ = host;
    text_ = text;
    return fd_ >= 0;
}

bool dos_file::open_in_place(const std::string& dos_path, unsigned new_mode)
{
    const unsigned bits = new_mode & 07777;
    const std::string host = host_path(dos_path);
    const host_at at = locate_host(host);
    struct stat entry {};
    const bool exists = fstatat(at.dir, at.c_name(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
    // Only a plain file of this user's of one name is written over in place; any other entry
    // (a link, a pipe, a second hard link, another user's file) is replaced by a new file.
    if (exists && !S_ISDIR(entry.st_mode) && !(own_plain(entry) && entry.st_nlink == 1)) {
        int error = 0;
        const int fd = fresh_in_place_of(host, entry, bits, error);
        return adopt(fd, error, host, false);
    }
    // "r+b", never through a link or waiting on a pipe; a free name is made new only, so a file
    // another user puts there meanwhile is not opened.
    const int flags = O_NOFOLLOW | O_NONBLOCK | (exists ? 0 : O_CREAT | O_EXCL);
    if (!open_with(dos_path, "r+b", flags, static_cast<int>(bits)))
        return false;
    struct stat opened {};
    if (fstat(fd_, &opened) != 0 || !own_plain(opened) || opened.st_nlink != 1 ||
        fcntl(fd_, F_SETFL, 0) != 0) {  // no O_NONBLOCK from here on
        close();
        error_ = another_users_file;
        return false;
    }
    fchmod(fd_, dos_new_file_mode(new_mode));  // as the file it is made from
    return true;
}

bool dos_file::open_scratch(const std::string& dos_path, const char* mode, int new_mode)
{
    const bool text = std::strcmp(mode, "w") == 0;
    const unsigned bits =
        new_mode < 0 ? dos_new_file_bits : static_cast<unsigned>(new_mode) & 07777;
    const std::string host = host_path(dos_path);
    const host_at at = locate_host(host);
    struct stat entry {};
    const bool exists = fstatat(at.dir, at.c_name(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
    // The entry itself is replaced, never what it stands for; so is another user's plain file
    // (in a directory they share), which would hand that user what is written. A file of this
    // user's own that they made read-only stays, and its open fails.
    if (exists && !S_ISDIR(entry.st_mode) && !own_plain(entry)) {
        int error = 0;
        const int fd = fresh_in_place_of(host, entry, bits, error);
        return adopt(fd, error, host, text);
    }
    // Opened without following a link or waiting for a pipe's reader, should one come back; a
    // free name is made new only, as in open_in_place.
    const int flags = O_NOFOLLOW | O_NONBLOCK | (exists ? 0 : O_EXCL);
    if (!open_with(dos_path, text ? "w" : "wb", flags, static_cast<int>(bits)))
        return false;
    struct stat opened {};
    if (fstat(fd_, &opened) != 0 || !own_plain(opened)) {
        close();
        error_ = another_users_file;
        return false;
    }
    if (new_mode >= 0)
        fchmod(fd_, dos_new_file_mode(bits));  // as its source
    return true;
}

bool dos_file::open_regular(const std::string& dos_path)
{
    if (!open_with(dos_path, "rb", O_NONBLOCK | O_NOCTTY, -1))
        return false;
    struct stat opened {};
    if (fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode) || fcntl(fd_, F_SETFL, 0) != 0) {
        close();
        error_ = not_a_plain_file;
        return false;
    }
    return true;
}

write_target_kind dos_file::open_output(const std::string& dos_path)
{
    close();
    text_ = false;
    path_ = host_path(dos_path);
    write_target target = open_write_target(path_, write_use::replace_whole, true);
    error_ = target.error;
    fd_ = target.fd;
    // Written like a file: each write waits for a slow reader instead of failing.
    if (fd_ >= 0)
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return target.kind;
}

void dos_file::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    drop_read_ahead();
}

void dos_file::drop_read_ahead()
{
    if (fd_ >= 0 && ahead_end_ > ahead_pos_)
        lseek(fd_, -static_cast<off_t>(ahead_end_ - ahead_pos_), SEEK_CUR);
    ahead_pos_ = ahead_end_ = 0;
}

std::size_t dos_file::read(void* buffer, std::size_t size)
{
    if (fd_ < 0)
        return 0;
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size && ahead_pos_ < ahead_end_) {
        char ch = ahead_[ahead_pos_++];
        if (!(text_ && ch == '\r'))
            out[done++] = ch;
    }
    while (done < size) {
        ssize_t got = with_fault_retry(file_use::reading,
                                       [&] { return ::read(fd_, out + done, size - done); });
        if (got <= 0)
            break;
        char* end = out + done + got;
        if (text_)  // a text file reads with its carriage returns dropped
            end = std::remove(out + done, end, '\r');
        done = static_cast<std::size_t>(end - out);
    }
    return done;
}

bool dos_file::write(const void* buffer, std::size_t size)
{
    if (fd_ < 0)
        return false;
    drop_read_ahead();
    std::string translated;
    const char* data = static_cast<const char*>(buffer);
    if (text_) {
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == '\n')
                translated += '\r';
            translated += data[i];
        }
        data = translated.data();
        size = translated.size();
    }
    std::size_t done = 0;
    while (done < size) {
        ssize_t put = with_fault_retry(file_use::writing,
                                       [&] { return ::write(fd_, data + done, size - done); });
        if (put < 0)
            return false;
        if (put == 0) {  // a full disk that reports no error: treat it as the fault it is
            errno = ENOSPC;
            if (report_fault(fault_device::disk, ENOSPC) != fault_answer::retry)
                return false;
            continue;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool dos_file::seek(long position)
{
    if (fd_ < 0)
        return false;
    ahead_pos_ = ahead_end_ = 0;
    return lseek(fd_, position, SEEK_SET) == position;
}

long dos_file::length()
{
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0)
        return 0;
    return static_cast<long>(info.st_size);
}

bool dos_file::truncate(long length)
{
    return fd_ >= 0 &&
           with_fault_retry(file_use::writing, [&] { return ::ftruncate(fd_, length); }) == 0;
}

bool dos_file::fill()
{
    ssize_t got =
        with_fault_retry(file_use::reading, [&] { return ::read(fd_, ahead_, sizeof ahead_); });
    ahead_pos_ = 0;
    ahead_end_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    return ahead_end_ > 0;
}

bool dos_file::read_line(std::string& line, std::size_t max)
{
    line.clear();
    if (fd_ < 0)
        return false;
    bool any = false;
    while (line.size() < max) {
        if (ahead_pos_ == ahead_end_ && !fill())
            return any;
        any = true;
        char ch = ahead_[ahead_pos_++];
        if (text_ && ch == '\r')
            continue;  // a text file reads with its carriage returns dropped
        if (ch == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        line += ch;
    }
    return true;
}

bool dos_file::sync()
{
    return fd_ >= 0 && with_fault_retry(file_use::writing, [&] { return ::fsync(fd_); }) == 0;
}

bool dos_file::copy_from(dos_file& from, long offset, long count)
{
    if (fd_ < 0 || from.fd_ < 0 || offset < 0 || count < 0)
        return false;
    drop_read_ahead();
    from.ahead_pos_ = from.ahead_end_ = 0;
    off_t in_at = offset;
    // The kernel copies whole pages only where both sides stand at the same place in a page;
    // elsewhere (records shifted by one) it copies slower than a plain read and write.
    const off_t out_at = lseek(fd_, 0, SEEK_CUR);
    const bool same_in_page = out_at >= 0 && (out_at - in_at) % 4096 == 0;
    while (count > 0 && same_in_page) {
        ssize_t moved =
            ::copy_file_range(from.fd_, &in_at, fd_, nullptr, static_cast<std::size_t>(count), 0);
        if (moved < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                          errno == EOPNOTSUPP || errno == EBADF))
            break;  // not offered for this pair of files: copy through a buffer below
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0) {
            int error = errno;
            if (!is_fault(error, file_use::writing) ||
                report_fault(fault_device::disk, error) != fault_answer::retry)
                return false;
            continue;
        }
        if (moved == 0)
            return false;  // the source ended early
        count -= moved;
    }
    return copy_through_buffer(from, in_at, count);
}

bool dos_file::copy_through_buffer(dos_file& from, long offset, long count)
{
    static std::vector<char> block(1 << 20);
    while (count > 0) {
        std::size_t want = std::min<std::size_t>(block.size(), static_cast<std::size_t>(count));
        ssize_t got = with_fault_retry(
            file_use::reading, [&] { return ::pread(from.fd_, block.data(), want, offset); });
        if (got <= 0 || !write(block.data(), static_cast<std::size_t>(got)))
            return false;
        offset += got;
        count -= got;
    }
    return true;
}

bool dos_file::copy_whole_from(dos_file& from)
{
    if (fd_ < 0 || from.fd_ < 0)
        return false;
    drop_read_ahead();
    from.ahead_pos_ = from.ahead_end_ = 0;
    if (::ioctl(fd_, FICLONE, from.fd_) == 0)
        return lseek(fd_, 0, SEEK_END) >= 0;
    // No clone here (ext4, or another file system): a plain copy through a large buffer, which
    // beats copy_file_range on ext4, into blocks set aside first, which spares the file system
    // finding room page by page (a third of a copy's cost on ext4).
    const long length = from.length();
    return reserve(length) && copy_through_buffer(from, 0, length);
}

bool dos_file::reserve(long length)
{
    if (fd_ < 0 || length < 0)
        return false;
    for (;;) {
        if (length == 0 || ::fallocate(fd_, 0, 0, length) == 0)
            return true;
        int error = errno;
        if (error == EINTR)
            continue;
        if (error == EOPNOTSUPP || error == ENOSYS || error == EINVAL)
            return true;  // no such service here: the writes find their room as they go
        if (report_fault(fault_device::disk, error) != fault_answer::retry)
            return false;
    }
}

bool dos_file::lock()
{
    return fd_ >= 0 &&
           with_fault_retry(file_use::reading, [&] { return ::flock(fd_, LOCK_EX); }) == 0;
}

bool dos_file::is_file_at(const std::string& dos_path)
{
    struct stat open_file {
    }, named{};
    const host_at at = locate_host(host_path(dos_path));
    return fd_ >= 0 && fstat(fd_, &open_file) == 0 && fstatat(at.dir, at.c_name(), &named, 0) == 0 &&
           open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

int dos_file::mode()
{
    struct stat info {};
    return fd_ >= 0 && fstat(fd_, &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

bool dos_file::set_mode(int mode)
{
    return fd_ >= 0 && mode >= 0 && with_fault_retry(file_use::writing, [&] {
                                        return ::fchmod(fd_, static_cast<mode_t>(mode));
                                    }) == 0;
}

// Taken by the same call as dos_file_stamp's, so that two stamps of one unchanged file, one by
// its descriptor and one by its name, always compare equal (a preloaded clock library shifts the
// times of some calls of the stat family and not of others).
dos_stamp dos_file::stamp()
{
    struct stat info {};
    return fd_ >= 0 && fstatat(fd_, "", &info, AT_EMPTY_PATH) == 0 ? stamp_of(info)
                                                                    : dos_stamp{};
}

bool dos_file::is_own(const std::string& owner_of)
{
    struct stat info {
    }, model{};
    if (fd_ < 0 || fstat(fd_, &info) != 0)
        return false;
    const host_at at = locate_host(host_path(owner_of));
    return info.st_uid == geteuid() ||
           (fstatat(at.dir, at.c_name(), &model, AT_SYMLINK_NOFOLLOW) == 0 &&
            info.st_uid == model.st_uid);
}

std::string dos_file::owner_name()
{
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0)
        return "";
    return dos_user_name(info.st_uid);
}

dos_stamp dos_file_stamp(const std::string& dos_path)
{
    struct stat info {};
    const host_at at = locate_host(host_path(dos_path));
    return fstatat(at.dir, at.c_name(), &info, 0) == 0 ? stamp_of(info) : dos_stamp{};
}

unsigned dos_new_file_mode(unsigned wanted)
{
    // umask() can only be read by setting it: it is put back at once, and nothing else here runs
    // at the same time.
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return wanted & 0666 & ~static_cast<unsigned>(mask);
}
