#include "platform/terminal_input.h"

#include <cerrno>
#include <chrono>

#include <poll.h>
#include <unistd.h>

namespace {
using clock_type = std::chrono::steady_clock;

int remaining_ms(clock_type::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}
}  // namespace

// One read, which poll has said will not block; any wake-ups left over only cost another look.
void fd_bytes::drain_wake()
{
    char sink[64];
    ssize_t ignored = read(wake_, sink, sizeof sink);
    (void)ignored;
}

// False on a time-out or a wake-up; the buffer holds new bytes when true.
bool fd_bytes::fill(int wait_ms)
{
    auto deadline = clock_type::now() + std::chrono::milliseconds(wait_ms < 0 ? 0 : wait_ms);
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
        int ready = poll(fds, wake_ >= 0 ? 2 : 1, wait_ms < 0 ? -1 : remaining_ms(deadline));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            lost_ = true;
            return false;
        }
        if (ready == 0)
            return false;
        if (wake_ >= 0 && (fds[1].revents & POLLIN) != 0) {
            drain_wake();
            if (wait_ms < 0)
                return false;
        }
        if (fds[0].revents == 0)
            continue;
        // POLLHUP, POLLERR and POLLNVAL come here too: the read tells what happened.
        ssize_t got = read(fd_, buffer_, sizeof buffer_);
        if (got > 0) {
            pos_ = 0;
            end_ = static_cast<std::size_t>(got);
            return true;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        lost_ = true;  // 0: end of input; EIO: the terminal hung up; EBADF: no input at all
        return false;
    }
}

int fd_bytes::next(int wait_ms)
{
    if (pos_ == end_ && (lost_ || !fill(wait_ms)))
        return -1;
    return buffer_[pos_++];
}

bool fd_bytes::waiting(int wait_ms)
{
    if (pos_ < end_ || lost_)
        return true;
    return fill(wait_ms < 0 ? 0 : wait_ms) || lost_;
}
