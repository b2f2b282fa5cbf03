// Another copy of Quillmar on a family: a child process that takes the family and holds it
// until it is ended.
#pragma once

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include "core/family_guard.h"
#include "platform/file_lock.h"
#include "quillmar/state.h"

class other_copy {
public:
    // A copy that holds the lock of the family `name` in the data directory.
    explicit other_copy(const char* name)
        : other_copy([name](file_lock& lock) {
              return lock_family(lock, data_dir, name) == lock_state::held;
          })
    {
    }

    // A copy that does `take` (true when it got the family), with a lock that lasts as long as
    // the child; whatever else `take` holds lasts as long too.
    explicit other_copy(const std::function<bool(file_lock&)>& take)
    {
        if (pipe(ready_) != 0 || pipe(done_) != 0)
            return;
        child_ = fork();
        if (child_ == 0) {
            close(done_[1]);  // so that the parent closing its end is the end of the pipe
            file_lock lock;
            char byte = take(lock) ? 'y' : 'n';
            (void)!write(ready_[1], &byte, 1);
            (void)!read(done_[0], &byte, 1);
            _exit(0);
        }
        close(done_[0]);
        done_[0] = -1;
        char byte = 'n';
        (void)!read(ready_[0], &byte, 1);
        holds = byte == 'y';
    }
    ~other_copy() { end(); }
    other_copy(const other_copy&) = delete;
    other_copy& operator=(const other_copy&) = delete;

    // The copy ends, and what it held goes with it.
    void end()
    {
        for (int* fd : {&ready_[0], &ready_[1], &done_[0], &done_[1]}) {
            if (*fd >= 0)
                close(*fd);
            *fd = -1;
        }
        if (child_ > 0)
            waitpid(child_, nullptr, 0);
        child_ = -1;
    }

    bool holds = false;  // it got the family: no other program held it

private:
    int ready_[2] = {-1, -1}, done_[2] = {-1, -1};
    pid_t child_ = -1;
};
