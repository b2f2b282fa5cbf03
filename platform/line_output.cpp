/*
 * Sends program text straight to standard output through a backend whose screen, sound and key
 * waits do nothing.
 */
#include "platform/line_output.h"

#include <cstdio>
#include <cstdlib>

namespace {
class line_output : public backend {
public:
    void present(const unsigned char*, int, int) override {}
    key_event read_key() override { return {27, 0}; }  // no keyboard: every question is left
    bool key_waiting() override { return false; }
    bool wait_for_key(int) override { return false; }
    void beep() override {}
    void write_stdout(std::string_view text) override
    {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // Flushed each time, so a line shows at once even when the output is a pipe.
        std::fflush(stdout);
    }
    [[noreturn]] void end(int status) override
    {
        std::fflush(stdout);
        std::exit(status);
    }
};

line_output lines;
}  // namespace

void start_line_output() { set_backend(&lines); }

// Compares addresses, as there is one such object.
bool on_line_output() { return &current_backend() == &lines; }
