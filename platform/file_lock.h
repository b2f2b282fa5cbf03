// A lock that one running program holds on a file for as long as it works on what the file
// stands for. It is an open file description lock: closing some other descriptor of the same
// file, anywhere in the program, does not drop it, and it works across NFS and SMB mounts that
// offer locking. It is dropped when the program ends, however it ends.
#pragma once

#include <string>

#include <sys/types.h>

enum class lock_state {
    none,       // nothing taken yet, released, or no lock file could be opened or made
    held,       // this program holds it
    in_use,     // another program holds it
    read_only,  // the lock file cannot be opened for writing by this user: no lock is taken
    no_locks,   // the file system refuses locks: the file is open, but nothing is held
    foreign,    // the lock file is another user's: left alone, nothing taken (owner() says whose)
};

// Whether another program holds the lock on the DOS file `dos_path`. The file is only looked at,
// so this answers for a lock file this user may not write (and so cannot lock) as well.
bool lock_held_elsewhere(const std::string& dos_path);

class file_lock {
public:
    file_lock() = default;
    ~file_lock() { release(); }
    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;
    // Hands the open lock file over: a second open of it would conflict with the first.
    file_lock& operator=(file_lock&& other) noexcept;

    // Opens (creating with the permission bits `new_mode`, as far as the umask allows, and its
    // owner's read and write) the DOS file `dos_path` and takes the lock on it without waiting.
    // Whatever this object held before is released first. A lock file that belongs neither to
    // this user nor to the owner of the DOS file `owner_of` (the family's contact file) is
    // another user's: whoever could hold it open would keep the family from its owner, and one
    // made writable for everyone would let them hold it, so it is not used at all.
    lock_state take(const std::string& dos_path, unsigned new_mode,
                    const std::string& owner_of = "");
    void release();

    lock_state state() const { return state_; }
    // The host path of the lock file taken last ("" when none).
    const std::string& host_name() const { return path_; }
    // Whose the lock file is, when take() found it another user's.
    const std::string& owner() const { return owner_; }

private:
    lock_state foreign(uid_t owner);

    int fd_ = -1;
    lock_state state_ = lock_state::none;
    std::string path_;
    std::string owner_;
};
