// The DOS run-time's file object on Linux: open modes, reads and writes, copies, the lock and the
// stamp of one version of a file. Every operation that meets a device or disk fault asks the
// fault handler, repeats on retry and fails on ignore.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/write_target.h"

// The error() of open_regular() when the name leads to something other than a plain file (a
// device, a pipe, a socket, a directory). It is no errno value.
constexpr int not_a_plain_file = -1000;
// The error() of an open refused because the name is a symbolic link of another user's, which is
// not followed (platform/entry_open.h). No errno value either.
constexpr int another_users_link = -1001;
// The error() of an open for writing of a file the program makes its own (a list, a scratch file)
// whose name holds another user's file that could not be replaced (platform/foreign_files.h).
constexpr int another_users_file = -1002;

// One version of a file, told apart cheaply: which file it is and its length and change times.
// A file that is replaced, grown, cut or written to gets another stamp (on a file system with
// coarse times, two writes within one tick of its clock may not; count those yourself).
struct dos_stamp {
    bool exists = false;
    uint64_t device = 0, inode = 0;
    int64_t size = 0;
    int64_t modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;

    bool operator==(const dos_stamp&) const = default;
};

// What a new file made from no other file asks for, as open() asks: the umask narrows it.
constexpr unsigned dos_new_file_bits = 0666;

// A file opened with one of the DOS run-time's modes ("rb", "r+b", "wb", "ab", "r", "w") or
// "wbx": a new file only, never made through a symbolic link, readable by its owner alone. In the
// text modes ("r", "w") write() turns each "\n" into CR LF, as the DOS run-time did, and read()
// and read_line() drop every carriage return; in the binary modes read_line() takes CR LF or LF
// as a line end. Every open opens a plain file only, through the link rule of
// platform/entry_open.h: a directory, FIFO, socket or device is refused (not_a_plain_file)
// without waiting on it, and so is another user's symbolic link (another_users_link).
class dos_file {
public:
    dos_file() = default;
    dos_file(const std::string& dos_path, const char* mode) { open(dos_path, mode); }
    ~dos_file() { close(); }
    dos_file(const dos_file&) = delete;
    dos_file& operator=(const dos_file&) = delete;

