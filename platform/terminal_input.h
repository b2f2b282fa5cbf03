// The terminal's bytes, read straight from its descriptor so that the end of input, a hang-up
// and a wake-up (a resize, a deferred signal) can be told from a key and from a quiet terminal.
#pragma once

#include <cstddef>

#include "platform/keys.h"

class fd_bytes : public byte_source {
public:
    // `wake` is a descriptor that becomes readable when the waiting should stop (-1: none).
    fd_bytes(int fd, int wake) : fd_(fd), wake_(wake) {}
    void wake_on(int wake) { wake_ = wake; }

    // The next byte; -1 when none came within wait_ms (wait_ms < 0 waits for ever), once the
    // input is lost, or, while waiting for ever, when woken. A wake-up while the rest of a
    // sequence is awaited only counts the time: the sequence is not cut.
    int next(int wait_ms) override;

    // True once the input has ended (read gave 0) or failed (EIO after a hang-up, a closed
    // descriptor): no byte will ever come again.
    bool lost() const { return lost_ && pos_ == end_; }
    // A byte can be had within wait_ms (0: at once), or the input is lost (the next read says
    // so at once). Wake-ups only count the time.
    bool waiting(int wait_ms);

private:
    bool fill(int wait_ms);
    void drain_wake();

    int fd_, wake_;
    unsigned char buffer_[256];
    std::size_t pos_ = 0, end_ = 0;
    bool lost_ = false;
};
