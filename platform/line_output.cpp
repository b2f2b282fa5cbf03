#include "platform/line_output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {
class line_output : public backend {
public:
    void present(const unsigned char*, int, int) override {}
    key_event read_key() override { return {27, 0}; }  // no keyboard: every question is left
    bool key_waiting() override { return false; }
    bool wait_for_key(int) override { return false; }
    void beep() override {}
    // A reader that has gone (`quilnote | head -1`) reads nothing more: the program ends
    // quietly, as at the end of its run.
    void write_stdout(std::string_view text) override
    {
        bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        if ((std::fflush(stdout) != 0 || !written) && errno == EPIPE)
            _exit(0);
    }
    [[noreturn]] void end(int status) override
    {
        std::fflush(stdout);
        std::exit(status);
    }
};

line_output lines;
}  // namespace

// With SIGPIPE a closed pipe would end the program with the signal's status instead.
void start_line_output()
{
    std::signal(SIGPIPE, SIG_IGN);
    set_backend(&lines);
}

// Compares addresses, as there is one such object.
bool on_line_output() { return &current_backend() == &lines; }