    bool open(const std::string& dos_path, const char* mode);
    // As open(), and a file that the writing modes make new gets the permission bits `new_mode`
    // as far as the umask allows (dos_new_file_mode).
    bool open(const std::string& dos_path, const char* mode, unsigned new_mode);
    // Creates a file of its own beside the host file `beside` ("<beside>.qm-XXXXXX"), exclusively
    // and never through a symlink, for writing, with the mode bits and, where permitted, the owner
    // of `beside`, which it is to replace (this user's and dos_new_file_mode(`new_mode`) when it
    // does not exist).
    bool open_unique(const std::string& beside, unsigned new_mode = dos_new_file_bits);
    // The same for a file derived from the host file `model`: its owner where permitted, and its
    // mode bits as far as the umask allows (0666 so narrowed, and this user's, when it does not
    // exist).
    bool open_unique_as(const std::string& beside, const std::string& model);
    // Creates or empties the scratch file `dos_path` for writing ("wb" or "w"). An entry of that
    // name that is not a plain file of this user's (a symlink, a pipe, another user's file) is
    // replaced by a new file renamed over it, never written through or into; where its owner
    // keeps it (a sticky directory) it stays and the open fails with another_users_file. A file
    // made new gets the permission bits `new_mode` (0666 when -1) as far as the umask allows, and
    // when `new_mode` is given so does one of this user's own.
    bool open_scratch(const std::string& dos_path, const char* mode, int new_mode = -1);
    // Opens the derived file `dos_path` for reading and writing, to be written over in place and
    // then cut to its new length with truncate(): nothing is cut when it opens. A missing file is
    // made with the bits `new_mode` as far as the umask allows, and so is one of this user's own;
    // an entry that is not a plain file of one name (a symlink, a pipe, a second hard link) or
    // another user's file is replaced, never written through.
    bool open_in_place(const std::string& dos_path, unsigned new_mode);
    // Opens a plain file for reading, as "rb" does, and nothing else: a name that leads (through
    // its symbolic links) to a device, a pipe, a socket or a directory is refused with
    // not_a_plain_file, without waiting for a pipe's writer.
    bool open_regular(const std::string& dos_path);
    // Looks at what a name the user gave for output leads to (platform/write_target.h). A stream
    // is opened for writing here, a pipe's open waiting for its reader and each write for room,
    // as a shell's "> name" would; a file (or nothing yet) is not opened, and is for the caller
    // to replace whole; a directory is not opened either (error() EISDIR). error() says why a
    // name could not be looked at or a stream could not be opened (ENXIO: a socket).
    write_target_kind open_output(const std::string& dos_path);
    bool is_open() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }  // for a flush made on another thread
    void close();
    // The errno of the last open() that failed (ENOENT: the file is not there).
    int error() const { return error_; }
    // The host path of the open file.
    const std::string& host_name() const { return path_; }

    // Reads up to `size` bytes; returns how many were read (0 at the end or on failure).
    std::size_t read(void* buffer, std::size_t size);
    // Writes all `size` bytes; false when they could not all be written.
    bool write(const void* buffer, std::size_t size);
    bool write_text(const std::string& text) { return write(text.data(), text.size()); }
    bool seek(long position);
    long length();
    // Cuts the file back to `length` bytes.
    bool truncate(long length);
    // Reads one line of a text file without its line end, at most `max` characters (the rest of
    // a longer line is left for the next call). False at the end of the file.
    bool read_line(std::string& line, std::size_t max = 1024);
    // Pushes what was written to the disk itself.
    bool sync();
    // Appends `count` bytes of `from`, starting at its byte `offset`, at this file's position,
    // copied by the kernel where it can. False when they could not all be copied.
    bool copy_from(dos_file& from, long offset, long count);
    // Makes this file, new and empty, a copy of the whole of `from`: by sharing its blocks where
    // the file system can clone a file (btrfs, XFS), elsewhere by a plain copy into blocks set
    // aside first (reserve), which a crash before the copy is flushed (sync) may leave as zeros.
    // False when it could not all be copied.
    bool copy_whole_from(dos_file& from);
    // Sets aside the disk blocks of a file `length` bytes long (the file is that long afterwards,
    // its new bytes zero), so the writes that fill it need not find room block by block. A file
    // system without the service does without: false only for a fault, such as a full disk.
    bool reserve(long length);

    // Waits until no other program holds the file's lock, then holds it until the file is
    // closed. Only programs that ask for the lock wait for it.
    bool lock();
    // True when `dos_path` still names this open file (and not a file put in its place).
    bool is_file_at(const std::string& dos_path);
    // The permission bits, set-id and sticky bits included; -1 when unknown.
    int mode();
    bool set_mode(int mode);
    // The stamp of the open file (exists is false when it cannot be had).
    dos_stamp stamp();
    // Whether the open file belongs to this user or to the owner of the file `owner_of` (a
    // family's contact file, whose owner's programs write its derived files); false when that
    // cannot be told.
    bool is_own(const std::string& owner_of);
    // The login name of the open file's owner, or its number when it has none ("" unknown).
    std::string owner_name();

private:
    bool fill();
    void drop_read_ahead();

    // Takes `fd` (open on `host`, or -1 with `error`) as this file's.
    bool adopt(int fd, int error, const std::string& host, bool text);
    bool open_with(const std::string& dos_path, const char* mode, int extra_flags, int new_mode);
    bool open_unique_like(const std::string& beside, const std::string& model, unsigned new_mode);
    bool copy_through_buffer(dos_file& from, long offset, long count);

    int fd_ = -1;
    int error_ = 0;
    bool text_ = false;
    std::string path_;  // host path, for messages
    // Read-ahead for read_line: bytes [ahead_pos_, ahead_end_) of ahead_ are the file's next.
    char ahead_[4096];
    std::size_t ahead_pos_ = 0, ahead_end_ = 0;
};

// The permission bits a new file gets when `wanted` are asked for (a default, or the bits of the
// file it is made from): those of them that 0666 less the user's umask allows too, so a user who
// keeps new files private gets private ones, and no file made new is executable.
unsigned dos_new_file_mode(unsigned wanted);

// The stamp of the file `dos_path` leads to (exists is false when there is none).
dos_stamp dos_file_stamp(const std::string& dos_path);
