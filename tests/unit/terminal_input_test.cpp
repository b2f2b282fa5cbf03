#include "platform/terminal_input.h"

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
struct pipe_ends {
    int read_end = -1, write_end = -1;
    pipe_ends()
    {
        int fds[2];
        if (pipe(fds) == 0) {
            read_end = fds[0];
            write_end = fds[1];
        }
    }
    ~pipe_ends()
    {
        close_write();
        if (read_end >= 0)
            close(read_end);
    }
    void put(const std::string& bytes) const
    {
        ASSERT_EQ(write(write_end, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void close_write()
    {
        if (write_end >= 0)
            close(write_end);
        write_end = -1;
    }
};

// Everything the source gives until it has nothing, each byte as a character.
std::string read_until_nothing(fd_bytes& in, int wait_ms)
{
    std::string got;
    for (int byte = in.next(wait_ms); byte >= 0; byte = in.next(wait_ms))
        got += static_cast<char>(byte);
    return got;
}
}  // namespace

// The old reader could not tell these apart and waited again at once, for ever.
TEST(fd_bytes, end_of_input_is_lost_but_a_quiet_terminal_and_a_wake_up_are_not)
{
    struct row {
        const char* name;
        std::string typed;
        bool then_closed;
        bool woken;
        int wait_ms;
        bool lost;
    };
    const row rows[] = {
        {"keys, then the input ends", "ab", true, false, -1, true},
        {"nothing typed yet", "", false, false, 0, false},
        {"keys, then a quiet terminal", "q", false, false, 0, false},
        {"woken while waiting for ever", "", false, true, -1, false},
        {"woken, with the input already ended", "", true, true, -1, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        pipe_ends input, wake;
        input.put(r.typed);
        if (r.then_closed)
            input.close_write();
        if (r.woken)
            wake.put("w");
        fd_bytes in(input.read_end, wake.read_end);
        std::string got = read_until_nothing(in, r.wait_ms);
        if (r.woken && r.lost)
            got += read_until_nothing(in, r.wait_ms);  // the first look may only see the wake-up
        EXPECT_EQ(got, r.typed);
        EXPECT_EQ(in.lost(), r.lost);
        EXPECT_EQ(in.waiting(0), r.lost) << "a lost input reads at once; a quiet one waits";
        EXPECT_EQ(in.next(0), -1);
    }
}

// A closed terminal: the master side of a pseudo-terminal goes away, and reads fail with EIO.
TEST(fd_bytes, a_hang_up_is_lost)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    close(master);
    fd_bytes in(slave, -1);
    EXPECT_EQ(in.next(-1), -1);
    EXPECT_TRUE(in.lost());
    close(slave);
}

// A wake-up while the rest of an escape sequence is awaited must not cut the sequence.
TEST(fd_bytes, a_wake_up_during_a_timed_wait_keeps_waiting_for_the_byte)
{
    pipe_ends input, wake;
    wake.put("w");
    input.put("[");
    fd_bytes in(input.read_end, wake.read_end);
    EXPECT_EQ(in.next(1000), '[');
    EXPECT_FALSE(in.lost());
}
